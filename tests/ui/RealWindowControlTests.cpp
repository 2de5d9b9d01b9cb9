// Hover, double-click ordering and key routing as JUCE delivers them to a real window.
// Needs an X display: CI runs these under xvfb-run; without one they are skipped.
#include "BarButton.h"
#include "MessageLoopWaits.h"
#include "MsDelayForPhaseControl.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Consumes and counts every key that reaches the window, which shows keys passing through its
// children.
struct KeyCountingWindow : juce::Component
{
    int keysSeen = 0;
    bool keyPressed (const juce::KeyPress&) override { ++keysSeen; return true; }
};

struct RealWindowFixture : ::testing::Test
{
    KeyCountingWindow window;
    BarButton button { "B", juce::Font (15.0f) };
    MsDelayForPhaseControl box;
    juce::int64 time = juce::Time::currentTimeMillis();
    // begins and ends count the box's gesture callbacks. depth is how many gestures are open at
    // once and maxDepth its peak, so nesting would show as a maxDepth above 1.
    int begins = 0, ends = 0, depth = 0, maxDepth = 0;
    // The value the box reads and writes through its callbacks, in milliseconds.
    float valueMs = 3.0f;

    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display (run under xvfb-run)";

        window.setSize (300, 100);
        window.addAndMakeVisible (button);
        window.addAndMakeVisible (box);
        button.setBounds (10, 10, 128, 32);
        box.setBounds (200, 10, 60, 32);
        // The callbacks are given in the order getter, setter, gesture begin, gesture end.
        box.setValueCallbacks ([this] { return valueMs; }, [this] (float v) { valueMs = v; },
                               [this] { ++begins; maxDepth = std::max (maxDepth, ++depth); },
                               [this] { ++ends; --depth; });

        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // The key test needs the peer focused, and the test fails here if the display never grants
        // focus.
        ASSERT_TRUE (testsupport::waitForFocus (*peer)) << "the display gave the window no keyboard focus";
    }

    void TearDown() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    void mouse (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        // Each event comes 20 ms after the last, so timestamps only increase and two clicks come
        // close enough for JUCE to pair them.
        time += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, time);
    }

    void click (juce::Point<float> p)
    {
        // Left button down, then released at the same point.
        mouse (p, uitest::leftButton);
        mouse (p);
    }

    juce::ComponentPeer* peer = nullptr;
};
} // namespace

TEST_F (RealWindowFixture, EnteringAndLeavingAnimatesTheBarButtonHover)
{
    // This first move only enters the window, since (5, 5) lies outside the button at (10, 10).
    mouse ({ 5.0f, 5.0f });
    mouse ({ 40.0f, 20.0f });
    EXPECT_EQ (button.hoverTarget, 1.0f);
    EXPECT_TRUE (button.isHoverTimerRunning()) << "showing: its own timer drives the blend";

    mouse ({ 290.0f, 90.0f });
    EXPECT_EQ (button.hoverTarget, 0.0f);

    // With this property set, leaving no longer drops hoverTarget to 0.
    button.getProperties().set ("menuHoverLock", true);
    mouse ({ 40.0f, 20.0f });
    mouse ({ 290.0f, 90.0f });
    EXPECT_EQ (button.hoverTarget, 1.0f) << "locked while its menu shows";
}

TEST_F (RealWindowFixture, HiddenButtonStopsItsBlendWhereItIs)
{
    mouse ({ 40.0f, 20.0f });
    ASSERT_TRUE (button.isHoverTimerRunning());
    button.setVisible (false);
    // Its next 33 ms tick sees it hidden; a loaded machine may deliver that tick late.
    EXPECT_TRUE (testsupport::pumpUntil ([this] { return ! button.isHoverTimerRunning(); }));
    EXPECT_FALSE (button.hoverAnimating);
}

TEST_F (RealWindowFixture, RealDoubleClickResetsTheDelayInBalancedGestures)
{
    const juce::Point<float> inBox { 230.0f, 26.0f };
    mouse (inBox);
    EXPECT_TRUE (box.getHoverFade().fading);

    click (inBox);
    click (inBox); // JUCE turns this into a double-click

    EXPECT_FLOAT_EQ (valueMs, 0.0f);
    EXPECT_EQ (begins, ends);
    // maxDepth 1 means the two clicks' gestures never nested, and depth 0 means each one was
    // closed.
    EXPECT_EQ (maxDepth, 1);
    EXPECT_EQ (depth, 0);
}

TEST_F (RealWindowFixture, WheelBurstThroughThePeerIsOneGesture)
{
    const juce::Point<float> inBox { 230.0f, 26.0f };
    mouse (inBox);
    for (int i = 0; i < 5; ++i)
    {
        time += 20;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inBox, time, uitest::wheel (0.1f));
    }
    // Five wheel steps move the value from 3 ms to 3.05 ms.
    EXPECT_FLOAT_EQ (valueMs, 3.05f);
    EXPECT_EQ (begins, 1);
    // A tick 251 ms after the last wheel event closes the single gesture.
    box.tick (box.getLastWheelMs() + 251);
    EXPECT_EQ (ends, 1);
}

TEST_F (RealWindowFixture, KeysPassThroughAFocusedBarButton)
{
    button.setWantsKeyboardFocus (true);
    button.grabKeyboardFocus();
    ASSERT_TRUE (button.hasKeyboardFocus (false));

    // Both keys report as handled because the focused button passes them up to the window.
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('a')));
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (window.keysSeen, 2);
}
