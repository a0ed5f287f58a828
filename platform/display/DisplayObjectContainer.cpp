/*
 * Keeps a container's ordered children, the first drawn at the bottom, and maintains each child's
 * m_parent back pointer. Every add and remove updates that pointer, and the destructor clears it,
 * so children that outlive the container hold no dangling parent.
 */
#include "platform/display/DisplayObjectContainer.h"

#include "platform/core/Error.h"
#include "platform/display/Invalidation.h"

#include <algorithm>

namespace pav {

DisplayObjectContainer::~DisplayObjectContainer()
{
    for (auto& child : m_children)
        child->m_parent = nullptr;
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child)
{
    if (!child)
        throw Error("Parameter child must be non-null.");
    // Walks up from this container, so adding the container itself or one of its ancestors is
    // refused instead of forming a cycle.
    for (const DisplayObject* ancestor = this; ancestor; ancestor = ancestor->parent()) {
        if (ancestor == child.get())
            throw Error("An object cannot be added as a child of itself or one of its children.");
    }
    // Re-adding a current child takes it out and appends it again, which moves it to the top.
    if (child->m_parent)
        child->m_parent->removeChild(child);
    child->m_parent = this;
    m_children.push_back(child);
    invalidateDisplay();
    return child;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObjectPtr& child)
{
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        throw Error("The supplied DisplayObject must be a child of the caller.");
    DisplayObjectPtr removed = *found;
    m_children.erase(found);
    removed->m_parent = nullptr;
    invalidateDisplay();
    return removed;
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const
{
    // The container itself counts as contained.
    for (; object; object = object->parent()) {
        if (object == this)
            return true;
    }
    return false;
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const
{
    if (index < 0 || index >= numChildren())
        throw Error("The supplied index is out of bounds.");
    return m_children[static_cast<size_t>(index)];
}

Rectangle DisplayObjectContainer::localBounds() const
{
    // Starts from what the container draws and grows it by each child's bounds, which already
    // apply the child's position and scale.
    Rectangle bounds = ownBounds();
    for (const auto& child : m_children)
        bounds = bounds.unionWith(child->boundsInParent());
    return bounds;
}

} // namespace pav
