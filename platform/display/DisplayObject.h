#pragma once

#include "platform/core/Geometry.h"
#include "platform/events/EventDispatcher.h"

#include <memory>
#include <string>

namespace pav {

class DisplayObjectContainer;
class LoaderInfo;
class Stage;

// A node of the display list. Positions and sizes are in the parent's coordinates; an object
// is placed by translation and scale only.
class DisplayObject : public EventDispatcher {
public:
    double x() const { return m_x; }
    double y() const { return m_y; }
    void setX(double value);
    void setY(double value);
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    void setScaleX(double value);
    void setScaleY(double value);
    bool visible() const { return m_visible; }
    void setVisible(bool value);

    // The current bounds in the parent's coordinates, children and drawing included.
    double width() const;
    double height() const;
    // The bounds in the object's own coordinates.
    virtual Rectangle localBounds() const = 0;
    Rectangle boundsInParent() const;

    DisplayObjectContainer* parent() const { return m_parent; }
    // The stage the object stands on, or null while it is not on one.
    virtual std::shared_ptr<Stage> get_stage() const;
    std::shared_ptr<Stage> stage() const { return get_stage(); }

    std::shared_ptr<LoaderInfo> loaderInfo() const { return m_loaderInfo; }
    void setLoaderInfo(std::shared_ptr<LoaderInfo> info) { m_loaderInfo = std::move(info); }

    // Converts between the stage's coordinates and the object's own.
    Point localToGlobal(Point local) const;
    Point globalToLocal(Point global) const;

    // Dispatches with a capture phase down from the root and, for bubbling events, a bubble
    // phase back up through the parents.
    bool dispatchEvent(Event& event) override;

private:
    friend class DisplayObjectContainer;

    double m_x = 0;
    double m_y = 0;
    double m_scaleX = 1;
    double m_scaleY = 1;
    bool m_visible = true;
    DisplayObjectContainer* m_parent = nullptr;
    std::shared_ptr<LoaderInfo> m_loaderInfo;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

// A display object that can receive mouse input.
class InteractiveObject : public DisplayObject {
public:
    bool mouseEnabled() const { return m_mouseEnabled; }
    void setMouseEnabled(bool value) { m_mouseEnabled = value; }

private:
    bool m_mouseEnabled = true;
};

} // namespace pav
