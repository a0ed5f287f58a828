/*
 * Keeps the stage's size and focus, and ends the stage lookup at the root.
 */
#include "platform/display/Stage.h"

#include "platform/display/Invalidation.h"

namespace pav {

void Stage::resize(int width, int height)
{
    // An unchanged size neither invalidates nor dispatches RESIZE.
    if (width == m_stageWidth && height == m_stageHeight)
        return;
    m_stageWidth = width;
    m_stageHeight = height;
    invalidateDisplay();
    Event event(Event::RESIZE);
    dispatchEvent(event);
}

void Stage::setFocus(const std::shared_ptr<InteractiveObject>& object)
{
    m_focus = object;
    invalidateDisplay();
}

std::shared_ptr<Stage> Stage::get_stage() const
{
    // Returns the stage itself, which ends every parent walk here.
    return std::static_pointer_cast<Stage>(std::const_pointer_cast<Object>(shared_from_this()));
}

} // namespace pav
