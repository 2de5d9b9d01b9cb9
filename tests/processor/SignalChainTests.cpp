/*
 * Tests the processor's signal chain: prepare's handling of odd rates and block sizes, ramp
 * lengths, settling on current parameters, and many edge cases of bypass, mix, non-finite input,
 * channel counts, linking, limiter modes, delay, placement and compression. The central tests run
 * the processor and ReferenceChain side by side through scripted parameter changes, sample for
 * sample, checking after every block that the chain's states are finite. applySettings writes
 * Params into the processor's parameters and reads back the stepped values, so both sides see
 * identical numbers. withEachForm repeats a test with the widest vector forms and with the
 * baseline ones, restoring the wide forms at the end.
 */
#include <gtest/gtest.h>

#include "ChainTestSupport.h"
#include "SignalChainReference.h"

using ChainTest::prepare;
using ChainTest::set;

namespace
{
/** Steps a copy of a smoother to a new target and counts the steps of its ramp. */
int rampLength (const QuarvelAudioProcessor::Smoother& smoother)
{
    // Works on a copy so the processor's own smoother is not moved.
    auto s = smoother;
    // Moving the target by 0.5 always starts a ramp; its step count is the ramp length set at
    // prepare.
    s.setTargetValue (s.getTargetValue() + 0.5f);
    int steps = 0;
    // The cap ends the loop if a smoother never settles.
    while (s.isSmoothing() && steps < 100000)
    {
        s.getNextValue();
        ++steps;
    }
    return steps;
}

bool anySmoothing (QuarvelAudioProcessor& p)
{
    for (auto* s : { &p.inputGainSmoother, &p.outputGainSmoother, &p.pedalOutputSmoother, &p.snapSmoother, &p.mixSmoother,
                     &p.activeSmoother, &p.polaritySmoother, &p.placementSmoother, &p.hpfSmoother, &p.lpfSmoother,
                     &p.delaySmoother })
        if (s->isSmoothing())
            return true;
    return false;
}

// Each test gets a fresh processor and an empty MIDI buffer.
struct SignalChain : ::testing::Test
{
    QuarvelAudioProcessor processor;
    juce::MidiBuffer midi;
};
} // namespace

//==============================================================================
TEST_F (SignalChain, PrepareValidatesRateAndBlockSize)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case { double rate; int block; int expectedBlock, expectedMaxDelay; float expectedLowPassHz; };
    // Valid rates give ceil(rate x 0.006) as the delay length (265 at 44.1 kHz, 48 at 8 kHz, 576
    // at 96 kHz, and 8400 capped to 8192 at 1.4 MHz). Rates under 8 kHz, NaN, infinite or negative
    // fall back to the 44.1 kHz values, and a block size of zero or less becomes 64.
    for (auto c : { Case { 44100.0, 512, 512, 265, 20000.0f }, Case { 8000.0, 256, 256, 48, 3920.0f },
                    Case { 7999.0, 256, 256, 265, 20000.0f }, Case { nan, 128, 128, 265, 20000.0f },
                    Case { inf, 128, 128, 265, 20000.0f }, Case { -48000.0, 128, 128, 265, 20000.0f },
                    Case { 44100.0, 0, 64, 265, 20000.0f }, Case { 44100.0, -1, 64, 265, 20000.0f },
                    Case { 96000.0, 32, 32, 576, 20000.0f }, Case { 1400000.0, 32, 32, 8192, 20000.0f } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " / " + juce::String (c.block));
        processor.prepareToPlay (c.rate, c.block);
        EXPECT_EQ (processor.preparedBlockSize, c.expectedBlock);
        EXPECT_EQ (processor.maxDelaySamples, c.expectedMaxDelay);
        EXPECT_EQ (processor.phaseDelayLine.getMaximumDelayInSamples(), c.expectedMaxDelay + 8);

        // The expected coefficients use 44.1 kHz where the case falls back to it, else the rate
        // given; the 20 kHz low-pass drops to 0.49 x 8 kHz = 3920 Hz only at 8 kHz.
        const auto rate = c.expectedMaxDelay == 265 ? 44100.0 : (std::isfinite (c.rate) ? c.rate : 44100.0);
        const auto expected = juce::dsp::IIR::Coefficients<float>::makeLowPass (rate, c.expectedLowPassHz, 0.7f);
        const auto* got = processor.pedalLowPass.getCoefficients()->getRawCoefficients();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (got[i], expected->getRawCoefficients()[i]) << i;
        // Every prepare leaves all smoothers settled, even after a preceding prepare at another
        // rate.
        EXPECT_FALSE (anySmoothing (processor));
    }
}

TEST_F (SignalChain, RampLengthsFollowTheirConstantsPrecision)
{
    struct Case { double rate; int gain, polarity, filter, delay; };
    // float constants lie slightly off their decimal values: 0.02f x 44100 is just under 882 and
    // floors to 881, while 0.02 in double gives 882; 0.05f gives 2205 and 0.023f gives 1014.3,
    // floored to 1014. At 48 kHz the same rule gives 959, 960, 2400 and 1104.
    for (auto c : { Case { 44100.0, 881, 2205, 882, 1014 }, Case { 48000.0, 959, 2400, 960, 1104 } })
    {
        SCOPED_TRACE (c.rate);
        prepare (processor, c.rate, 512);
        for (auto* s : { &processor.inputGainSmoother, &processor.outputGainSmoother, &processor.pedalOutputSmoother,
                         &processor.snapSmoother, &processor.mixSmoother, &processor.activeSmoother })
            EXPECT_EQ (rampLength (*s), c.gain);
        EXPECT_EQ (rampLength (processor.polaritySmoother), c.polarity);
        for (auto* s : { &processor.placementSmoother, &processor.hpfSmoother, &processor.lpfSmoother })
            EXPECT_EQ (rampLength (*s), c.filter);
        EXPECT_EQ (rampLength (processor.delaySmoother), c.delay);
    }
}

