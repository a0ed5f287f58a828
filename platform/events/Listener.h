#pragma once

#include "platform/core/Error.h"
#include "platform/events/Event.h"

#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>

namespace pav {

// An event listener: a member function bound to its object, or a free function. Two
// listeners are the same when they bind the same member of the same object, so removing a
// listener made anew from the same object and member removes the registration.
class Listener {
public:
    template <typename Owner, typename EventType>
    Listener(Owner* object, void (Owner::*member)(EventType*))
        : m_object(object),
          m_member(memberKey(member)),
          m_call([object, member](Event* event) {
              auto* typed = dynamic_cast<EventType*>(event);
              if (event && !typed)
                  throw Error("Type Coercion failed: cannot convert " + event->type + " event");
              (object->*member)(typed);
          })
    {
    }

    // A free function; copies of it compare equal, other functions do not.
    static Listener function(std::function<void(Event*)> call);

    void operator()(Event* event) const { m_call(event); }
    bool operator==(const Listener& other) const { return m_object == other.m_object && m_member == other.m_member; }

private:
    Listener(const void* object, std::string member, std::function<void(Event*)> call)
        : m_object(object),
          m_member(std::move(member)),
          m_call(std::move(call))
    {
    }

    template <typename Member> static std::string memberKey(Member member)
    {
        std::string key(typeid(Member).name());
        key.append(reinterpret_cast<const char*>(&member), sizeof member);
        return key;
    }

    const void* m_object;
    std::string m_member;
    std::function<void(Event*)> m_call;
};

} // namespace pav
