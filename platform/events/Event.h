#pragma once

#include <string>

namespace pav {

class EventDispatcher;

enum class EventPhase { CAPTURING_PHASE = 1, AT_TARGET = 2, BUBBLING_PHASE = 3 };

class Event {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* ENTER_FRAME = "enterFrame";

    explicit Event(std::string type, bool bubbles = false) : type(std::move(type)), bubbles(bubbles) { }
    virtual ~Event() = default;

    // Ends the dispatch after the listeners of the current object.
    void stopPropagation() { propagationStopped = true; }

    std::string type;
    bool bubbles;
    // The object the event was dispatched at, and the one whose listeners run now; both are
    // valid while the event is being dispatched.
    EventDispatcher* target = nullptr;
    EventDispatcher* currentTarget = nullptr;
    EventPhase eventPhase = EventPhase::AT_TARGET;
    bool propagationStopped = false;
};

class MouseEvent : public Event {
public:
    static constexpr const char* CLICK = "click";
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_UP = "mouseUp";

    MouseEvent(std::string type, double stageX, double stageY)
        : Event(std::move(type), true),
          stageX(stageX),
          stageY(stageY)
    {
    }

    // The position relative to the target's own top-left corner, and on the stage.
    double localX = 0;
    double localY = 0;
    double stageX;
    double stageY;
};

class ErrorEvent : public Event {
public:
    static constexpr const char* ERROR = "error";

    explicit ErrorEvent(std::string type = ERROR, std::string text = {}) : Event(std::move(type)), text(std::move(text))
    {
    }

    std::string text;
};

class IOErrorEvent : public ErrorEvent {
public:
    static constexpr const char* IO_ERROR = "ioError";

    explicit IOErrorEvent(std::string text = {}) : ErrorEvent(IO_ERROR, std::move(text)) { }
};

class SecurityErrorEvent : public ErrorEvent {
public:
    static constexpr const char* SECURITY_ERROR = "securityError";

    explicit SecurityErrorEvent(std::string text = {}) : ErrorEvent(SECURITY_ERROR, std::move(text)) { }
};

} // namespace pav