TEST_F (SignalChain, PrepareSettlesEverythingOnTheCurrentParameters)
{
    // limiterMode stays -1 until the first prepare.
    EXPECT_EQ (processor.limiterMode, -1);
    set (processor, ParamIDs::inputGain, 6.0f);
    set (processor, ParamIDs::outputGain, -12.0f);
    set (processor, ParamIDs::snapPedalOutput, 3.0f);
    set (processor, ParamIDs::snapPedalSnap, 80.0f);
    set (processor, ParamIDs::globalMix, 40.0f);
    set (processor, ParamIDs::bypassOn, 1.0f);
    set (processor, ParamIDs::wetPolarity, 1.0f);
    set (processor, ParamIDs::filterButton, 1.0f);
    set (processor, ParamIDs::hpfHz, 20000.0f);
    set (processor, ParamIDs::limiterButton, 2.0f);
    set (processor, ParamIDs::channelMode, 1.0f);
    set (processor, ParamIDs::msDelayForPhase, 6.0f);
    // Non-unity gain states show that prepare puts them back at 1.
    processor.compressorGain = { 0.1f, 0.2f, 0.3f };
    processor.limiterGain = { 0.4f, 0.5f, 0.6f };

    prepare (processor, 32000.0, 256);
    EXPECT_FLOAT_EQ (processor.inputGainSmoother.getCurrentValue(), juce::Decibels::decibelsToGain (6.0f));
    EXPECT_FLOAT_EQ (processor.outputGainSmoother.getCurrentValue(), juce::Decibels::decibelsToGain (-12.0f));
    EXPECT_FLOAT_EQ (processor.pedalOutputSmoother.getCurrentValue(), juce::Decibels::decibelsToGain (3.0f));
    EXPECT_FLOAT_EQ (processor.snapSmoother.getCurrentValue(), 80.0f);
    EXPECT_FLOAT_EQ (processor.mixSmoother.getCurrentValue(), 0.4f);
    EXPECT_EQ (processor.activeSmoother.getCurrentValue(), 0.0f);
    EXPECT_EQ (processor.polaritySmoother.getCurrentValue(), -1.0f);
    EXPECT_EQ (processor.placementSmoother.getCurrentValue(), 1.0f);
    EXPECT_EQ (processor.hpfSmoother.getCurrentValue(), 15680.0f); // 0.49 x 32 kHz
    EXPECT_EQ (processor.preHpf.getCutoffFrequency(), 15680.0f);
    EXPECT_EQ (processor.lpfSmoother.getCurrentValue(), 15680.0f);
    EXPECT_EQ (processor.limiterMode, 2);
    EXPECT_EQ (processor.limiterReleaseCoef, SnapPedal::limiterReleaseCoefficient (2, 32000.0f));
    EXPECT_EQ (processor.dualMonoActive, 1);
    // 6 ms at 32 kHz is 192 samples.
    EXPECT_FLOAT_EQ (processor.delaySmoother.getCurrentValue(), 192.0f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (processor.compressorGain[(size_t) i], 1.0f);
        EXPECT_EQ (processor.limiterGain[(size_t) i], 1.0f);
    }
    EXPECT_FALSE (anySmoothing (processor));

    // A prepare at a higher rate clamps the stored parameter again, so the 20 kHz setting comes
    // back instead of the 15680 Hz left from 32 kHz.
    prepare (processor, 44100.0, 256);
    EXPECT_EQ (processor.hpfSmoother.getCurrentValue(), 20000.0f);
}

//==============================================================================
// The chain against a plain frame-by-frame transcription built from JUCE's processors.

namespace
{
/** Whether every state of the chain is finite: both lanes of every filter, every gain. */
bool chainStatesFinite (const QuarvelAudioProcessor& p)
{
    for (auto* f : { &p.preHpf, &p.preLpf, &p.postHpf, &p.postLpf })
        if (! f->stateFinite (true))
            return false;
    for (auto* f : { &p.preCompressorHighPass, &p.postCompressorHighPass, &p.pedalLowPass })
        if (! f->stateFinite (true))
            return false;
    // Covers the left, right and linked entries of both gain arrays.
    for (auto* gains : { &p.compressorGain, &p.limiterGain })
        for (auto g : *gains)
            if (! std::isfinite (g))
                return false;
    return true;
}

/** Runs some blocks of the input through the processor and the reference alike, from position on
    (which moves past them); the outputs must agree within tolerance, sample for sample, and the
    chain's states must be finite after every block. The chain's output goes to output if given. */
void runSideBySide (QuarvelAudioProcessor& processor, ReferenceChain& reference, const ReferenceChain::Params& p,
                    const juce::AudioBuffer<float>& input, int& position, int block, int blocks, float tolerance,
                    juce::AudioBuffer<float>* output = nullptr)
{
    juce::MidiBuffer midi;
    const auto channels = input.getNumChannels();
    // The input must hold at least position + blocks x block frames; position advances only after
    // the block has been copied into output.
    for (int b = 0; b < blocks; ++b, position += block)
    {
        juce::AudioBuffer<float> ours (channels, block), theirs (channels, block);
        for (int ch = 0; ch < channels; ++ch)
        {
            ours.copyFrom (ch, 0, input, ch, position, block);
            theirs.copyFrom (ch, 0, input, ch, position, block);
        }
        processor.processBlock (ours, midi);
        reference.process (theirs, p);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < block; ++i)
                ASSERT_NEAR (ours.getSample (ch, i), theirs.getSample (ch, i), tolerance)
                    << "block at " << position << " channel " << ch << " frame " << i;
        ASSERT_TRUE (chainStatesFinite (processor)) << "after the block at " << position;
        if (output != nullptr)
            for (int ch = 0; ch < channels; ++ch)
                output->copyFrom (ch, position, ours, ch, 0, block);
    }
}

