/*
 * Places display-list nodes by translation and scale, converts points and bounds through the
 * parent chain, and propagates events along it. Each setter stores its field and bumps the display
 * revision. boundsInParent maps the subclass's localBounds into parent space, and width and height
 * read from it. The point conversions stop below the Stage, so the stage's own transform never
 * applies.
 */
#include "platform/display/DisplayObject.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Invalidation.h"
#include "platform/display/Stage.h"

#include <cmath>
#include <vector>

namespace pav {

// Every setter invalidates, even when the value is unchanged.
void DisplayObject::setX(double value)
{
    m_x = value;
    invalidateDisplay();
}

void DisplayObject::setY(double value)
{
    m_y = value;
    invalidateDisplay();
}

void DisplayObject::setScaleX(double value)
{
    m_scaleX = value;
    invalidateDisplay();
}

void DisplayObject::setScaleY(double value)
{
    m_scaleY = value;
    invalidateDisplay();
}

void DisplayObject::setVisible(bool value)
{
    m_visible = value;
    invalidateDisplay();
}

Rectangle DisplayObject::boundsInParent() const
{
    Rectangle local = localBounds();
    // A negative scale swaps the edges, and the min and abs below put them back in order: local
    // 0..10 with m_x 50 and scaleX -1 gives 50 and 40, so x 40 and width 10.
    double left = m_x + local.x * m_scaleX, right = m_x + local.right() * m_scaleX;
    double top = m_y + local.y * m_scaleY, bottom = m_y + local.bottom() * m_scaleY;
    return {std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top)};
}

double DisplayObject::width() const
{
    return boundsInParent().width;
}
double DisplayObject::height() const
{
    return boundsInParent().height;
}

std::shared_ptr<Stage> DisplayObject::get_stage() const
{
    // Climbs the parents to the Stage, whose override returns itself; the result is null when the
    // chain ends without a stage.
    return m_parent ? m_parent->get_stage() : nullptr;
}

Point DisplayObject::localToGlobal(Point local) const
{
    for (const DisplayObject* object = this; object && !dynamic_cast<const Stage*>(object); object = object->m_parent) {
        // Point 3 in a child at x 10, scale 2, inside a parent at x 5: 10+3*2 gives 16, then 5+16
        // gives 21.
        local.x = object->m_x + local.x * object->m_scaleX;
        local.y = object->m_y + local.y * object->m_scaleY;
    }
    return local;
}

Point DisplayObject::globalToLocal(Point global) const
{
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* object = this; object && !dynamic_cast<const Stage*>(object); object = object->m_parent)
        chain.push_back(object);
    // Undoes the transforms from the outermost object inward; a zero scale maps every point to 0
    // instead of dividing by zero.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const DisplayObject* object = *it;
        global.x = object->m_scaleX == 0 ? 0 : (global.x - object->m_x) / object->m_scaleX;
        global.y = object->m_scaleY == 0 ? 0 : (global.y - object->m_y) / object->m_scaleY;
    }
    return global;
}

bool DisplayObject::dispatchEvent(Event& event)
{
    auto keepAlive = weak_from_this().lock();
    event.target = this;
    std::vector<std::shared_ptr<EventDispatcher>> ancestors;
    // Ancestors are held by shared pointer, so a listener that detaches or drops one cannot
    // destroy it in the middle of the dispatch.
    for (DisplayObjectContainer* parent = m_parent; parent; parent = parent->m_parent)
        ancestors.push_back(std::static_pointer_cast<EventDispatcher>(parent->shared_from_this()));

    event.eventPhase = EventPhase::CAPTURING_PHASE;
    for (auto it = ancestors.rbegin(); it != ancestors.rend() && !event.propagationStopped; ++it)
        static_cast<DisplayObject&>(**it).invokeListeners(event, true);
    if (event.propagationStopped)
        return true;

    event.eventPhase = EventPhase::AT_TARGET;
    invokeListeners(event, false);
    if (!event.bubbles)
        return true;

    event.eventPhase = EventPhase::BUBBLING_PHASE;
    for (auto it = ancestors.begin(); it != ancestors.end() && !event.propagationStopped; ++it)
        static_cast<DisplayObject&>(**it).invokeListeners(event, false);
    return true;
}

} // namespace pav
