/*
 * Checks a level meter driven by a fake millisecond clock. Each tick(now) reads the level and
 * activity sources given to setSources, gates quiet levels while the host is idle, clamps bad
 * values, smooths the displayed level over the elapsed time and repaints only when the change
 * shows. The fixture owns the level and activity those sources return and the clock it advances,
 * and settleAt runs enough capped steps to reach a level. Painting, hiding, clearing the sources
 * and the meter's refusal of clicks and focus are checked too.
 */
#include "SimpleVUMeter.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const juce::Colour trackColour { 0xff2d2d2d };
const juce::Colour overLevelColour { 0xffc01c2c };

struct MeterFixture : ::testing::Test
{
    SimpleVUMeter meter;
    float level = 0.0f;
    bool active = true;
    // Starts above zero because a stamp of 0 means no tick time yet.
    juce::uint32 now = 100'000;

    MeterFixture()
    {
        // 8 by 176 px, the size the paint checks assume.
        meter.setBounds (0, 0, 8, 176);
        meter.setVisible (true);
        meter.setSources ([this] { return level; }, [this] { return active; }, now);
    }

    void stepBy (juce::uint32 ms) { now += ms; meter.tick (now); }

    void settleAt (float newLevel)
    {
        level = newLevel;
        // Forty steps of 250 ms, each counted as at most 0.25 s, leave the display at the level in
        // float terms.
        for (int i = 0; i < 40; ++i)
            stepBy (250);
    }
};
} // namespace

TEST_F (MeterFixture, RisesFastAndFallsSlowly)
{
    level = 1.0f;
    stepBy (100);
    // Rising uses a 50 ms time constant, so 100 ms gives 1 - e^-2.
    EXPECT_NEAR (meter.getDisplayLevel(), 1.0f - std::exp (-2.0f), 1e-5f);

    settleAt (1.0f);
    ASSERT_EQ (meter.getDisplayLevel(), 1.0f);

    level = 0.0f;
    stepBy (100);
    // Falling uses 200 ms, so 100 ms gives e^-0.5.
    EXPECT_NEAR (meter.getDisplayLevel(), std::exp (-0.5f), 1e-5f);
}

