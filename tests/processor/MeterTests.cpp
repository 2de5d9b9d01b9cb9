/*
 * Tests the processor's level meters: the mapping from dB to a 0..1 meter position, the per-block
 * peak update, and the decay applied by stepMeters once audio stops. Peak states are linear gains,
 * and meter values are positions derived from them through meterPositionForDb. The Meters fixture
 * stops the timer so that stepMeters runs only at the times each test chooses. lastProcessTime
 * decides whether the host counts as active and whether decay applies, and lastMeterDecayTime sets
 * how much time a decay step covers. processBlock updates the peaks from the signal and hostActive
 * from the play head.
 */
#include <gtest/gtest.h>

#include "ChainTestSupport.h"
#include "MessageLoopWaits.h"

namespace
{
struct Meters : ::testing::Test
{
    QuarvelAudioProcessor processor;
    void SetUp() override { processor.stopTimer(); } // the tests step time themselves

    // Sets the raw linear peaks the meters decay from.
    void setStates (float in, float out)
    {
        processor.inputPeakState = in;
        processor.outputPeakState = out;
    }
};

/** A play head whose answer the test chooses. */
struct FixedPlayHead : juce::AudioPlayHead
{
    // An empty Optional stands for a host that gives no position.
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};
} // namespace

TEST (MeterPosition, FollowsTheTableAndItsEdges)
{
    struct Case { float db, position, tolerance; };
    // From -80 to -24 dB the position rises linearly to 0.5 (1/112 per dB, so -60 gives 20/112),
    // and from -24 to 0 dB it rises to 1; -79.95 still reads exactly 0 while -79.9 reads 0.1/112,
    // and anything at 0 dB or above reads 1.
    for (auto c : { Case { -80, 0, 0 }, Case { -72, 0.0714f, 1e-4f }, Case { -60, 0.1786f, 1e-4f },
                    Case { -48, 0.2857f, 1e-4f }, Case { -30, 0.4464f, 1e-4f }, Case { -24, 0.5f, 1e-4f },
                    Case { -18, 0.625f, 1e-4f }, Case { -12, 0.75f, 1e-4f }, Case { -6, 0.875f, 1e-4f },
                    Case { 0, 1, 0 }, Case { 6, 1, 0 }, Case { -79.95f, 0, 0 }, Case { -79.9f, 0.0009f, 1e-4f },
                    Case { -200, 0, 0 } })
    {
        SCOPED_TRACE (c.db);
        EXPECT_NEAR (QuarvelAudioProcessor::meterPositionForDb (c.db), c.position, c.tolerance);
    }
    // NaN and minus infinity read 0, plus infinity reads 1.
    EXPECT_EQ (QuarvelAudioProcessor::meterPositionForDb (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (QuarvelAudioProcessor::meterPositionForDb (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (QuarvelAudioProcessor::meterPositionForDb (-std::numeric_limits<float>::infinity()), 0.0f);

    // Rises with the level everywhere in between.
    auto last = 0.0f;
    for (float db = -80.0f; db <= 0.0f; db += 0.25f)
    {
        const auto p = QuarvelAudioProcessor::meterPositionForDb (db);
        EXPECT_GE (p, last) << db;
        last = p;
    }
}

TEST (MeterBallistics, InstantAttackAndBlockwiseRelease)
{
    std::atomic<float> state { 0.0f }, position { 0.0f };
    // A louder peak is taken at once: 0.5 is -6.02 dB, a little under -6 dB's 0.875, giving
    // 0.8746.
    QuarvelAudioProcessor::updateMeter (state, position, 0.5f, 44100.0, 512);
    EXPECT_EQ (state.load(), 0.5f);
    EXPECT_NEAR (position.load(), 0.8746f, 1e-4f);

    state = 1.0f;
    // 0.89038640 equals exp(-(512 / 44100) / 0.1), and -1.01 dB maps to about 0.979.
    QuarvelAudioProcessor::updateMeter (state, position, 0.0f, 44100.0, 512);
    EXPECT_NEAR (state.load(), 0.89038640f, 1e-7f);
    EXPECT_NEAR (position.load(), 0.9790f, 1e-4f);

    // Bad peaks count as silence; a bad rate or an empty block holds the state.
    struct Case { float peak; double rate; int samples; float expected; };
    // The first three cases expect the same release from 1.0 as above, so NaN, negative and
    // infinite peaks act as 0; a rate of 0 or 1, or zero samples, leaves 1.0.
    for (auto c : { Case { std::numeric_limits<float>::quiet_NaN(), 44100.0, 512, 0.89038640f },
                    Case { -0.7f, 44100.0, 512, 0.89038640f }, Case { std::numeric_limits<float>::infinity(), 44100.0, 512, 0.89038640f },
                    Case { 0.0f, 1.0, 512, 1.0f }, Case { 0.0f, 44100.0, 0, 1.0f }, Case { 0.0f, 0.0, 512, 1.0f } })
    {
        SCOPED_TRACE (juce::String (c.peak) + " " + juce::String (c.rate) + " " + juce::String (c.samples));
        state = 1.0f;
        QuarvelAudioProcessor::updateMeter (state, position, c.peak, c.rate, c.samples);
        EXPECT_NEAR (state.load(), c.expected, 1e-7f);
    }
}

TEST_F (Meters, TimerDecaysOnlyAfterAudioStopsAndReachesZero)
{
    const double t0 = 1000.0;
    processor.lastProcessTime = t0;
    processor.lastMeterDecayTime = t0;
    setStates (1.0f, 0.5f);
    processor.hostActive = true;

    // The decay time is still advanced, so the next step counts only from here.
    processor.stepMeters (t0 + 0.04); // audio still running: meters left alone
    EXPECT_EQ (processor.inputPeakState.load(), 1.0f);
    EXPECT_EQ (processor.lastMeterDecayTime.load(), t0 + 0.04);

    processor.stepMeters (t0 + 0.056); // 16 ms later: decays by exp (-0.016 / 0.15)
    EXPECT_NEAR (processor.inputPeakState.load(), std::exp (-0.016 / 0.15), 1e-6);
    EXPECT_NEAR (processor.outputPeakState.load(), 0.5 * std::exp (-0.016 / 0.15), 1e-6);
    EXPECT_NEAR (processor.inputMeterValue.load(),
                 QuarvelAudioProcessor::meterPositionForDb (20.0f * std::log10 (processor.inputPeakState.load())), 1e-6f);
    EXPECT_TRUE (processor.hostActive.load());

    processor.stepMeters (t0 + 0.25); // idle 0.25 s: host counts as stopped; step limited to 0.15 s
    EXPECT_FALSE (processor.hostActive.load());
    // 0.194 s have passed since the last decay but only 0.15 s are counted, so the factor is
    // exp(-1).
    EXPECT_NEAR (processor.inputPeakState.load(), std::exp (-0.016 / 0.15) * std::exp (-1.0), 1e-6);

    double now = t0 + 0.25;
    int ticks = 0;
    // Bounded at 1000 ticks; 150 ticks of 16 ms is 2.4 s.
    while (processor.inputPeakState.load() != 0.0f && ticks < 1000)
    {
        now += 0.016;
        processor.stepMeters (now);
        ++ticks;
    }
    EXPECT_LT (ticks, 150); // about 1.8 s from full scale
    // The decay ends at exactly 0 for both peaks, and the meter positions follow.
    EXPECT_EQ (processor.outputPeakState.load(), 0.0f);
    EXPECT_EQ (processor.inputMeterValue.load(), 0.0f);
    EXPECT_EQ (processor.outputMeterValue.load(), 0.0f);
}

TEST_F (Meters, FirstDecayStepWithoutAnEarlierOneUsesASixtiethOfASecond)
{
    // A decay time of 0 counts as no earlier step, while audio stopped a full second before.
    processor.lastProcessTime = 10.0;
    processor.lastMeterDecayTime = 0.0;
    setStates (1.0f, 0.0f);
    processor.stepMeters (11.0);
    EXPECT_NEAR (processor.inputPeakState.load(), std::exp (-(1.0 / 60.0) / 0.15), 1e-6);
}

TEST_F (Meters, HostActivityFollowsThePlayHead)
{
    ChainTest::prepare (processor, 44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    FixedPlayHead head;

    struct Case { const char* name; bool attach, hasPosition, playing, recording, expected; };
    // With no play head or no position the host counts as active; a position counts only while
    // playing or recording.
    for (auto c : { Case { "no play head", false, false, false, false, true },
                    Case { "no position", true, false, false, false, true },
                    Case { "playing", true, true, true, false, true },
                    Case { "recording", true, true, false, true, true },
                    Case { "stopped", true, true, false, false, false } })
    {
        SCOPED_TRACE (c.name);
        head.position = {};
        if (c.hasPosition)
        {
            juce::AudioPlayHead::PositionInfo info;
            info.setIsPlaying (c.playing);
            info.setIsRecording (c.recording);
            head.position = info;
        }
        processor.setPlayHead (c.attach ? &head : nullptr);
        // Starts from the opposite value, so each case must write the flag.
        processor.hostActive = ! c.expected;
        buffer.clear();
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.hostActive.load(), c.expected);
    }

    // An empty block only marks the time.
    processor.setPlayHead (nullptr);
    processor.hostActive = false;
    // Cleared so the block's time stamp shows.
    processor.lastProcessTime = 0.0;
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_FALSE (processor.hostActive.load());
    EXPECT_GT (processor.lastProcessTime.load(), 0.0);
}

TEST_F (Meters, BlocksDriveBothMetersFromTheLouderChannelAndPrepareClearsThem)
{
    ChainTest::prepare (processor, 44100.0, 512);
    ChainTest::set (processor, ParamIDs::inputGain, 6.0f);
    ChainTest::prepare (processor, 44100.0, 512); // settle the gain
    juce::MidiBuffer midi;

    // The input meter reads after the input gain; both meters take the louder channel, either side.
    struct Case { const char* name; float left, right; };
    // Negative samples check that magnitudes are compared.
    for (auto c : { Case { "right louder", 0.1f, -0.25f }, Case { "left louder", -0.3f, 0.05f } })
    {
        SCOPED_TRACE (c.name);
        processor.inputPeakState = 0.0f;
        processor.outputPeakState = 0.0f;
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        buffer.setSample (0, 100, c.left);
        buffer.setSample (1, 200, c.right);
        processor.processBlock (buffer, midi);

        const auto louder = std::max (std::abs (c.left), std::abs (c.right));
        // 6 dB is a gain of about 1.995, so 0.25 reads about 0.4988.
        EXPECT_NEAR (processor.inputPeakState.load(), louder * juce::Decibels::decibelsToGain (6.0f), 1e-6f);
        const auto outputPeak = std::max (ChainTest::peak (buffer, 0), ChainTest::peak (buffer, 1));
        EXPECT_GT (outputPeak, 0.0f);
        // The output peak is the louder output channel, compared exactly.
        EXPECT_EQ (processor.outputPeakState.load(), outputPeak);
        // The channel that was louder at the input is still louder at the output.
        EXPECT_GT (ChainTest::peak (buffer, std::abs (c.left) > std::abs (c.right) ? 0 : 1),
                   ChainTest::peak (buffer, std::abs (c.left) > std::abs (c.right) ? 1 : 0));
    }

    // A new prepare clears peaks and positions.
    ChainTest::prepare (processor, 44100.0, 512);
    EXPECT_EQ (processor.inputPeakState.load(), 0.0f);
    EXPECT_EQ (processor.outputPeakState.load(), 0.0f);
    EXPECT_EQ (processor.inputMeterValue.load(), 0.0f);
    EXPECT_EQ (processor.outputMeterValue.load(), 0.0f);
}

TEST (MeterTimer, RunsEverySixteenMillisecondsAndDecaysTheMetersByItself)
{
    QuarvelAudioProcessor processor;
    // The constructor starts the 16 ms timer.
    EXPECT_TRUE (processor.isTimerRunning());
    EXPECT_EQ (processor.getTimerInterval(), 16);

    // Audio stopped a second ago: only the running timer can bring the meters down.
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    // Both times sit a second back, long enough for the host to count as stopped.
    processor.lastProcessTime = now - 1.0;
    processor.lastMeterDecayTime = now - 1.0;
    processor.inputPeakState = 1.0f;
    processor.outputPeakState = 1.0f;
    processor.inputMeterValue = 1.0f;
    processor.hostActive = true;

    ASSERT_TRUE (testsupport::pumpTimersDue (processor.getTimerInterval())); // one tick of it, however late
    EXPECT_LT (processor.inputPeakState.load(), 0.9f);
    EXPECT_LT (processor.inputMeterValue.load(), 1.0f);
    EXPECT_FALSE (processor.hostActive.load());
}