/** Gives the processor's parameters the settings, then the settings the values the parameters
    hold after stepping, so that the reference gets exactly what the processor reads. */
void applySettings (QuarvelAudioProcessor& processor, ReferenceChain::Params& p)
{
    set (processor, ParamIDs::inputGain, p.inputDb);
    set (processor, ParamIDs::outputGain, p.outputDb);
    set (processor, ParamIDs::snapPedalSensitivity, p.sensitivity);
    set (processor, ParamIDs::snapPedalSnap, p.snap);
    set (processor, ParamIDs::snapPedalOutput, p.pedalOutputDb);
    set (processor, ParamIDs::hpfHz, p.hpfHz);
    set (processor, ParamIDs::lpfHz, p.lpfHz);
    set (processor, ParamIDs::msDelayForPhase, p.delayMs);
    set (processor, ParamIDs::globalMix, p.mixPercent);
    set (processor, ParamIDs::limiterButton, (float) p.limiter);
    set (processor, ParamIDs::channelMode, (float) p.channelMode);
    set (processor, ParamIDs::filterButton, (float) p.placement);
    set (processor, ParamIDs::bypassOn, p.bypass ? 1.0f : 0.0f);
    set (processor, ParamIDs::wetPolarity, p.invertPolarity ? 1.0f : 0.0f);

    // Only the continuous settings are read back; the integer and boolean ones are written as they
    // are.
    const auto raw = [&processor] (RawParam r) { return processor.rawParameterValues[(size_t) r]->load(); };
    p.inputDb = raw (rawInputGain);
    p.outputDb = raw (rawOutputGain);
    p.sensitivity = raw (rawSensitivity);
    p.snap = raw (rawSnap);
    p.pedalOutputDb = raw (rawPedalOutput);
    p.hpfHz = raw (rawHpfHz);
    p.lpfHz = raw (rawLpfHz);
    p.delayMs = raw (rawMsDelay);
    p.mixPercent = raw (rawGlobalMix);
}

/** Runs the processor and the reference side by side through a script of setting changes. */
void compareWithReference (QuarvelAudioProcessor& processor, ReferenceChain& reference, float tolerance)
{
    ReferenceChain::Params p;
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    // Both sides are prepared at 48 kHz with 256-frame blocks; the reference gets the Params
    // defaults.
    prepare (processor, rate, block);
    reference.prepare (rate, block, p);

    // Each step changes some settings and runs a few blocks; changes mid-ramp included.
    struct Step { std::function<void (ReferenceChain::Params&)> change; int blocks; };
    // Settings change at block boundaries, some while earlier ramps are still running; the steps
    // use 47 of the 60 blocks of input.
    const std::vector<Step> steps = {
        { [] (auto&) {}, 4 },
        { [] (auto& q) { q.inputDb = 12; q.snap = 90; }, 2 },
        { [] (auto& q) { q.sensitivity = 9; q.outputDb = 6; q.limiter = 1; }, 6 },
        { [] (auto& q) { q.placement = 1; q.hpfHz = 300; q.lpfHz = 5000; }, 5 },
        { [] (auto& q) { q.channelMode = 1; q.delayMs = 6; q.mixPercent = 50; }, 6 },
        { [] (auto& q) { q.limiter = 2; q.invertPolarity = true; q.pedalOutputDb = 8; }, 6 },
        { [] (auto& q) { q.channelMode = 0; q.placement = 0; q.snap = 5; q.delayMs = 1.37f; }, 6 },
        { [] (auto& q) { q.bypass = true; q.limiter = 0; }, 6 },
        { [] (auto& q) { q.bypass = false; q.mixPercent = 100; q.hpfHz = 10; q.lpfHz = 20000; }, 6 },
    };

    auto input = ChainTest::signal (2, block * 60, 0.9f);
    int position = 0;
    for (const auto& step : steps)
    {
        step.change (p);
        applySettings (processor, p);
        // Stops the whole comparison at the first mismatch rather than running on with diverged
        // states.
        ASSERT_NO_FATAL_FAILURE (runSideBySide (processor, reference, p, input, position, block, step.blocks, tolerance));
    }
    // After the script both sides must have ended on the same limiter mode and channel-mode state.
    EXPECT_EQ (processor.limiterMode, reference.limiterMode);
    EXPECT_EQ (processor.dualMonoActive, reference.dualMono);
}

