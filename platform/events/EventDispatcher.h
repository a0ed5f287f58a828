#pragma once

#include "platform/core/Object.h"
#include "platform/events/Event.h"
#include "platform/events/Listener.h"

#include <map>
#include <string>
#include <vector>

namespace pav {

class EventDispatcher : public Object {
public:
    // Registers a listener for a type. A listener already registered for the type and phase
    // stays one registration. Higher priorities run first, equal ones in registration order.
    // Weak references are accepted and held strongly.
    void addEventListener(const std::string& type, const Listener& listener, bool useCapture = false, int priority = 0,
                          bool useWeakReference = false);
    // Removes the registration made with an equal listener; does nothing when there is none.
    void removeEventListener(const std::string& type, const Listener& listener, bool useCapture = false);
    bool hasEventListener(const std::string& type) const;

    // Dispatches the event with this object as target; whatever a listener raises passes out.
    // Events cannot be cancelled, so the result is always true.
    virtual bool dispatchEvent(Event& event);

protected:
    // Runs this object's listeners of the event's type and phase on a snapshot of them, so a
    // listener may add or remove listeners, itself included, while it runs.
    void invokeListeners(Event& event, bool capturePhase);

private:
    struct Registration {
        Listener listener;
        bool useCapture;
        int priority;
    };
    std::map<std::string, std::vector<Registration>> m_registrations;
};

} // namespace pav