TEST_F (MeterFixture, StepLengthIsCappedAndDefaultsWithoutAStamp)
{
    level = 1.0f;
    stepBy (10'000); // a long stall counts as 0.25 s
    // 0.25 s over a 50 ms constant gives 1 - e^-5.
    EXPECT_NEAR (meter.getDisplayLevel(), 1.0f - std::exp (-5.0f), 1e-5f);

    meter.setSources ([this] { return level; }, [this] { return active; }, 0); // no stamp yet
    meter.tick (now + 5000);
    // Without a stamp the step counts as 1/30 s, and the tick still records its time.
    EXPECT_NEAR (meter.getDisplayLevel(), 1.0f - std::exp (-(1.0f / 30.0f) / 0.05f), 1e-5f);
    EXPECT_EQ (meter.getLastTickMs(), now + 5000);
}

TEST_F (MeterFixture, FirstStepAfterSetSourcesUsesTheRealTime)
{
    level = 1.0f;
    meter.setSources ([this] { return level; }, [this] { return active; }, now);
    EXPECT_EQ (meter.getDisplayLevel(), 0.0f) << "setSources starts from 0";
    stepBy (50);
    // 50 ms from the stamp passed to setSources gives 1 - e^-1.
    EXPECT_NEAR (meter.getDisplayLevel(), 1.0f - std::exp (-1.0f), 1e-5f);
}

TEST_F (MeterFixture, GatesAnIdleHostOnTheThirdQuietStep)
{
    level = 0.5f;
    stepBy (33); // active: count reset
    ASSERT_EQ (meter.getQuietTicks(), 0);

    active = false;
    level = 0.0004f;
    struct Step { int quiet; float gated; };
    // While idle and below the floor, the level passes on the first two quiet steps and is zeroed
    // from the third, where the count stops.
    for (auto s : { Step { 1, 0.0004f }, Step { 2, 0.0004f }, Step { 3, 0.0f }, Step { 3, 0.0f } })
    {
        stepBy (33);
        EXPECT_EQ (meter.getQuietTicks(), s.quiet);
        EXPECT_EQ (meter.getGatedLevel(), s.gated);
    }

    level = 0.0006f; // above the floor: passes and resets the count even while idle
    stepBy (33);
    EXPECT_EQ (meter.getQuietTicks(), 0);
    EXPECT_EQ (meter.getGatedLevel(), 0.0006f);

    level = 0.0004f;
    active = true;
    // An active host passes the same quiet level.
    stepBy (33);
    EXPECT_EQ (meter.getGatedLevel(), 0.0004f);
}

TEST_F (MeterFixture, WithoutAnActivitySourceTheLevelPasses)
{
    // With a null activity source, no step counts as quiet.
    meter.setSources ([this] { return level; }, nullptr, now);
    level = 0.0004f;
    for (int i = 0; i < 5; ++i)
    {
        stepBy (33);
        EXPECT_EQ (meter.getGatedLevel(), 0.0004f);
        EXPECT_EQ (meter.getQuietTicks(), 0);
    }
}

TEST_F (MeterFixture, BadLevelsBecomeSilenceOrFullScale)
{
    struct Case { float in, gated; };
    for (auto c : { Case { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                    Case { std::numeric_limits<float>::infinity(), 0.0f },
                    Case { -3.0f, 0.0f }, Case { 7.0f, 1.0f } })
    {
        SCOPED_TRACE (c.in);
        level = c.in;
        stepBy (33);
        EXPECT_EQ (meter.getGatedLevel(), c.gated);
        EXPECT_TRUE (std::isfinite (meter.getDisplayLevel()));
        EXPECT_GE (meter.getDisplayLevel(), 0.0f);
        EXPECT_LE (meter.getDisplayLevel(), 1.0f);
    }

    settleAt (std::numeric_limits<float>::quiet_NaN());
    const auto image = uitest::render (meter);
    EXPECT_EQ (image.getPixelAt (4, 170), trackColour) << "NaN shows an empty bar";
}

TEST_F (MeterFixture, RepaintsOnlyOnVisibleChange)
{
    level = 0.5f;
    stepBy (100);
    // A level of 0.5 after 100 ms shows about 0.432.
    const auto painted = meter.getLastPaintedLevel();
    EXPECT_EQ (painted, meter.getDisplayLevel());

    stepBy (1); // moves by about 0.0013: below the threshold
    EXPECT_NE (meter.getDisplayLevel(), painted);
    EXPECT_EQ (meter.getLastPaintedLevel(), painted);

    stepBy (10); // now at least 0.002 away
    EXPECT_EQ (meter.getLastPaintedLevel(), meter.getDisplayLevel());

    // Crossing the silence floor always repaints, however small the step.
    settleAt (0.0f);
    ASSERT_LE (meter.getLastPaintedLevel(), SimpleVUMeter::silenceLevel);
    // Starting from about zero, a 100 ms rise of 1 - e^-2 puts the display near 0.0007. That is
    // just over the floor, and far less than a 0.002 change.
    level = 0.0007f / (1.0f - std::exp (-2.0f));
    stepBy (100);
    ASSERT_GT (meter.getDisplayLevel(), SimpleVUMeter::silenceLevel);
    EXPECT_EQ (meter.getLastPaintedLevel(), meter.getDisplayLevel());
}

TEST_F (MeterFixture, HiddenMeterOnlyKeepsItsStampCurrent)
{
    level = 1.0f;
    meter.setVisible (false);
    stepBy (5000);
    // While hidden, the level is not followed, but the stamp still moves to now.
    EXPECT_EQ (meter.getDisplayLevel(), 0.0f);
    EXPECT_EQ (meter.getLastTickMs(), now);

    meter.setVisible (true);
    stepBy (100); // uses 100 ms, not the hidden time
    EXPECT_NEAR (meter.getDisplayLevel(), 1.0f - std::exp (-2.0f), 1e-5f);
}

TEST_F (MeterFixture, ClearedMeterDoesNothingUntilNewSources)
{
    settleAt (0.8f);
    meter.clearSources();
    EXPECT_EQ (meter.getDisplayLevel(), 0.0f);
    // clearSources zeroes both the display and the stamp, and later ticks leave them alone.
    EXPECT_EQ (meter.getLastTickMs(), 0u);
    stepBy (100);
    EXPECT_EQ (meter.getDisplayLevel(), 0.0f);
    EXPECT_EQ (meter.getLastTickMs(), 0u);
}

TEST_F (MeterFixture, PaintsWhiteBarWithARedZoneInTheTop16Px)
{
    auto image = uitest::render (meter);
    EXPECT_EQ (image.getPixelAt (4, 170), trackColour) << "no sources: only the track";

    // A level of 156/176 fills 156 of 176 px, so the bar top is at 20 and y 17 shows the track.
    settleAt ((176.0f - 20.0f) / 176.0f); // bar top 20 px from the top
    image = uitest::render (meter);
    EXPECT_EQ (image.getPixelAt (4, 22), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (4, 170), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (4, 17), trackColour);
    EXPECT_EQ (image.getPixelAt (4, 8), trackColour);

    // A bar 166 px tall reaches y 10. Its pixels above y 16 are in the red zone, and those from 16
    // down are white.
    settleAt ((176.0f - 10.0f) / 176.0f); // bar top 10 px from the top
    image = uitest::render (meter);
    EXPECT_EQ (image.getPixelAt (4, 13), overLevelColour);
    EXPECT_EQ (image.getPixelAt (4, 15), overLevelColour);
    EXPECT_EQ (image.getPixelAt (4, 16), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (4, 7), trackColour);

    settleAt (0.0005f); // at the floor: only the track
    image = uitest::render (meter);
    EXPECT_EQ (image.getPixelAt (4, 175), image.getPixelAt (4, 100));
    EXPECT_EQ (image.getPixelAt (4, 100), trackColour);
}

TEST_F (MeterFixture, TakesNoClicksOrFocus)
{
    // With no hit, focus or click interception, clicks go to whatever lies under the meter.
    EXPECT_FALSE (meter.hitTest (4, 100));
    EXPECT_FALSE (meter.getWantsKeyboardFocus());
    bool self = true, children = true;
    meter.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}