/** Runs body with the widest forms this machine has, then with the x86-64 baseline ones. */
template <typename Body>
void withEachForm (Body&& body)
{
    // Its destructor restores the wide forms however body exits, so a failing test cannot leave
    // the baseline forms switched on for later tests.
    struct WideAgain
    {
        ~WideAgain() { SnapPedal::detail::allowWideVectors (true); }
    } wideAgain;
    for (const bool wide : { true, false })
    {
        SCOPED_TRACE (wide ? "widest forms" : "baseline forms");
        SnapPedal::detail::allowWideVectors (wide);
        body();
    }
}
} // namespace

TEST_F (SignalChain, MatchesTheReferenceBitForBitWithTheSameMaths)
{
    withEachForm ([]
    {
        // A fresh processor for each form, so the second run does not start from the first run's
        // states.
        QuarvelAudioProcessor fresh;
        ReferenceChain reference;
        reference.useLibm = false;
        compareWithReference (fresh, reference, 0.0f);
    });
}

TEST_F (SignalChain, StaysCloseToTheReferenceUsingLibmTanhAndCubeRoot)
{
    // The chain's tanh and cube root differ from libm's by a bit at times; the compressor's slow
    // one-pole then parks a few hundred bits away, so closeness is the right check here.
    ReferenceChain reference;
    reference.useLibm = true;
    // The limits are close enough to catch a real divergence of the chain, yet wide enough for the
    // gaps in tanh and cube root.
    compareWithReference (processor, reference, 2e-3f);
}

//==============================================================================
TEST_F (SignalChain, OverLongBlockRunsAsPreparedPieces)
{
    QuarvelAudioProcessor twin;
    for (auto* p : { &processor, &twin })
    {
        set (*p, ParamIDs::snapPedalSensitivity, 8.0f);
        // Both are prepared for 512-frame blocks before the gain change, so the 9 dB ramp starts
        // at the first frame of each run.
        prepare (*p, 44100.0, 512);
        set (*p, ParamIDs::inputGain, 9.0f); // a ramp across both pieces
    }
    auto whole = ChainTest::signal (2, 1024, 0.8f);
    auto pieces = whole;

    // A single 1024-frame call, twice the prepared size, must match the twin's run exactly in
    // samples, meters and smoother state.
    processor.processBlock (whole, midi);
    ChainTest::process (twin, pieces, 512);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (whole.getSample (ch, i), pieces.getSample (ch, i)) << ch << " " << i;
    EXPECT_EQ (processor.inputPeakState.load(), twin.inputPeakState.load());
    EXPECT_EQ (processor.outputPeakState.load(), twin.outputPeakState.load());
    EXPECT_EQ (processor.inputGainSmoother.getCurrentValue(), twin.inputGainSmoother.getCurrentValue());
}

TEST_F (SignalChain, BypassReachesTheExactDryInputAtFrame880)
{
    prepare (processor, 44100.0, 1024);
    set (processor, ParamIDs::inputGain, 10.0f);
    // The second prepare settles the 10 dB input gain, so only the bypass fade ramps in this
    // block.
    prepare (processor, 44100.0, 1024);
    set (processor, ParamIDs::bypassOn, 1.0f);

    auto buffer = ChainTest::signal (2, 1024, 0.5f);
    buffer.setSample (0, 950, std::numeric_limits<float>::quiet_NaN());
    const auto dry = buffer;
    // The active fade lasts 881 steps at 44.1 kHz (0.02f x 44100 floored), so frame 880 is the
    // first at which the wet path is fully out; the NaN at frame 950 must come out as 0.
    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NE (buffer.getSample (ch, 879), dry.getSample (ch, 879));
        for (int i = 880; i < 1024; ++i)
        {
            const auto expected = std::isfinite (dry.getSample (ch, i)) ? dry.getSample (ch, i) : 0.0f;
            ASSERT_EQ (buffer.getSample (ch, i), expected) << ch << " " << i;
        }
    }
}

TEST_F (SignalChain, MixZeroGivesTheExactDryInput)
{
    set (processor, ParamIDs::globalMix, 0.0f);
    set (processor, ParamIDs::limiterButton, 2.0f);
    // Mix is settled at 0 by prepare, so every frame is dry, even with limiter mode 2 and an input
    // peak of 1.5.
    prepare (processor, 48000.0, 256);
    auto buffer = ChainTest::signal (2, 2048, 1.5f);
    buffer.setSample (1, 300, std::numeric_limits<float>::infinity());
    const auto dry = buffer;
    ChainTest::process (processor, buffer, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2048; ++i)
        {
            const auto expected = std::isfinite (dry.getSample (ch, i)) ? dry.getSample (ch, i) : 0.0f;
            ASSERT_EQ (buffer.getSample (ch, i), expected) << ch << " " << i;
        }
}

