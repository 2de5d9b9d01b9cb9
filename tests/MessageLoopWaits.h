#pragma once

// Waits on the message loop that end when what a test waits for has happened.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace testsupport
{
/** How long a test waits for an event before it gives up: long enough for a sanitizer build on a
    machine loaded many times over. Only a failing run waits it out. */
constexpr int eventTimeoutMs = 30000;

/** Runs the message loop until the condition holds (a window's state follows X events, timers
    and posted messages come when they come) or the time is up; true when it held. */
template <typename Condition>
bool pumpUntil (Condition&& condition, int timeoutMs = eventTimeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

namespace detail
{
inline void postMarker (std::shared_ptr<int> generationsLeft)
{
    juce::MessageManager::callAsync ([generationsLeft]
    {
        if (--*generationsLeft > 0)
            postMarker (generationsLeft);
    });
}
} // namespace detail

/** Runs the message loop until a message posted now has been handled. JUCE hands posted messages
    out in order, so all those posted before it have been handled too; each further generation
    posts the marker again from its own handler, behind what the messages handled meanwhile posted
    in turn (a key that posts a result that posts a removal is two generations deep). A fence for
    what must not happen: had it been posted, it has been handled. */
inline bool pumpPostedMessages (int generations = 1)
{
    auto left = std::make_shared<int> (generations);
    detail::postMarker (left);
    return pumpUntil ([left] { return *left <= 0; });
}

/** Runs the message loop until a timer started now with this delay has been called. JUCE calls
    timers in the order they fall due, so by then every timer due within that time has been called
    too: each running timer with a period up to it has ticked at least once. */
inline bool pumpTimersDue (int withinMs)
{
    auto called = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (withinMs, [called] { *called = true; });
    return pumpUntil ([called] { return *called; });
}

/** Waits until a window on the screen has the X focus, asking for it now and then: the request
    fails until the window is mapped, and a window manager may give the focus to it by itself. */
inline bool waitForFocus (juce::ComponentPeer& peer)
{
    auto lastAsk = juce::Time::getMillisecondCounter() - 1000;
    return pumpUntil ([&]
    {
        if (peer.isFocused())
            return true;
        if (juce::Time::getMillisecondCounter() - lastAsk >= 100)
        {
            peer.grabFocus();
            lastAsk = juce::Time::getMillisecondCounter();
        }
        return false;
    });
}
} // namespace testsupport
