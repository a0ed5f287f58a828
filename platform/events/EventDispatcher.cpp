/*
 * Stores listeners per event type in priority order and runs them for a given phase. Registrations
 * live in a map from type to list, and an empty list is never kept. Dispatch in this base class
 * reaches only the target itself; subclasses build propagation on top of invokeListeners.
 */
#include "platform/events/EventDispatcher.h"

#include <algorithm>
#include <atomic>

namespace pav {

Listener Listener::function(std::function<void(Event*)> call)
{
    // Each call gets a new id, so distinct functions never compare equal, while copies of one
    // function do.
    static std::atomic<unsigned long> nextId{1};
    return Listener(nullptr, "function:" + std::to_string(nextId++), std::move(call));
}

void EventDispatcher::addEventListener(const std::string& type, const Listener& listener, bool useCapture, int priority,
                                       bool /*useWeakReference*/)
{
    auto& list = m_registrations[type];
    // A duplicate keeps its first priority, and the new priority is ignored.
    for (const auto& registration : list) {
        if (registration.listener == listener && registration.useCapture == useCapture)
            return;
    }
    // Inserting before the first lower priority places a new entry after all equal ones. With
    // priorities 5,0,0, a new 0 goes last and a new 3 goes before the first 0.
    auto position
        = std::find_if(list.begin(), list.end(), [&](const Registration& r) { return r.priority < priority; });
    list.insert(position, Registration{listener, useCapture, priority});
}

void EventDispatcher::removeEventListener(const std::string& type, const Listener& listener, bool useCapture)
{
    auto found = m_registrations.find(type);
    if (found == m_registrations.end())
        return;
    auto& list = found->second;
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](const Registration& r) { return r.listener == listener && r.useCapture == useCapture; }),
        list.end());
    // Dropping the empty list keeps hasEventListener false once no registration remains.
    if (list.empty())
        m_registrations.erase(found);
}

bool EventDispatcher::hasEventListener(const std::string& type) const
{
    return m_registrations.count(type) != 0;
}

bool EventDispatcher::dispatchEvent(Event& event)
{
    event.target = this;
    event.eventPhase = EventPhase::AT_TARGET;
    invokeListeners(event, false);
    return true;
}

void EventDispatcher::invokeListeners(Event& event, bool capturePhase)
{
    auto found = m_registrations.find(event.type);
    if (found == m_registrations.end())
        return;
    std::vector<Listener> snapshot;
    for (const auto& registration : found->second) {
        if (registration.useCapture == capturePhase)
            snapshot.push_back(registration.listener);
    }
    // The listeners may destroy this object's last owner; keep it alive until they are done.
    auto keepAlive = weak_from_this().lock();
    for (const auto& listener : snapshot) {
        event.currentTarget = this;
        listener(&event);
    }
}

} // namespace pav