TEST_F (SignalChain, NonFiniteInputSampleIsProcessedAsSilence)
{
    QuarvelAudioProcessor twin;
    prepare (processor, 44100.0, 512);
    prepare (twin, 44100.0, 512);
    auto withNaN = ChainTest::signal (2, 512, 0.6f);
    auto withZero = withNaN;
    withNaN.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    // A NaN in one channel and negative infinity in the other must give the same output as zeros
    // in those frames.
    withNaN.setSample (1, 200, -std::numeric_limits<float>::infinity());
    withZero.setSample (0, 100, 0.0f);
    withZero.setSample (1, 200, 0.0f);

    processor.processBlock (withNaN, midi);
    twin.processBlock (withZero, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (withNaN.getSample (ch, i), withZero.getSample (ch, i)) << ch << " " << i;
}

TEST_F (SignalChain, ThirdChannelIsLeftAloneAndMonoUsesTheLeftStatesOnly)
{
    QuarvelAudioProcessor twin;
    for (auto* p : { &processor, &twin })
    {
        set (*p, ParamIDs::limiterButton, 1.0f);
        set (*p, ParamIDs::outputGain, 12.0f);
        prepare (*p, 44100.0, 512);
    }
    auto three = ChainTest::signal (3, 512, 0.9f);
    juce::AudioBuffer<float> two (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        two.copyFrom (ch, 0, three, ch, 0, 512);
    const auto original = three;

    processor.processBlock (three, midi);
    twin.processBlock (two, midi);
    for (int i = 0; i < 512; ++i)
    {
        // Channel 2 is left untouched, and the first two channels match a two-channel run.
        ASSERT_EQ (three.getSample (2, i), original.getSample (2, i));
        ASSERT_EQ (three.getSample (0, i), two.getSample (0, i));
        ASSERT_EQ (three.getSample (1, i), two.getSample (1, i));
    }

    QuarvelAudioProcessor mono;
    set (mono, ParamIDs::limiterButton, 1.0f);
    set (mono, ParamIDs::outputGain, 12.0f);
    set (mono, ParamIDs::channelMode, 1.0f);
    prepare (mono, 44100.0, 512);
    auto one = ChainTest::signal (1, 512, 0.9f);
    mono.processBlock (one, midi);
    // On a mono block only the left gain states move; the right and linked ones stay at 1.
    EXPECT_LT (mono.compressorGain[SnapPedal::leftGain], 1.0f);
    EXPECT_LT (mono.limiterGain[SnapPedal::leftGain], 1.0f);
    for (auto index : { SnapPedal::rightGain, SnapPedal::linkedGain })
    {
        EXPECT_EQ (mono.compressorGain[(size_t) index], 1.0f);
        EXPECT_EQ (mono.limiterGain[(size_t) index], 1.0f);
    }
    // The output meter reads the peak of the mono channel after processing.
    EXPECT_EQ (mono.outputPeakState.load(), ChainTest::peak (one, 0));

    // A mono block never switches the linking.
    set (mono, ParamIDs::channelMode, 0.0f);
    mono.processBlock (one, midi);
    // The channel-mode change to linked is ignored on a mono block.
    EXPECT_EQ (mono.dualMonoActive, 1);
}

TEST_F (SignalChain, LinkingChangeCarriesTheGainStates)
{
    set (processor, ParamIDs::channelMode, 1.0f);
    prepare (processor, 44100.0, 64);
    processor.compressorGain = { 0.5f, 0.8f, 1.0f };
    set (processor, ParamIDs::channelMode, 0.0f);
    juce::AudioBuffer<float> silence (2, 1);
    silence.clear();
    processor.processBlock (silence, midi);
    EXPECT_EQ (processor.dualMonoActive, 0);
    // Going to linked takes min(0.5, 0.8) = 0.5; one frame of silence then releases it a little,
    // hence the tolerance.
    EXPECT_NEAR (processor.compressorGain[SnapPedal::linkedGain], 0.5f, 1e-3f); // then releasing from 0.5

    processor.compressorGain[SnapPedal::linkedGain] = 0.25f;
    set (processor, ParamIDs::channelMode, 1.0f);
    silence.clear();
    processor.processBlock (silence, midi);
    // Going back to dual copies the linked 0.25 to both channels, which release equally.
    EXPECT_NEAR (processor.compressorGain[SnapPedal::leftGain], 0.25f, 1e-3f);
    EXPECT_EQ (processor.compressorGain[SnapPedal::leftGain], processor.compressorGain[SnapPedal::rightGain]);
}

TEST_F (SignalChain, LimiterModeChangeKeepsGainStates)
{
    set (processor, ParamIDs::limiterButton, 1.0f);
    prepare (processor, 44100.0, 64);
    const auto safe = processor.limiterReleaseCoef;
    processor.limiterGain = { 0.5f, 0.5f, 0.5f };
    juce::AudioBuffer<float> silence (2, 1);
    for (float mode : { 0.0f, 1.0f })
    {
        set (processor, ParamIDs::limiterButton, mode);
        silence.clear();
        // In mode 0 the limiter is skipped, so its gains stay at 0.5; back in mode 1, one silent
        // frame moves them toward 1 by the Safe release.
        processor.processBlock (silence, midi);
        EXPECT_EQ (processor.limiterMode, (int) mode);
    }
    // Switching away and back leaves the Safe release coefficient as it was after prepare.
    EXPECT_EQ (processor.limiterReleaseCoef, safe);
    EXPECT_GT (processor.limiterGain[SnapPedal::linkedGain], 0.5f); // released one frame in Safe
    EXPECT_LT (processor.limiterGain[SnapPedal::linkedGain], 0.51f);
}

TEST_F (SignalChain, SixMillisecondDelayInterpolatesBetween264And265)
{
    QuarvelAudioProcessor undelayed;
    set (processor, ParamIDs::msDelayForPhase, 6.0f);
    prepare (processor, 44100.0, 512);
    prepare (undelayed, 44100.0, 512);
    // 6 ms at 44.1 kHz is 264.6 samples.
    EXPECT_NEAR (processor.delaySmoother.getCurrentValue(), 264.6f, 1e-4f);

    auto delayed = ChainTest::signal (2, 2048, 0.7f);
    auto plain = delayed;
    ChainTest::process (processor, delayed, 512);
    ChainTest::process (undelayed, plain, 512);

    // A delay of 264 + frac interpolates linearly between the undelayed outputs 264 and 265 frames
    // back; the check starts at frame 265, where both taps lie inside the signal.
    const auto frac = processor.delaySmoother.getCurrentValue() - 264.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 265; i < 2048; ++i)
        {
            const auto a = plain.getSample (ch, i - 264), b = plain.getSample (ch, i - 265);
            ASSERT_NEAR (delayed.getSample (ch, i), a + frac * (b - a), 1e-5f) << ch << " " << i;
        }
}

TEST_F (SignalChain, EightKilohertzIsAcceptedByBlocksToo)
{
    set (processor, ParamIDs::lpfHz, 20000.0f);
    set (processor, ParamIDs::filterButton, 1.0f);
    set (processor, ParamIDs::msDelayForPhase, 6.0f);
    prepare (processor, 8000.0, 256);
    auto buffer = ChainTest::signal (2, 8000, 0.5f);
    ChainTest::process (processor, buffer, 256);

    EXPECT_TRUE (ChainTest::allFinite (buffer));
    EXPECT_LT (ChainTest::peak (buffer, 0), 2.0f);
    // The 20 kHz setting clamps to 0.49 of the 8 kHz rate, and 6 ms at 8 kHz is exactly the
    // 48-sample maximum.
    EXPECT_EQ (processor.lpfSmoother.getCurrentValue(), 3920.0f); // 0.49 x 8 kHz, not x 44.1 kHz
    EXPECT_EQ (processor.delaySmoother.getCurrentValue(), 48.0f);
}

TEST_F (SignalChain, InputMeterTakesTheLargestFiniteGainedSample)
{
    // The first block's peak, compared with the largest finite |sample x gain| frame by frame:
    // steady, while the input gain ramps, and with a sample whose gained value overflows.
    struct Case { const char* name; bool ramp; float spike; };
    // In the overflow case, 3e38 times about 2 (+6 dB) is infinite and must be left out of the
    // peak.
    for (auto c : { Case { "steady", false, 0.0f }, Case { "ramping", true, 0.0f }, Case { "overflowing sample", false, 3.0e38f } })
    {
        SCOPED_TRACE (c.name);
        QuarvelAudioProcessor p;
        set (p, ParamIDs::inputGain, c.ramp ? 0.0f : 6.0f);
        prepare (p, 48000.0, 512);
        if (c.ramp)
            set (p, ParamIDs::inputGain, 6.0f);

        auto buffer = ChainTest::signal (2, 512, 0.8f);
        buffer.setSample (1, 300, c.spike != 0.0f ? c.spike : buffer.getSample (1, 300));
        const auto input = buffer;
        // Mirrors the input-gain ramp: 0.02 s at 48 kHz from 0 or +6 dB to +6 dB; in the steady
        // case current and target are equal, so every frame reads +6 dB.
        juce::SmoothedValue<float> gain;
        gain.reset (48000.0, 0.02f);
        gain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (c.ramp ? 0.0f : 6.0f, -100.0f));
        gain.setTargetValue (juce::Decibels::decibelsToGain (6.0f, -100.0f));

        float expected = 0.0f;
        for (int i = 0; i < 512; ++i)
        {
            const auto g = gain.getNextValue();
            for (int ch = 0; ch < 2; ++ch)
                if (const auto v = std::abs (input.getSample (ch, i) * g); std::isfinite (v))
                    expected = std::max (expected, v);
        }
        p.processBlock (buffer, midi);
        EXPECT_EQ (p.inputPeakState.load(), expected);
        // The ramp case must still be ramping after one block, since 512 frames are fewer than the
        // ramp.
        EXPECT_EQ (p.inputGainSmoother.isSmoothing(), c.ramp);
    }
}

