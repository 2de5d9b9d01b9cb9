/*
 * Tests two small overlay components that are driven by explicit millisecond times.
 * EphemeralOverlay fades its alpha in to a peak and back out, once per repeat, then hides. Its
 * public fields (mode, phase, fade lengths, start time and from-alpha) can be set directly so that
 * it holds at the peak or fades out and hides. SmallKnobTextOverlay shows a linked slider's value
 * as text: it updates the text while showing, holds it after release, then fades. Both overlays
 * must ignore mouse clicks.
 */
#include "EphemeralOverlay.h"
#include "SmallKnobTextOverlay.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// One step of an 8-bit alpha, used as the tolerance for alphas read back through getAlpha.
constexpr float alphaStep = 1.0f / 255.0f;
} // namespace

TEST (EphemeralOverlay, StartsHiddenTransparentAndClickThrough)
{
    EphemeralOverlay overlay;
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getAlpha(), 0.0f);
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // With nothing triggered, ticking must leave it hidden.
    overlay.tick (1000); // idle: nothing happens
    EXPECT_FALSE (overlay.isVisible());
}

TEST (EphemeralOverlay, TriggerSanitisesItsArguments)
{
    EphemeralOverlay overlay;
    // The flash test's timings fit trigger taking fade-in ms, fade-out ms, peak, repeats and the
    // current time. Zero fade lengths are raised to 1 ms, a peak of 2 clamps to 1, and zero
    // repeats become 1.
    overlay.trigger (0, 0, 2.0f, 0, 100);
    EXPECT_EQ (overlay.fadeInMs, 1);
    EXPECT_EQ (overlay.fadeOutMs, 1);
    EXPECT_EQ (overlay.peakAlpha, 1.0f);
    EXPECT_EQ (overlay.repeatsLeft, 1);
    EXPECT_TRUE (overlay.isVisible());

    overlay.trigger (10, 10, -1.0f, 3, 100);
    EXPECT_EQ (overlay.peakAlpha, 0.0f);
}

TEST (EphemeralOverlay, FlashRunsEachRepeatThenHides)
{
    EphemeralOverlay overlay;
    const juce::uint32 t0 = 10'000;
    // Fade in takes 60 ms, fade out 260 ms, the peak is 0.4 and there are two repeats. Each flash
    // lasts 320 ms, so the first ends at 320 and the second peaks at 380 and ends at 640. Phase 0
    // is fading in and phase 1 fading out; repeatsLeft drops as each flash ends.
    overlay.trigger (60, 260, 0.4f, 2, t0);

    struct Step { juce::uint32 at; float alpha; int phase; int repeats; bool visible; };
    const Step steps[] = {
        { t0 + 30,  0.2f, 0, 2, true },  // half way in
        { t0 + 60,  0.4f, 1, 2, true },  // peak: fading out starts here
        { t0 + 190, 0.2f, 1, 2, true },  // half way out
        { t0 + 320, 0.0f, 0, 1, true },  // first flash done, second begins
        { t0 + 350, 0.2f, 0, 1, true },
        { t0 + 380, 0.4f, 1, 1, true },
        { t0 + 640, 0.0f, 1, 0, false }, // all done: hidden
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.at - t0);
        overlay.tick (s.at);
        EXPECT_NEAR (overlay.getAlpha(), s.alpha, alphaStep);
        EXPECT_EQ (overlay.phase, s.phase);
        EXPECT_EQ (overlay.repeatsLeft, s.repeats);
        EXPECT_EQ (overlay.isVisible(), s.visible);
    }

    // Ticks after the end must leave it hidden at zero alpha.
    overlay.tick (t0 + 1000);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getAlpha(), 0.0f);
}

