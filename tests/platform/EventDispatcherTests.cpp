/*
 * Checks EventDispatcher and Listener from the outside: when two listeners count as one
 * registration, the order registered listeners run in, how registrations made or removed during a
 * dispatch take effect, how a thrown error or a destroyed owner affects a running dispatch, and
 * how events travel through a sprite tree in capture, target and bubble phases. Listeners append
 * names to a shared Log vector, and each check compares that log with the expected sequence. The
 * DisplayChain fixture puts listeners for every phase on a three-level tree and can stop
 * propagation at a chosen point.
 */
#include "platform/core/Error.h"
#include "platform/display/Sprite.h"
#include "platform/events/EventDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using pav::Event;
using pav::EventDispatcher;
using pav::EventPhase;
using pav::Listener;
using pav::MouseEvent;

using Log = std::vector<std::string>;

// A listener object with two members, so that listeners can differ by object or by member.
class Recorder {
public:
    // Holds a reference to the log, so the log must outlive the recorder; each member appends the
    // name with its own suffix, which shows which member ran.
    Recorder(Log& log, std::string name) : m_log(log), m_name(std::move(name)) { }

    void onEvent(Event*) { m_log.push_back(m_name); }
    void onOther(Event*) { m_log.push_back(m_name + "/other"); }
    // The virtual pair lets the identity checks cover pointers to virtual members as well as plain
    // ones.
    virtual void onVirtual(Event*) { m_log.push_back(m_name + "/virtual"); }
    virtual void onSecondVirtual(Event*) { m_log.push_back(m_name + "/second"); }
    virtual ~Recorder() = default;

private:
    Log& m_log;
    std::string m_name;
};

// Each call wraps a new lambda, capturing the log by reference and the name by value; two
// listeners made from the same name are separate functions and therefore not equal.
Listener logging(Log& log, const std::string& name)
{
    return Listener::function([&log, name](Event*) { log.push_back(name); });
}

// Dispatches a fresh plain Event of the given type, which does not bubble.
void dispatch(EventDispatcher& target, const std::string& type)
{
    Event event(type);
    target.dispatchEvent(event);
}

// --- Listener identity ---

TEST(Listener, EqualWhenBindingTheSameMemberOfTheSameObject)
{
    Log log;
    Recorder a(log, "a"), b(log, "b");
    // Two bound listeners are equal only when both the object and the member match; the same
    // member on another object, or another member on the same object, differs.
    EXPECT_TRUE(Listener(&a, &Recorder::onEvent) == Listener(&a, &Recorder::onEvent));
    EXPECT_FALSE(Listener(&a, &Recorder::onEvent) == Listener(&b, &Recorder::onEvent));
    EXPECT_FALSE(Listener(&a, &Recorder::onEvent) == Listener(&a, &Recorder::onOther));
    EXPECT_TRUE(Listener(&a, &Recorder::onVirtual) == Listener(&a, &Recorder::onVirtual));
    EXPECT_FALSE(Listener(&a, &Recorder::onVirtual) == Listener(&a, &Recorder::onSecondVirtual));
    EXPECT_FALSE(Listener(&a, &Recorder::onVirtual) == Listener(&a, &Recorder::onEvent));
}

TEST(Listener, FunctionCopiesAreEqualButSeparateFunctionsDiffer)
{
    Log log;
    auto call = [&log](Event*) { log.push_back("f"); };
    // A copy keeps the identity of the listener it came from, while a second Listener::function
    // call on the same lambda makes a distinct listener.
    Listener first = Listener::function(call);
    Listener copy = first;
    Listener second = Listener::function(call);
    EXPECT_TRUE(copy == first);
    EXPECT_FALSE(second == first);

    // The copy removes the original's registration; the other function does not.
    EventDispatcher dispatcher;
    dispatcher.addEventListener("x", first);
    dispatcher.removeEventListener("x", second);
    EXPECT_TRUE(dispatcher.hasEventListener("x"));
    dispatcher.removeEventListener("x", copy);
    EXPECT_FALSE(dispatcher.hasEventListener("x"));
}