TEST_F (SignalChain, AbsurdFiniteInputIsCaughtInItsOwnFrameWhereverItFalls)
{
    // A finite sample far beyond any signal overflows a stage, often only inside a state whose
    // NaN would reach the output a frame later. In the frame of the overflow every state must go
    // back to rest: the output stays finite and equal to the per-frame reference, sample for
    // sample, wherever the sample falls among blocks and the chain's stretches of 128 frames.
    using Params = ReferenceChain::Params;
    constexpr auto huge = 1.0e38f;
    struct Case
    {
        const char* name;
        int block, spikeAt;
        float sample;
        std::function<void (Params&)> settings = [] (Params&) {};
        int channels = 2;
        std::function<void (Params&)> rampTo = nullptr; // changed after the prepare: ramps over the spike
    };
    // Spike positions cover the ends of blocks and of 128-frame stretches: 1023 is the last frame
    // of the second 512-frame block, and 1024 + 127 = 1151 is the last frame of the first stretch
    // in the third block. Stereo spikes are opposite in sign on the two channels.
    const Case cases[] = {
        { "defaults, last frame of a block", 512, 1023, huge },
        { "last frame of a stretch inside a block", 512, 1024 + 127, huge },
        { "mid-stretch", 512, 1000, huge },
        { "first frame of a block", 512, 1024, huge },
        { "block size 1", 1, 300, huge },
        { "blocks shorter than a stretch", 100, 399, huge },
        { "5e36 at +30 dB", 512, 1023, 5.0e36f, [] (Params& p) { p.inputDb = 30; } },
        { "largest float, Safe limiter", 512, 1023, std::numeric_limits<float>::max(), [] (Params& p) { p.limiter = 1; } },
        { "Safe limiter, last frame of a stretch", 512, 1024 + 127, huge, [] (Params& p) { p.limiter = 1; } },
        { "everything on, last frame of a stretch", 512, 1024 + 255, huge, [] (Params& p)
          { p.limiter = 2; p.placement = 1; p.channelMode = 1; p.delayMs = 3; p.mixPercent = 50; p.hpfHz = 80; p.lpfHz = 9000; } },
        { "bypass on", 512, 1023, huge, [] (Params& p) { p.bypass = true; p.delayMs = 3; } },
        { "bypass on, inverted wet: wet - dry overflows", 512, 1151, 2.0e38f, [] (Params& p)
          { p.bypass = true; p.invertPolarity = true; p.outputDb = 3; } },
        { "mix 0 at +30 dB", 512, 1023, huge, [] (Params& p) { p.mixPercent = 0; p.inputDb = 30; } },
        { "mono", 512, 1023, huge, [] (Params&) {}, 1 },
        { "mono, Safe limiter, last frame of a stretch", 512, 1024 + 127, huge, [] (Params& p) { p.limiter = 1; }, 1 },
        { "while the gain and the filters ramp, filters after the pedal", 256, 383, huge, [] (Params& p) { p.limiter = 1; },
          2, [] (Params& p) { p.inputDb = 6; p.placement = 1; p.hpfHz = 200; } },
    };

    constexpr int length = 4096;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        withEachForm ([&]
        {
            QuarvelAudioProcessor p;
            ReferenceChain reference;
            reference.useLibm = false;
            Params settings;
            c.settings (settings);
            applySettings (p, settings);
            prepare (p, 44100.0, c.block);
            reference.prepare (44100.0, c.block, settings);
            // Settings changed after the prepare start ramps at frame 0, which are still running
            // over the spike at 383, since 881 frames are more than 383.
            if (c.rampTo != nullptr)
            {
                c.rampTo (settings);
                applySettings (p, settings);
            }

            auto input = ChainTest::signal (c.channels, length, 0.3f);
            input.setSample (0, c.spikeAt, c.sample);
            if (c.channels == 2)
                input.setSample (1, c.spikeAt, -c.sample);
            int position = 0;
            juce::AudioBuffer<float> output (c.channels, length);
            // length / block blocks cover the whole input: 4096 blocks of 1 frame, or 40 blocks of
            // 100 frames, which still reach the spike at 399.
            ASSERT_NO_FATAL_FAILURE (runSideBySide (p, reference, settings, input, position, c.block, length / c.block, 0.0f, &output));

            // As it sounds: the dry input exactly where the wet path is out, else the signal going
            // on at a sane level once the spike has left the delay.
            EXPECT_TRUE (ChainTest::allFinite (output));
            // With the wet path out, even the huge finite spike passes through as dry input,
            // exactly.
            if (settings.bypass || settings.mixPercent == 0.0f)
            {
                for (int ch = 0; ch < c.channels; ++ch)
                    for (int i = 0; i < length; ++i)
                        ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << ch << " " << i;
            }
            else
            {
                // From 1000 frames after the spike the output must be audible but below 2, showing
                // that the chain recovered.
                EXPECT_GT (ChainTest::peak (output, 0, c.spikeAt + 1000, length), 0.05f);
                EXPECT_LT (ChainTest::peak (output, 0, c.spikeAt + 1000, length), 2.0f);
            }
        });
    }
}