TEST (EphemeralOverlay, HoldStaysAtPeakAndHideAfterFadeEndsHidden)
{
    EphemeralOverlay dimmer;
    // t0 + 100 wraps past 2³², so elapsed time must come from the unsigned difference of the
    // counter.
    const juce::uint32 t0 = 0xfffffff0; // across the counter's wrap
    // Sets up a hold by hand: the alpha fades from 0 to 0.72 over 200 ms, reaching 0.36 half way,
    // then stays at the peak in phase 0 however long the ticks continue.
    dimmer.mode = EphemeralOverlay::hold;
    dimmer.fadeInMs = 200;
    dimmer.fadeOutMs = 1;
    dimmer.peakAlpha = 0.72f;
    dimmer.repeatsLeft = 1;
    dimmer.phase = 0;
    dimmer.startMs = t0;
    dimmer.fromAlpha = 0.0f;
    dimmer.setAlpha (0.0f);
    dimmer.setVisible (true);

    dimmer.tick (t0 + 100);
    EXPECT_NEAR (dimmer.getAlpha(), 0.36f, alphaStep);

    for (juce::uint32 later : { 200u, 250u, 5000u })
    {
        dimmer.tick (t0 + later);
        EXPECT_NEAR (dimmer.getAlpha(), 0.72f, alphaStep);
        EXPECT_TRUE (dimmer.isVisible());
        EXPECT_EQ (dimmer.phase, 0);
    }

    // Remove it: fade out from the current alpha, then hide.
    const juce::uint32 t1 = t0 + 6000;
    // The same fields drive the removal: phase 1 fades from the current 0.72 down to 0 over 200
    // ms, reaching 0.36 half way, and the overlay is hidden at the end.
    dimmer.mode = EphemeralOverlay::hideAfterFade;
    dimmer.fadeInMs = 1;
    dimmer.fadeOutMs = 200;
    dimmer.peakAlpha = 0.0f;
    dimmer.phase = 1;
    dimmer.startMs = t1;
    dimmer.fromAlpha = dimmer.getAlpha();

    dimmer.tick (t1 + 100);
    EXPECT_NEAR (dimmer.getAlpha(), 0.36f, alphaStep);
    EXPECT_TRUE (dimmer.isVisible());

    dimmer.tick (t1 + 200);
    EXPECT_EQ (dimmer.getAlpha(), 0.0f);
    EXPECT_FALSE (dimmer.isVisible());
}

TEST (EphemeralOverlay, HiddenButStillVisibleAlphaKeepsAnimating)
{
    EphemeralOverlay overlay;
    // It fades in over 50 ms to a peak of 1 and out over 100 ms. After being hidden at the peak,
    // at 100 ms it must sit half way out at 0.5, and at 150 ms it must be finished.
    overlay.trigger (50, 100, 1.0f, 1, 0);
    overlay.tick (50);
    overlay.setVisible (false); // someone hid it mid-flash
    overlay.tick (100);
    EXPECT_NEAR (overlay.getAlpha(), 0.5f, alphaStep);
    overlay.tick (150);
    EXPECT_EQ (overlay.getAlpha(), 0.0f);
    EXPECT_FALSE (overlay.isVisible());
}

TEST (EphemeralOverlay, PaintsItsColourInsideRoundedCorners)
{
    EphemeralOverlay overlay;
    overlay.setBounds (0, 0, 40, 30);
    overlay.colour = juce::Colours::black;
    overlay.setAlpha (1.0f);
    overlay.setVisible (true);

    // The default corner radius leaves pixel (0, 0) showing the white background; with a radius of
    // 0 the colour reaches the corner.
    auto image = uitest::render (overlay, juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (20, 15), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white);

    overlay.cornerRadius = 0.0f;
    image = uitest::render (overlay, juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::black);
}

//==============================================================================
namespace
{
struct CaptionFixture : ::testing::Test
{
    juce::Slider knob;
    SmallKnobTextOverlay caption;

    CaptionFixture()
    {
        knob.setRange (0.0, 20000.0);
        caption.slider = &knob;
        caption.caption = "hpf";
    }
};
} // namespace