TEST(Listener, CallsTheBoundMemberWithTheEvent)
{
    Log log;
    Recorder recorder(log, "r");
    // Calling a listener runs the bound member with the given event; a null event is harmless here
    // because these members ignore their argument.
    Listener(&recorder, &Recorder::onOther)(nullptr);
    Listener(&recorder, &Recorder::onVirtual)(nullptr);
    EXPECT_EQ(log, (Log{"r/other", "r/virtual"}));
}

class MouseOnly {
public:
    void onMouse(MouseEvent* event) { seenX = event->stageX; }
    double seenX = -1;
};

TEST(Listener, ATypedMemberRejectsAnEventOfAnotherKind)
{
    MouseOnly receiver;
    EventDispatcher dispatcher;
    // The member takes MouseEvent*, so the listener can only be handed events of that kind.
    dispatcher.addEventListener("click", Listener(&receiver, &MouseOnly::onMouse));

    MouseEvent mouse("click", 7, 8);
    dispatcher.dispatchEvent(mouse);
    EXPECT_EQ(receiver.seenX, 7);

    Event plain("click");
    // A plain Event reaching that listener raises pav::Error instead of calling the member with
    // the wrong type.
    EXPECT_THROW(dispatcher.dispatchEvent(plain), pav::Error);
}

// --- Registration and order ---

struct OrderCase {
    std::string name;
    // Each pair is a listener name and its priority.
    std::vector<std::pair<std::string, int>> registrations; // listener name, priority
    Log expected;
};