TEST_F (SignalChain, PassesAudioThroughWhileAStateIsApplied)
{
    set (processor, ParamIDs::inputGain, 6.0f);
    prepare (processor, 44100.0, 256);
    // While a state is being applied, parameter changes start no ramps and the block passes
    // through dry.
    processor.applyingState = true;
    set (processor, ParamIDs::inputGain, -6.0f); // must not start a ramp yet

    auto buffer = ChainTest::signal (2, 256, 0.5f);
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    auto expected = buffer;
    // The NaN sample still comes out as silence.
    expected.setSample (0, 10, 0.0f);
    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i));
    EXPECT_FALSE (anySmoothing (processor));
    // The input meter uses the new -6 dB gain on the dry peak, while the output meter shows the
    // dry peak itself.
    EXPECT_NEAR (processor.inputPeakState.load(),
                 std::max (ChainTest::peak (expected, 0), ChainTest::peak (expected, 1)) * juce::Decibels::decibelsToGain (-6.0f), 1e-6f);
    EXPECT_EQ (processor.outputPeakState.load(), std::max (ChainTest::peak (expected, 0), ChainTest::peak (expected, 1)));

    processor.applyingState = false;
    processor.processBlock (buffer, midi);
    // Once the load ends, the gain ramps from the +6 dB held before it toward -6 dB.
    EXPECT_TRUE (processor.inputGainSmoother.isSmoothing()); // ramps from the value held before the load
}

