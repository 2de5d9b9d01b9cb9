/*
 * Checks the processor's parameter layout, covering IDs, names, groups, ranges, defaults and
 * steps. It also checks the ParameterReading helpers that turn raw atomic values into usable
 * numbers on the audio thread. The last test stores raw values directly on a prepared processor
 * and compares the rendered audio sample for sample. This shows that non-finite values sound like
 * the parameter's default and out-of-range values like its nearest limit, with cutoffs capped at
 * 0.49 of the sample rate.
 */
#include <gtest/gtest.h>

#include "ParameterReading.h"
#include "ChainTestSupport.h"
#include "QuarvelAudioProcessor.h"

using namespace ParameterReading;

namespace
{
struct ProcessorFixture : ::testing::Test
{
    QuarvelAudioProcessor processor;

    // Looks a parameter up by ID; an unknown ID is reported with its name.
    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.parameterState.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }
};
} // namespace

TEST_F (ProcessorFixture, LayoutHasFourteenParametersInHostOrderWithGroups)
{
    struct Expected { const char* id; const char* name; const char* group; float min, max, def; };
    // Array order is the host order checked index by index below.
    const Expected expected[] = {
        { "bypassOn", "Bypass", "General", 0, 1, 0 },
        { "inputGain", "Input", "General", -30, 30, 0 },
        { "outputGain", "Output", "General", -30, 30, 0 },
        { "snapPedalSensitivity", "Sensitivity", "Pedal", 0, 10, 5 },
        { "snapPedalSnap", "Snap", "Pedal", 0, 100, 50 },
        { "snapPedalOutput", "Output", "Pedal", -16, 16, 0 },
        { "limiterButton", "Limiter Mode", "Advanced", 0, 2, 0 },
        { "channelMode", "Channel Mode (ignored in mono)", "Advanced", 0, 1, 0 },
        { "hpfHz", "HPF", "Advanced", 10, 20000, 10 },
        { "lpfHz", "LPF", "Advanced", 10, 20000, 20000 },
        { "filterButton", "Filters Placement", "Advanced", 0, 1, 0 },
        { "wetPolarity", "Phase Flip", "Advanced", 0, 1, 0 },
        { "msDelayForPhase", "Delay (ms)", "Advanced", 0, 6, 0 },
        { "globalMix", "Global Mix", "Advanced", 0, 100, 100 },
    };

    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 14);
    const auto& tree = processor.getParameterTree();

    for (int i = 0; i < 14; ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getVersionHint(), 0);
        EXPECT_TRUE (p->getLabel().isEmpty());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        const auto groups = tree.getGroupsForParameter (p);
        ASSERT_EQ (groups.size(), 1);
        EXPECT_EQ (groups[0]->getName(), e.group);
        EXPECT_EQ (groups[0]->getSeparator(), "/");
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.min);
        EXPECT_FLOAT_EQ (range.end, e.max);
        // The default is stored as 0..1 and mapped back through the range for comparison.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (p->getDefaultValue()), e.def);
    }
}

TEST_F (ProcessorFixture, SteppedParametersUseHundredthsAndCutoffsCentreOnOneKilohertz)
{
    for (auto id : { "inputGain", "outputGain", "snapPedalSensitivity", "snapPedalSnap", "snapPedalOutput",
                     "msDelayForPhase", "globalMix" })
    {
        SCOPED_TRACE (id);
        const auto& range = param (id).getNormalisableRange();
        EXPECT_FLOAT_EQ (range.interval, 0.01f);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
    }

    // A host automating the delay walks it in 0.01 ms steps.
    auto& delay = param ("msDelayForPhase");
    // A step of 0.01 snaps 2.345 ms to 2.35 ms.
    EXPECT_FLOAT_EQ (delay.convertFrom0to1 (delay.convertTo0to1 (2.345f)), 2.35f);

    for (auto id : { "hpfHz", "lpfHz" })
    {
        SCOPED_TRACE (id);
        const auto& range = param (id).getNormalisableRange();
        EXPECT_FLOAT_EQ (range.interval, 0.0f);
        // 10 + 19990 × 0.5^(1/0.2306429) is about 1000, so a skew of 0.2306429 puts the knob's
        // midpoint at 1 kHz.
        EXPECT_NEAR (range.skew, 0.2306429f, 1e-6f);
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), 1000.0f, 0.01f);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), 10.0f);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (1.0f), 20000.0f);
    }

    EXPECT_EQ (param ("limiterButton").getCurrentValueAsText(), "Off");
    // Two-choice lists in index order, so 0 and 1 pick the first and second entries.
    EXPECT_EQ (param ("channelMode").getAllValueStrings(), juce::StringArray ({ "Stereo", "Dual Mono" }));
    EXPECT_EQ (param ("filterButton").getAllValueStrings(), juce::StringArray ({ "Pre Pedal", "Post Pedal" }));
}

