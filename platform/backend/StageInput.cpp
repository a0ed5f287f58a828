/*
 * Finds the interactive object under a stage point by walking the display list from the topmost
 * child down, and turns window input into stage events through StageInput. A press remembers its
 * target weakly, so a release on the same object adds a CLICK. A press also moves focus and sets
 * the caret of input fields. Every listener call goes through guarded, which hands anything thrown
 * to the error reporter as text instead of letting it leave the input method.
 */
#include "platform/backend/StageInput.h"

#include "platform/core/Error.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"

#include <cmath>
#include <vector>

namespace pav {

namespace {

// hit says that something under the point was struck. target is the interactive object that takes
// the hit; it is null while none has claimed it, as for a bare bitmap.
struct Hit {
    bool hit = false;
    InteractiveObject* target = nullptr;
};

// Tests the point against each command's rectangle, normalised so that negative sizes work. Filled
// commands hit inside the half-open box; stroked ones hit only on a band half the thickness (at
// least 1) to each side of the edge. Example: a stroke 4 thick around x 0..10 hits x from -2 up to
// 2 and from 8 up to 12, but not x 5.
bool graphicsContain(const Graphics& graphics, Point p)
{
    for (const auto& command : graphics.commands()) {
        Rectangle r = command.rect;
        double left = std::min(r.x, r.right()), right = std::max(r.x, r.right());
        double top = std::min(r.y, r.bottom()), bottom = std::max(r.y, r.bottom());
        if (!command.stroke) {
            if (p.x >= left && p.x < right && p.y >= top && p.y < bottom)
                return true;
            continue;
        }
        double half = std::max(command.stroke->thickness, 1.0) / 2;
        bool inOuter = p.x >= left - half && p.x < right + half && p.y >= top - half && p.y < bottom + half;
        bool inInner = p.x >= left + half && p.x < right - half && p.y >= top + half && p.y < bottom - half;
        if (inOuter && !inInner)
            return true;
    }
    return false;
}

// p is in the object's parent's coordinates.
Hit hitObject(const DisplayObject& object, Point p)
{
    // The zero-scale check also keeps the division below finite.
    if (!object.visible() || object.scaleX() == 0 || object.scaleY() == 0)
        return {};
    // Only position and scale are undone. Example: with x 100 and scaleX 2, point x 120 gives
    // local x 10.
    Point local{(p.x - object.x()) / object.scaleX(), (p.y - object.y()) / object.scaleY()};
    auto* interactive = dynamic_cast<const InteractiveObject*>(&object);
    auto* self = const_cast<InteractiveObject*>(interactive);
    bool receives = interactive && interactive->mouseEnabled();

    // A text field that does not receive the mouse lets the point pass through to what lies
    // beneath.
    if (auto* field = dynamic_cast<const TextField*>(&object)) {
        if (receives && field->localBounds().contains(local.x, local.y))
            return {true, self};
        return {};
    }
    // A bitmap stops the point but never becomes the target, so an enclosing interactive object or
    // the stage takes the event.
    if (dynamic_cast<const Bitmap*>(&object)) {
        if (object.localBounds().contains(local.x, local.y))
            return {true, nullptr};
        return {};
    }
    if (auto* container = dynamic_cast<const DisplayObjectContainer*>(&object)) {
        const auto& children = container->children();
        // Children are tried last-added first, which is the topmost one drawn.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            Hit hit = hitObject(**it, local);
            if (!hit.hit)
                continue;
            // Without mouseChildren the container takes its children's hits as its own.
            if (!container->mouseChildren())
                hit.target = receives ? self : nullptr;
            else if (!hit.target && receives)
                hit.target = self;
            return hit;
        }
        // A sprite's own drawing counts only when none of its children was hit, and only if the
        // sprite receives the mouse.
        auto* sprite = dynamic_cast<const Sprite*>(&object);
        if (receives && sprite && graphicsContain(sprite->graphics(), local))
            return {true, self};
    }
    return {};
}

std::shared_ptr<InteractiveObject> sharedTarget(InteractiveObject* object)
{
    // shared_from_this requires that the object is already owned by a shared_ptr.
    return object ? std::static_pointer_cast<InteractiveObject>(object->shared_from_this()) : nullptr;
}

} // namespace

std::shared_ptr<InteractiveObject> hitTest(const Stage& stage, Point stagePoint)
{
    const auto& children = stage.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Hit hit = hitObject(**it, stagePoint);
        // What is hit without an interactive owner below the stage, a bitmap for one,
        // still covers what lies under it.
        if (hit.hit)
            return sharedTarget(hit.target ? hit.target : const_cast<Stage*>(&stage));
    }
    // Nothing was hit, so the stage itself is the target.
    return sharedTarget(const_cast<Stage*>(&stage));
}