TEST(EventDispatcher, RunsByPriorityThenRegistrationOrder)
{
    std::vector<OrderCase> cases = {
        {"equal priorities", {{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}},
        {"higher first", {{"low", 0}, {"high", 10}}, {"high", "low"}},
        {"negative last", {{"neg", -5}, {"zero", 0}, {"pos", 5}}, {"pos", "zero", "neg"}},
        {"ties keep order among mixed", {{"a", 1}, {"b", 2}, {"c", 1}, {"d", 2}, {"e", 0}}, {"b", "d", "a", "c", "e"}},
        {"late high priority", {{"a", 0}, {"b", 0}, {"c", 3}}, {"c", "a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        EventDispatcher dispatcher;
        for (const auto& [name, priority] : c.registrations)
            dispatcher.addEventListener("x", logging(log, name), false, priority);
        dispatch(dispatcher, "x");
        EXPECT_EQ(log, c.expected);
    }
}

TEST(EventDispatcher, TheSameListenerAddedTwiceIsOneRegistration)
{
    Log log;
    Recorder recorder(log, "r");
    EventDispatcher dispatcher;
    dispatcher.addEventListener("x", Listener(&recorder, &Recorder::onEvent));
    // Adding an equal listener again, even with another priority, is no new registration: one
    // dispatch logs once, and one removal leaves none.
    dispatcher.addEventListener("x", Listener(&recorder, &Recorder::onEvent), false, 5);
    dispatch(dispatcher, "x");
    EXPECT_EQ(log, (Log{"r"}));

    dispatcher.removeEventListener("x", Listener(&recorder, &Recorder::onEvent));
    EXPECT_FALSE(dispatcher.hasEventListener("x"));
    log.clear();
    dispatch(dispatcher, "x");
    EXPECT_TRUE(log.empty());
}

TEST(EventDispatcher, ListenersAreKeptPerType)
{
    Log log;
    Recorder recorder(log, "r");
    EventDispatcher dispatcher;
    dispatcher.addEventListener("a", Listener(&recorder, &Recorder::onEvent));
    dispatcher.addEventListener("b", Listener(&recorder, &Recorder::onOther));
    dispatch(dispatcher, "b");
    EXPECT_EQ(log, (Log{"r/other"}));
    // Registrations are kept per type, so dispatching b leaves the registration for a in place.
    EXPECT_TRUE(dispatcher.hasEventListener("a"));
    EXPECT_FALSE(dispatcher.hasEventListener("c"));
}

TEST(EventDispatcher, RemovingAnAbsentListenerDoesNothing)
{
    Log log;
    Recorder a(log, "a"), b(log, "b");
    EventDispatcher dispatcher;
    dispatcher.removeEventListener("never", Listener(&a, &Recorder::onEvent));
    dispatcher.addEventListener("x", Listener(&a, &Recorder::onEvent));
    dispatcher.removeEventListener("x", Listener(&b, &Recorder::onEvent));
    dispatcher.removeEventListener("x", Listener(&a, &Recorder::onOther));
    // Removing with the capture flag set does not touch the non-capture registration, since the
    // flag is part of what is matched.
    dispatcher.removeEventListener("x", Listener(&a, &Recorder::onEvent), true);
    dispatcher.removeEventListener("y", Listener(&a, &Recorder::onEvent));
    dispatch(dispatcher, "x");
    EXPECT_EQ(log, (Log{"a"}));
}

TEST(EventDispatcher, DispatchSetsTargetAndCurrentTarget)
{
    EventDispatcher dispatcher;
    const EventDispatcher* seenTarget = nullptr;
    const EventDispatcher* seenCurrent = nullptr;
    // Starts at the capture phase, so a listener that never ran would fail the AT_TARGET check.
    EventPhase seenPhase = EventPhase::CAPTURING_PHASE;
    dispatcher.addEventListener("x", Listener::function([&](Event* event) {
                                    seenTarget = event->target;
                                    seenCurrent = event->currentTarget;
                                    seenPhase = event->eventPhase;
                                }));
    Event event("x");
    EXPECT_TRUE(dispatcher.dispatchEvent(event));
    EXPECT_EQ(seenTarget, &dispatcher);
    EXPECT_EQ(seenCurrent, &dispatcher);
    EXPECT_EQ(seenPhase, EventPhase::AT_TARGET);
}

// --- Changes during a dispatch ---

TEST(EventDispatcher, AListenerRemovingAndReaddingItselfRunsOncePerDispatch)
{
    EventDispatcher dispatcher;
    int runs = 0;
    // self needs a value before the next lambda captures it by reference; after the reassignment
    // the lambda sees itself, so it removes and re-adds its own registration.
    Listener self = Listener::function([](Event*) {});
    self = Listener::function([&](Event*) {
        ++runs;
        dispatcher.removeEventListener("x", self);
        dispatcher.addEventListener("x", self);
    });
    dispatcher.addEventListener("x", self);
    // runs rising by exactly one per dispatch shows the re-added listener does not run again
    // within the dispatch that re-added it.
    for (int i = 1; i <= 3; ++i) {
        dispatch(dispatcher, "x");
        EXPECT_EQ(runs, i);
    }
}

TEST(EventDispatcher, ChangesDuringADispatchTakeEffectFromTheNext)
{
    Log log;
    EventDispatcher dispatcher;
    Listener late = logging(log, "late");
    Listener doomed = logging(log, "doomed");
    bool changed = false;
    // The changer is added first so it runs before doomed; the changed flag limits its edits to
    // the first dispatch.
    dispatcher.addEventListener("x", Listener::function([&](Event*) {
                                    log.push_back("changer");
                                    if (!changed) {
                                        changed = true;
                                        dispatcher.addEventListener("x", late);
                                        dispatcher.removeEventListener("x", doomed);
                                    }
                                }));
    dispatcher.addEventListener("x", doomed);

    dispatch(dispatcher, "x");
    // doomed still runs in the dispatch that removed it and late does not: the listeners a
    // dispatch runs are fixed when it starts.
    EXPECT_EQ(log, (Log{"changer", "doomed"}));
    log.clear();
    dispatch(dispatcher, "x");
    EXPECT_EQ(log, (Log{"changer", "late"}));
}

TEST(EventDispatcher, AListenerMayDispatchAgainOnTheSameObject)
{
    Log log;
    EventDispatcher dispatcher;
    dispatcher.addEventListener("outer", Listener::function([&](Event*) {
                                    log.push_back("outer");
                                    // A nested dispatch on the same object runs to completion
                                    // before the outer listener continues.
                                    dispatch(dispatcher, "inner");
                                    log.push_back("outer done");
                                }));
    dispatcher.addEventListener("inner", logging(log, "inner"));
    dispatch(dispatcher, "outer");
    EXPECT_EQ(log, (Log{"outer", "inner", "outer done"}));
}

TEST(EventDispatcher, WhatAListenerThrowsPassesOutAndEndsTheDispatch)
{
    Log log;
    EventDispatcher dispatcher;
    // Priority 1 puts the throwing listener ahead of the logging one, so an empty log shows the
    // error ended the dispatch.
    dispatcher.addEventListener("x", Listener::function([](Event*) { throw pav::Error("listener failed"); }), false, 1);
    dispatcher.addEventListener("x", logging(log, "after"));
    Event event("x");
    try {
        dispatcher.dispatchEvent(event);
        FAIL() << "the error did not pass out";
    } catch (const pav::Error& error) {
        EXPECT_EQ(error.message, "listener failed");
    }
    EXPECT_TRUE(log.empty());

    // A thrown value of any kind passes out as it is.
    EventDispatcher other;
    // ThrownText is not a pav::Error, yet it comes out of the dispatch as the same type.
    other.addEventListener("x", Listener::function([](Event*) { throw pav::ThrownText("text"); }));
    EXPECT_THROW(dispatch(other, "x"), pav::ThrownText);
}

TEST(EventDispatcher, AListenerMayDestroyTheDispatchersLastOwner)
{
    Log log;
    auto owned = std::make_shared<EventDispatcher>();
    std::weak_ptr<EventDispatcher> watch = owned;
    // Resetting owned releases the dispatcher's only shared pointer while its dispatch is running.
    owned->addEventListener("x", Listener::function([&](Event*) { owned.reset(); }));
    owned->addEventListener("x", logging(log, "second"));
    Event event("x");
    // Taken before the dispatch, so the call does not go through owned after the listener resets
    // it.
    EventDispatcher& target = *owned;
    target.dispatchEvent(event);
    // The listener after the reset still runs, and once the dispatch returns the dispatcher is
    // gone.
    EXPECT_EQ(log, (Log{"second"}));
    EXPECT_TRUE(watch.expired());
}

// --- Through the display list ---

// root > middle > leaf, each logging "name:phase" for its capture and its other listeners.
class DisplayChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        // addChild returns the added child through its base pointer, cast back to Sprite; root
        // already exists because it is set where it is declared.
        middle = std::static_pointer_cast<pav::Sprite>(root->addChild(std::make_shared<pav::Sprite>()));
        leaf = std::static_pointer_cast<pav::Sprite>(middle->addChild(std::make_shared<pav::Sprite>()));
        for (auto& [name, object] :
             std::vector<std::pair<std::string, pav::SpritePtr>>{{"root", root}, {"middle", middle}, {"leaf", leaf}}) {
            for (bool capture : {true, false}) {
                // self and label are copied fresh on each pass, so each lambda keeps its own
                // object and name rather than the loop's last values.
                const pav::Sprite* self = object.get();
                std::string label = name;
                object->addEventListener(type, Listener::function([this, self, label](Event* event) {
                                             EXPECT_EQ(event->currentTarget, self);
                                             // Each listener requires leaf as the target, so every
                                             // event in this fixture must be dispatched from leaf.
                                             EXPECT_EQ(event->target, leaf.get());
                                             log.push_back(label + ":" + phaseName(event->eventPhase));
                                             // stopAt starts empty and matches no label, so
                                             // propagation only stops when a check sets it.
                                             if (label + ":" + phaseName(event->eventPhase) == stopAt)
                                                 event->stopPropagation();
                                         }),
                                         capture);
            }
        }
    }

    static std::string phaseName(EventPhase phase)
    {
        switch (phase) {
        case EventPhase::CAPTURING_PHASE:
            return "capture";
        case EventPhase::AT_TARGET:
            return "target";
        case EventPhase::BUBBLING_PHASE:
            return "bubble";
        }
        // Reached only for a value outside the three listed phases.
        return "?";
    }

    const std::string type = "click";
    pav::SpritePtr root = std::make_shared<pav::Sprite>();
    pav::SpritePtr middle;
    pav::SpritePtr leaf;
    Log log;
    std::string stopAt;
};

TEST_F(DisplayChain, ABubblingMouseEventCapturesDownAndBubblesUp)
{
    MouseEvent event(type, 1, 2);
    ASSERT_TRUE(event.bubbles);
    leaf->dispatchEvent(event);
    // Ancestors see the capture phase from the root down and the bubble phase from the bottom up;
    // leaf appears once, because its capture-flagged listener does not run while leaf is the
    // target.
    EXPECT_EQ(log, (Log{"root:capture", "middle:capture", "leaf:target", "middle:bubble", "root:bubble"}));
}

TEST_F(DisplayChain, ANonBubblingEventStopsAtTheTarget)
{
    Event event(type);
    leaf->dispatchEvent(event);
    // A plain Event does not bubble, while Event(type, true) does and gives the full path.
    EXPECT_EQ(log, (Log{"root:capture", "middle:capture", "leaf:target"}));

    log.clear();
    Event bubbling(type, true);
    leaf->dispatchEvent(bubbling);
    EXPECT_EQ(log, (Log{"root:capture", "middle:capture", "leaf:target", "middle:bubble", "root:bubble"}));
}

TEST_F(DisplayChain, StopPropagationEndsAfterTheCurrentObject)
{
    struct Case {
        std::string stopAt;
        Log expected;
    };
    std::vector<Case> cases = {
        {"root:capture", {"root:capture"}},
        {"middle:capture", {"root:capture", "middle:capture"}},
        {"leaf:target", {"root:capture", "middle:capture", "leaf:target"}},
        {"middle:bubble", {"root:capture", "middle:capture", "leaf:target", "middle:bubble"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopAt);
        stopAt = c.stopAt;
        log.clear();
        MouseEvent event(type, 0, 0);
        leaf->dispatchEvent(event);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(DisplayChain, StoppingLetsTheOtherListenersOfTheSameObjectRun)
{
    Log extra;
    middle->addEventListener(type, logging(extra, "middle second"), false);
    stopAt = "middle:bubble";
    MouseEvent event(type, 0, 0);
    leaf->dispatchEvent(event);
    // A second bubble listener on middle still runs after the first stopped propagation, while the
    // last entry in log shows root never bubbled.
    EXPECT_EQ(extra, (Log{"middle second"}));
    EXPECT_EQ(log.back(), "middle:bubble");
}

TEST(DisplayDispatch, CaptureAndBubbleRegistrationsOfOneListenerAreSeparate)
{
    Log log;
    Recorder recorder(log, "r");
    auto parent = std::make_shared<pav::Sprite>();
    auto child = std::make_shared<pav::Sprite>();
    parent->addChild(child);
    parent->addEventListener("click", Listener(&recorder, &Recorder::onEvent), true);
    parent->addEventListener("click", Listener(&recorder, &Recorder::onEvent), false);
    MouseEvent event("click", 0, 0);
    child->dispatchEvent(event);
    // The same listener registered for capture and for bubbling counts as two registrations, so it
    // runs once in each phase; removing the capture one leaves the other.
    EXPECT_EQ(log, (Log{"r", "r"}));

    parent->removeEventListener("click", Listener(&recorder, &Recorder::onEvent), true);
    log.clear();
    MouseEvent again("click", 0, 0);
    child->dispatchEvent(again);
    EXPECT_EQ(log, (Log{"r"}));
}

TEST(DisplayDispatch, BubblingFollowsTheParentsAtTheStartOfTheDispatch)
{
    Log log;
    auto parent = std::make_shared<pav::Sprite>();
    auto child = std::make_shared<pav::Sprite>();
    parent->addChild(child);
    // The child removes itself from the parent while it is the target, yet the parent's bubble
    // listener still runs, since the path was taken when the dispatch began.
    child->addEventListener("click", Listener::function([&](Event*) { parent->removeChild(child); }));
    parent->addEventListener("click", logging(log, "parent"));
    MouseEvent event("click", 0, 0);
    child->dispatchEvent(event);
    EXPECT_EQ(log, (Log{"parent"}));
    EXPECT_EQ(child->parent(), nullptr);
}

TEST(DisplayDispatch, AnErrorAtTheTargetSkipsTheBubblePhase)
{
    Log log;
    auto parent = std::make_shared<pav::Sprite>();
    auto child = std::make_shared<pav::Sprite>();
    parent->addChild(child);
    child->addEventListener("click", Listener::function([](Event*) { throw pav::Error("at target"); }));
    parent->addEventListener("click", logging(log, "parent"));
    MouseEvent event("click", 0, 0);
    // An error thrown at the target leaves the dispatch, so the parent's bubble listener never
    // runs.
    EXPECT_THROW(child->dispatchEvent(event), pav::Error);
    EXPECT_TRUE(log.empty());
}

} // namespace