TEST (ParameterReading, ContinuousValuesFallBackToDefaultThenClamp)
{
    struct Case { float raw; float expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Arguments are pointer, default, minimum and maximum: non-finite values take the default of
    // 0, then -31 clamps to -30 and 1e30 to 30.
    for (auto c : { Case { 12.5f, 12.5f }, Case { nan, 0.0f }, Case { inf, 0.0f }, Case { -inf, 0.0f },
                    Case { -31.0f, -30.0f }, Case { 1e30f, 30.0f } })
    {
        SCOPED_TRACE (c.raw);
        std::atomic<float> v { c.raw };
        EXPECT_FLOAT_EQ (readClampedFloat (&v, 0.0f, -30.0f, 30.0f), c.expected);
    }
    // A null pointer yields the default.
    EXPECT_FLOAT_EQ (readClampedFloat (nullptr, 5.0f, 0.0f, 10.0f), 5.0f);

    // Cutoffs are limited to 0.49 fs, not to their range's end.
    std::atomic<float> hpf { 20000.0f }, lpf { 10.0f };
    // 0.49 × 32000 = 15680 Hz caps the high-pass; 0.49 × 8000 = 3920 Hz leaves 10 Hz untouched.
    EXPECT_FLOAT_EQ (readClampedFloat (&hpf, 10.0f, 10.0f, 0.49f * 32000.0f), 15680.0f);
    EXPECT_FLOAT_EQ (readClampedFloat (&lpf, 20000.0f, 10.0f, 0.49f * 8000.0f), 10.0f);
}

TEST (ParameterReading, ChoicesRoundToNearestIndexWithinList)
{
    struct Case { float raw; int expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With a highest index of 2, values round to the nearest index with halves going up, then
    // clamp to 0..2; NaN gives 0.
    for (auto c : { Case { 0.49f, 0 }, Case { 0.5f, 1 }, Case { 1.5f, 2 }, Case { 2.6f, 2 }, Case { -0.7f, 0 },
                    Case { nan, 0 }, Case { 1e30f, 2 }, Case { -1e30f, 0 } })
    {
        SCOPED_TRACE (c.raw);
        std::atomic<float> v { c.raw };
        EXPECT_EQ (readChoiceIndex (&v, 2), c.expected);
    }
    EXPECT_EQ (readChoiceIndex (nullptr, 2), 0);
}

TEST (ParameterReading, SwitchesAreOnAboveHalf)
{
    // Exactly 0.5 is off, and NaN is off.
    EXPECT_FALSE (isSwitchOn (0.5f));
    EXPECT_TRUE (isSwitchOn (0.51f));
    EXPECT_FALSE (isSwitchOn (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ (finiteOrZero (std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ (finiteOrZero (-0.25f), -0.25f);
}

//==============================================================================
TEST (ParameterReadingInTheChain, NonFiniteAndOutOfRangeRawValuesSoundLikeTheirDefaultsAndLimits)
{
    // Automation can hand the audio thread any float: each parameter must then sound exactly like
    // its own default (non-finite) or the end of its range (beyond it), cutoffs limited to 0.49 fs.
    constexpr double rate = 48000.0;
    // 23520 Hz at 48 kHz.
    constexpr float nyquistLimit = 0.49f * (float) rate;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    struct Case { RawParam param; float raw, soundsLike; };
    const Case cases[] = {
        { rawInputGain, nan, 0.0f },          { rawInputGain, 1e9f, 30.0f },         { rawInputGain, -inf, 0.0f },
        { rawOutputGain, inf, 0.0f },         { rawOutputGain, -1e9f, -30.0f },
        { rawSensitivity, nan, 5.0f },        { rawSensitivity, 99.0f, 10.0f },      { rawSensitivity, -3.0f, 0.0f },
        { rawSnap, nan, 50.0f },              { rawSnap, 1e9f, 100.0f },             { rawSnap, -1.0f, 0.0f },
        { rawPedalOutput, nan, 0.0f },        { rawPedalOutput, 40.0f, 16.0f },      { rawPedalOutput, -40.0f, -16.0f },
        { rawHpfHz, nan, 10.0f },             { rawHpfHz, 1e9f, nyquistLimit },      { rawHpfHz, 1.0f, 10.0f },
        { rawLpfHz, nan, 20000.0f },          { rawLpfHz, 1e9f, nyquistLimit },      { rawLpfHz, -5.0f, 10.0f },
        { rawMsDelay, nan, 0.0f },            { rawMsDelay, 50.0f, 6.0f },
        { rawGlobalMix, nan, 100.0f },        { rawGlobalMix, 500.0f, 100.0f },      { rawGlobalMix, -5.0f, 0.0f },
        { rawLimiterButton, nan, 0.0f },      { rawLimiterButton, 1e9f, 2.0f },      { rawLimiterButton, 1.4f, 1.0f },
        { rawChannelMode, nan, 0.0f },        { rawChannelMode, 7.0f, 1.0f },
        { rawFilterButton, nan, 0.0f },       { rawFilterButton, 3.0f, 1.0f },
        { rawBypassOn, nan, 0.0f },           { rawWetPolarity, nan, 0.0f },         { rawWetPolarity, 0.6f, 1.0f },
    };

    const auto input = ChainTest::signal (2, 512 * 6, 0.5f);
    // Each render uses a new processor, so no state carries between cases; the raw value is stored
    // after prepare so it overrides the parameter, and six 512-sample blocks are processed.
    const auto render = [&input] (RawParam param, float raw) {
        QuarvelAudioProcessor p;
        ChainTest::set (p, ParamIDs::hpfHz, 200.0f); // the low-pass and high-pass both off their rests
        ChainTest::set (p, ParamIDs::lpfHz, 5000.0f);
        ChainTest::set (p, ParamIDs::outputGain, 12.0f); // loud enough for the limiter to act
        ChainTest::prepare (p, rate, 512);
        // RawParam values index rawParameterValues directly.
        p.rawParameterValues[(size_t) param]->store (raw);
        auto output = input;
        ChainTest::process (p, output, 512);
        return output;
    };

    // Exact sample equality on both channels.
    const auto same = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return false;
        return true;
    };

    // A setting each parameter is heard at differently, so that sounding alike means something.
    const auto contrast = [] (RawParam param, float value) {
        // Switches and choices are flipped, cutoffs move to 1 kHz, and other values are halved
        // above 2 or raised by 3, e.g. globalMix 100 goes to 50 and inputGain 0 to 3.
        switch (param)
        {
            case rawLimiterButton: case rawChannelMode: case rawFilterButton: case rawBypassOn: case rawWetPolarity:
                return value > 0.5f ? 0.0f : 1.0f;
            case rawHpfHz: case rawLpfHz: return 1000.0f;
            default: return value > 2.0f ? value * 0.5f : value + 3.0f;
        }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "raw parameter " << (int) c.param << " = " << c.raw);
        // The expected output is rendered with the value the raw input should sound like.
        const auto expected = render (c.param, c.soundsLike);
        EXPECT_TRUE (same (render (c.param, c.raw), expected));
        // The contrast render must differ, or the case above would prove nothing.
        EXPECT_FALSE (same (render (c.param, contrast (c.param, c.soundsLike)), expected));
    }
}
