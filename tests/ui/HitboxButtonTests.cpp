/*
 * Tests HoverFade and the panel hitbox button that drives it. HoverFade eases `amount` from `from`
 * towards a clamped `to` over 150 ms, timed by millisecond timestamps passed to start() and
 * advance(). advance() reports whether the fade is still running. The tests cover reversing a fade
 * midway and a timestamp that wraps around the 32-bit counter. They also check the fade target
 * that each mouse handler of the button sets.
 */
#include "HavrelPanelToggleHitboxButton.h"

#include <gtest/gtest.h>

namespace
{
// Builds a synthetic single-click event at (5, 5) on the main mouse source, with `c` as both the
// event and the originating component. The handlers can then be called directly, with no window or
// real mouse.
juce::MouseEvent mouseEventFor (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
             &c, &c, now, { 5.0f, 5.0f }, now, 1, false };
}
} // namespace

TEST (HoverFade, EasesOverOneHundredFiftyMilliseconds)
{
    HoverFade fade;
    fade.start (1.0f, 1000);
    // 75 ms is half of the 150 ms fade, and the eased curve gives exactly 0.5 at its midpoint.
    EXPECT_TRUE (fade.advance (1075));
    EXPECT_FLOAT_EQ (fade.amount, 0.5f); // smoothStep (0.5)
    EXPECT_TRUE (fade.advance (1150));
    EXPECT_FLOAT_EQ (fade.amount, 1.0f);
    EXPECT_FALSE (fade.fading);
    // Once the fade has settled, advance() returns false, so a caller can stop its timer.
    EXPECT_FALSE (fade.advance (1200));

    fade.start (7.0f, 0); // targets are clamped
    EXPECT_FLOAT_EQ (fade.to, 1.0f);
}

TEST (HoverFade, ReversingMidFadeStartsFromThePartialAmountAndTakesTheFullTime)
{
    HavrelPanelToggleHitboxButton button;
    // After 40 ms of a 150 ms fade, the amount is above 0 but below the halfway value.
    button.startHoverFade (1.0f, 5000);
    button.advanceHoverFade (5040);
    const float partial = button.getHoverAmount();
    EXPECT_GT (partial, 0.0f);
    EXPECT_LT (partial, 0.5f);

    // Reversing starts from the partial amount rather than from 1. It still takes the full 150 ms:
    // at 149 ms it has not reached 0, and at 150 ms it has.
    button.startHoverFade (0.0f, 5040);
    EXPECT_FLOAT_EQ (button.getHoverFade().from, partial);
    button.advanceHoverFade (5040 + 149);
    EXPECT_GT (button.getHoverAmount(), 0.0f);
    EXPECT_TRUE (button.getHoverFade().fading);
    button.advanceHoverFade (5040 + 150);
    EXPECT_EQ (button.getHoverAmount(), 0.0f);
    EXPECT_FALSE (button.getHoverFade().fading);
}

TEST (HoverFade, MillisecondCounterWrapIsHandled)
{
    HoverFade fade;
    // The start time is 11 ms before the counter wraps. Advancing to 139 therefore measures 11 +
    // 139 = 150 ms, which ends the fade.
    fade.start (1.0f, 0xffffffffu - 10);
    fade.advance (139); // 150 ms later, across the wrap
    EXPECT_FLOAT_EQ (fade.amount, 1.0f);
}

TEST (HitboxButton, MouseEnterAndDownLightItExitDimsItAndUpLeavesIt)
{
    HavrelPanelToggleHitboxButton button ("HavrelPanelToggleHitbox");
    button.setBounds (0, 0, 128, 64);
    const auto e = mouseEventFor (button);

    button.mouseEnter (e);
    EXPECT_TRUE (button.getHoverFade().fading);
    EXPECT_FLOAT_EQ (button.getHoverFade().to, 1.0f);

    // The fade is forced into a fully lit, settled state, so mouseDown can be checked on its own.
    button.getHoverFade() = { 1.0f, 1.0f, 1.0f, 0, false }; // settled
    button.mouseDown (e);
    EXPECT_FLOAT_EQ (button.getHoverFade().to, 1.0f);
    button.getHoverFade().fading = false;

    // Releasing over a lit button starts no new fade and leaves the amount at 1.
    button.mouseUp (e);
    EXPECT_FALSE (button.getHoverFade().fading);
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 1.0f);

    button.mouseExit (e);
    EXPECT_TRUE (button.getHoverFade().fading);
    EXPECT_FLOAT_EQ (button.getHoverFade().to, 0.0f);
    EXPECT_FLOAT_EQ (button.getHoverFade().from, 1.0f);
}
