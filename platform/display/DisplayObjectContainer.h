#pragma once

#include "platform/display/DisplayObject.h"

#include <vector>

namespace pav {

class DisplayObjectContainer : public InteractiveObject {
public:
    ~DisplayObjectContainer() override;

    // Appends the child on top of the others, taking it from its former parent first.
    DisplayObjectPtr addChild(DisplayObjectPtr child);
    // Raises Error when the object is not a child of this container.
    DisplayObjectPtr removeChild(const DisplayObjectPtr& child);
    bool contains(const DisplayObject* object) const;
    int numChildren() const { return static_cast<int>(m_children.size()); }
    DisplayObjectPtr getChildAt(int index) const;
    // From the bottom to the top.
    const std::vector<DisplayObjectPtr>& children() const { return m_children; }

    bool mouseChildren() const { return m_mouseChildren; }
    void setMouseChildren(bool value) { m_mouseChildren = value; }

    Rectangle localBounds() const override;

protected:
    // The bounds of what the container draws itself, before its children.
    virtual Rectangle ownBounds() const { return {}; }

private:
    std::vector<DisplayObjectPtr> m_children;
    bool m_mouseChildren = true;
};

} // namespace pav