TEST_F (SignalChain, PlacementChangeCrossFadesTheAudioAndTheUnusedPairKeepsItsState)
{
    // Filters where they are heard, so the two positions sound different.
    constexpr int block = 400; // 882 samples of fade span three blocks
    ReferenceChain reference;
    reference.useLibm = false;
    ReferenceChain::Params p;
    p.hpfHz = 2000.0f;
    p.lpfHz = 3000.0f;
    p.inputDb = 12.0f;
    set (processor, ParamIDs::hpfHz, p.hpfHz);
    set (processor, ParamIDs::lpfHz, p.lpfHz);
    set (processor, ParamIDs::inputGain, p.inputDb);
    // The reference uses the stepped cutoffs that the parameters actually hold.
    p.hpfHz = processor.rawParameterValues[(size_t) rawHpfHz]->load(); // what the parameter holds after stepping
    p.lpfHz = processor.rawParameterValues[(size_t) rawLpfHz]->load();
    prepare (processor, 44100.0, block);
    reference.prepare (44100.0, block, p);

    /** What a filter's state gives for the same probe: equal answers mean equal states. */
    const auto response = [] (StereoTptFilter f)
    {
        // The filter is taken by value, so probing never disturbs the processor's filter; equal
        // states give equal responses.
        const auto y = f.processPair (StereoPair::of (0.25f, -0.5f));
        return std::make_pair (y.left(), y.right());
    };

    auto input = ChainTest::signal (2, block * 16, 0.5f);
    int position = 0;
    const auto run = [&] (int blocks) { runSideBySide (processor, reference, p, input, position, block, blocks, 0.0f); };

    run (3); // filters before the pedal only
    const auto postAtRest = response (processor.postHpf);
    // Probing a copy gives the same answer as probing the filter itself, so comparing responses is
    // a fair test of state.
    EXPECT_EQ (postAtRest, response (StereoTptFilter (processor.postHpf)));

    // To after the pedal: both pairs run while the audio cross-fades, sample for sample as the reference.
    p.placement = 1;
    set (processor, ParamIDs::filterButton, 1.0f);
    // The fade lasts 882 frames (0.02 s in double at 44.1 kHz): still ramping after 400 frames,
    // done after 1200.
    run (1);
    EXPECT_TRUE (processor.placementSmoother.isSmoothing());
    EXPECT_NE (response (processor.postHpf), postAtRest) << "the incoming pair runs during the fade";
    run (2);
    EXPECT_FALSE (processor.placementSmoother.isSmoothing());

    // Afterwards the pair before the pedal stops where it was, and the way back starts from there.
    const auto preHpfWhenStopped = response (processor.preHpf);
    const auto preLpfWhenStopped = response (processor.preLpf);
    EXPECT_NE (preHpfWhenStopped, std::make_pair (0.0f, 0.0f));
    // Four more blocks leave the inactive pre-pedal pair exactly as it was when the fade ended.
    run (4);
    EXPECT_EQ (response (processor.preHpf), preHpfWhenStopped);
    EXPECT_EQ (response (processor.preLpf), preLpfWhenStopped);

    p.placement = 0;
    set (processor, ParamIDs::filterButton, 0.0f);
    // The way back fades from those held states and must still match the reference exactly; 14 of
    // the 16 blocks are used in all.
    run (4);
}

TEST_F (SignalChain, LoudToneSettlesWhereThresholdMakeupAndRatioPutIt)
{
    // A steady 1 kHz tone of peak a settles near a^(1/3) T^(2/3) M before the saturation; a little
    // above it, since the gain releases between the peaks.
    struct Case { float sensitivity, amplitude; };
    // The sensitivity range ends and midpoint at full scale, plus a quieter tone to test the
    // cube-root law.
    for (auto c : { Case { 0.0f, 1.0f }, Case { 5.0f, 1.0f }, Case { 10.0f, 1.0f }, Case { 5.0f, 0.25f } })
    {
        SCOPED_TRACE (juce::String (c.sensitivity) + " / " + juce::String (c.amplitude));
        QuarvelAudioProcessor p;
        set (p, ParamIDs::snapPedalSensitivity, c.sensitivity);
        prepare (p, 48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 48000);
        for (int i = 0; i < 48000; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, c.amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0));
        ChainTest::process (p, buffer, 512);

        const auto m = SnapPedal::mapControls (c.sensitivity, 50.0f);
        const auto t = juce::Decibels::decibelsToGain (m.thresholdDb), makeup = juce::Decibels::decibelsToGain (m.makeupDb);
        // 3:1 compression puts a peak a at a^(1/3) T^(2/3); makeup and the 1.8 drive into tanh
        // then give the expected peak.
        const auto expected = std::tanh (1.8f * std::cbrt (c.amplitude) * std::pow (t, 2.0f / 3.0f) * makeup);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Only the last quarter second, from frame 36000 on, is measured, after the gain has
            // settled; at most 10 % above the estimate.
            EXPECT_GT (ChainTest::peak (buffer, ch, 36000), expected);
            EXPECT_LT (ChainTest::peak (buffer, ch, 36000), expected * 1.1f);
        }
    }
}