StageInput::StageInput(StagePtr stage, ErrorReporter reportError)
    : m_stage(std::move(stage)),
      m_reportError(std::move(reportError))
{
}

void StageInput::guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        m_reportError(thrownToText(std::current_exception()));
    }
}

void StageInput::dispatchMouse(const std::shared_ptr<InteractiveObject>& target, const char* type, double x, double y)
{
    MouseEvent event(type, x, y);
    // localX and localY are given in the target's own coordinates, even when the object actually
    // struck was one of its children.
    Point local = target->globalToLocal({x, y});
    event.localX = local.x;
    event.localY = local.y;
    guarded([&] { target->dispatchEvent(event); });
}

void StageInput::mouseDown(double x, double y)
{
    auto target = hitTest(*m_stage, {x, y});
    // The target is held weakly, so it does not keep alive a target that is removed before the
    // release. If it is freed, mouseUp sees null and sends no click.
    m_pressed = target;
    auto field = std::dynamic_pointer_cast<TextField>(target);
    // A press on an input field focuses it and puts the caret at the character under the point. A
    // press anywhere else clears any focus.
    if (field && field->type() == TextFieldType::INPUT) {
        m_stage->setFocus(field);
        Point local = field->globalToLocal({x, y});
        field->setCaretIndex(field->caretIndexAt(local.x, local.y));
    } else if (m_stage->focus()) {
        m_stage->setFocus(nullptr);
    }
    dispatchMouse(target, MouseEvent::MOUSE_DOWN, x, y);
}

void StageInput::mouseUp(double x, double y)
{
    auto target = hitTest(*m_stage, {x, y});
    // The press is taken and cleared before dispatching, so each press yields at most one click.
    auto pressed = m_pressed.lock();
    m_pressed.reset();
    dispatchMouse(target, MouseEvent::MOUSE_UP, x, y);
    // A CLICK follows MOUSE_UP only when the press and the release hit the same object.
    if (pressed && pressed == target)
        dispatchMouse(target, MouseEvent::CLICK, x, y);
}

Cursor StageInput::cursorAt(double x, double y) const
{
    auto target = hitTest(*m_stage, {x, y});
    auto field = std::dynamic_pointer_cast<TextField>(target);
    if (field && field->type() == TextFieldType::INPUT)
        return Cursor::IBeam;
    // Walks from the target up through its parents. Any sprite on the way with both buttonMode and
    // useHandCursor on gives the hand cursor.
    for (DisplayObject* object = target.get(); object; object = object->parent()) {
        auto* sprite = dynamic_cast<Sprite*>(object);
        if (sprite && sprite->buttonMode() && sprite->useHandCursor())
            return Cursor::Hand;
    }
    return Cursor::Arrow;
}

std::shared_ptr<TextField> StageInput::focusedInput() const
{
    auto field = std::dynamic_pointer_cast<TextField>(m_stage->focus());
    // Only a focused field of type INPUT takes text and edit keys; otherwise they are dropped.
    return field && field->type() == TextFieldType::INPUT ? field : nullptr;
}

void StageInput::textInput(const std::string& text)
{
    if (auto field = focusedInput())
        field->insertText(text);
}

void StageInput::editKey(EditKey key)
{
    if (auto field = focusedInput())
        field->pressKey(key);
}

void StageInput::resize(int width, int height)
{
    guarded([&] { m_stage->resize(width, height); });
}

namespace {

// Depth-first, each parent before its children, and the children in list order.
void collectDisplayList(const DisplayObjectPtr& object, std::vector<DisplayObjectPtr>& into)
{
    into.push_back(object);
    if (auto* container = dynamic_cast<const DisplayObjectContainer*>(object.get())) {
        for (const auto& child : container->children())
            collectDisplayList(child, into);
    }
}

} // namespace

void StageInput::enterFrame()
{
    // Every object on the stage gets the frame, at target only; the list is taken first so
    // that listeners may change the display list.
    std::vector<DisplayObjectPtr> objects;
    collectDisplayList(m_stage, objects);
    for (const auto& object : objects) {
        Event event(Event::ENTER_FRAME);
        // The qualified call uses EventDispatcher's own dispatchEvent, bypassing any override in
        // the display object. Each object gets a fresh event.
        guarded([&] { object->EventDispatcher::dispatchEvent(event); });
    }
}

} // namespace pav
