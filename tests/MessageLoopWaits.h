#pragma once

// Waits on the message loop that end when what a test waits for has happened.
#include <juce_gui_basics/juce_gui_basics.h>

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