TEST_F (CaptionFixture, ValueTextRoundsHalvesToEvenWithItsUnit)
{
    struct Case { double value; int unitMode; const char* text; };
    // unitMode 0 gives "hz", 1 gives "%", and 5 also gives "hz". Halves round to even: 45.5 gives
    // 46 and 44.5 gives 44; 99.6 gives 100.
    for (auto c : { Case { 1000.0, 0, "1000hz" }, Case { 45.5, 1, "46%" }, Case { 44.5, 1, "44%" },
                    Case { 10.4, 0, "10hz" }, Case { 99.6, 1, "100%" }, Case { 7.0, 5, "7hz" } })
    {
        SCOPED_TRACE (c.text);
        knob.setValue (c.value, juce::dontSendNotification);
        caption.unitMode = c.unitMode;
        EXPECT_EQ (caption.getValueText(), juce::String (c.text));
    }

    // With no linked slider the text must be empty.
    caption.slider = nullptr;
    EXPECT_TRUE (caption.getValueText().isEmpty());
}

TEST_F (CaptionFixture, HoldsTheValueFor1500MsThenFadesIn150Ms)
{
    knob.setValue (1000.0);
    caption.showValue();
    EXPECT_EQ (caption.state, SmallKnobTextOverlay::showing);
    EXPECT_EQ (caption.valueAlpha, 1.0f);

    knob.setValue (1200.0);
    caption.updateValue();
    EXPECT_EQ (caption.valueText, "1200hz");

    // released + 1500 wraps past 2³², so elapsed time must use the unsigned difference.
    const juce::uint32 released = 0xffffff00; // across the counter's wrap
    caption.releaseValue (released);
    EXPECT_EQ (caption.state, SmallKnobTextOverlay::held);

    // The text is held at full alpha until 1500 ms have passed. At exactly 1500 it starts fading
    // from 1; 75 ms into the 150 ms fade it is at 0.5, and at 150 ms it becomes idle at 0.
    caption.tick (released + 1499);
    EXPECT_EQ (caption.state, SmallKnobTextOverlay::held);
    EXPECT_EQ (caption.valueAlpha, 1.0f);

    caption.tick (released + 1500);
    EXPECT_EQ (caption.state, SmallKnobTextOverlay::fading);
    EXPECT_EQ (caption.valueAlpha, 1.0f);

    caption.tick (released + 1575);
    EXPECT_NEAR (caption.valueAlpha, 0.5f, 1e-5f);

    caption.tick (released + 1650);
    EXPECT_EQ (caption.state, SmallKnobTextOverlay::idle);
    EXPECT_EQ (caption.valueAlpha, 0.0f);
}

TEST_F (CaptionFixture, UpdatesOnlyWhileShowingAndRestartsOnANewDrag)
{
    knob.setValue (500.0);
    // Neither call does anything while idle: no text is set and the state stays idle.
    caption.updateValue();
    caption.releaseValue (10);
    EXPECT_EQ (caption.state, SmallKnobTextOverlay::idle);
    EXPECT_TRUE (caption.valueText.isEmpty());

    caption.showValue();
    caption.releaseValue (100);
    knob.setValue (900.0);
    caption.updateValue(); // host automation while held: text stays
    EXPECT_EQ (caption.valueText, "500hz");

    // 1600 ms after the release at 100, inside the 1500–1650 ms fade window.
    caption.tick (1700); // fading
    ASSERT_EQ (caption.state, SmallKnobTextOverlay::fading);
    // A new showValue restarts showing at full alpha and reads the slider afresh, giving "900hz".
    caption.showValue();
    EXPECT_EQ (caption.state, SmallKnobTextOverlay::showing);
    EXPECT_EQ (caption.valueAlpha, 1.0f);
    EXPECT_EQ (caption.valueText, "900hz");
}

TEST_F (CaptionFixture, IgnoresTheMouse)
{
    bool self = true, children = true;
    caption.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}
