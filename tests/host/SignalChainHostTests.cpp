/*
 * Drives a hosted, prepared instance with a 1 kHz stereo tone or random noise at 48 kHz, in
 * 512-sample blocks, and checks the chain from outside. It checks compressed level against the
 * pedal's threshold and make-up, a ceiling under the Safe limiter, bit-exact dry output under
 * bypass and zero mix, and finite output for hostile input. The fixture loads and prepares the
 * instance in SetUp and releases it in TearDown. Tests turn parameters with set, make
 * phase-continuous blocks with tone, and process several blocks with run, which keeps the last.
 */
#include <gtest/gtest.h>

#include "HostTestSupport.h"

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A hosted, prepared instance and the few parameters these tests turn. */
struct HostedChain : ::testing::Test
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::MidiBuffer midi;

    void SetUp() override
    {
        instance = HostTest::load (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    // Parameters are found by name and group because two share the name Output; a missing one
    // fails the test with both names in the message.
    void set (const char* name, const char* group, float normalised)
    {
        auto* p = HostTest::findParameter (*instance, name, group);
        ASSERT_NE (p, nullptr) << name << " / " << group;
        HostTest::setNormalised (*p, normalised);
    }

    // offset carries the phase across blocks: block b starts at sample b * 512, so consecutive
    // blocks join without a step. Channel 1 is shifted 0.4 rad so the two channels differ.
    static juce::AudioBuffer<float> tone (float amplitude, int numSamples, int offset = 0)
    {
        juce::AudioBuffer<float> b (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < 2; ++ch)
                b.setSample (ch, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0
                                                                  * (i + offset) / sampleRate + 0.4 * ch));
        return b;
    }

    /** Processes numBlocks blocks of the given signal maker, returning the last block's in and out. */
    std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> run (int numBlocks, float amplitude)
    {
        juce::AudioBuffer<float> in, out;
        for (int b = 0; b < numBlocks; ++b)
        {
            in = tone (amplitude, blockSize, b * blockSize);
            // out starts as a copy of in and is processed in place, so in stays the untouched
            // reference; only the last pair survives the loop.
            out = in;
            instance->processBlock (out, midi);
            EXPECT_TRUE (HostTest::allFinite (out)) << "block " << b;
        }
        return { in, out };
    }

    static float peak (const juce::AudioBuffer<float>& b)
    {
        // The peak is the larger of the two channels' absolute maxima.
        return std::max (b.getMagnitude (0, 0, b.getNumSamples()), b.getMagnitude (1, 0, b.getNumSamples()));
    }
};
} // namespace

TEST_F (HostedChain, LoudToneFollowsThePedalThresholdAndMakeup)
{
    // Sensitivity 0, 5, 10: thresholds -10/-25/-40 dB, make-up +3/+7.5/+12 dB, 3:1 above.
    struct Case { float sensitivityNormalised, thresholdDb, makeupDb; };
    for (auto c : { Case { 0.0f, -10.0f, 3.0f }, Case { 0.5f, -25.0f, 7.5f }, Case { 1.0f, -40.0f, 12.0f } })
    {
        SCOPED_TRACE (c.thresholdDb);
        set ("Sensitivity", "Pedal", c.sensitivityNormalised);
        // 90 blocks are 46080 samples, about 0.96 s, for the level to settle.
        const auto [in, out] = run (90, 1.0f);
        // A 0 dB input at 3:1 ends at two thirds of the threshold in dB. For T = -10: 0.464, times
        // 1.413 make-up is 0.656, and tanh(1.8 * 0.656) ≈ 0.827; the peak must fall within 10%
        // above that.
        const auto settled = std::pow (juce::Decibels::decibelsToGain (c.thresholdDb), 2.0f / 3.0f)
                             * juce::Decibels::decibelsToGain (c.makeupDb);
        const auto expected = std::tanh (1.8f * settled);
        EXPECT_GT (peak (out), expected);
        EXPECT_LT (peak (out), expected * 1.1f);
    }
}

TEST_F (HostedChain, SafeLimiterHoldsTheOutputUnderMinusOneHundredthDb)
{
    set ("Limiter Mode", "Advanced", 0.5f); // Safe
    // Together with the pedal output below, this adds 46 dB of gain, driving the tone far past the
    // ceiling.
    set ("Output", "General", 1.0f);        // +30 dB after the pedal
    set ("Output", "Pedal", 1.0f);          // +16 dB inside it
    // 10^-0.0005 ≈ 0.99885, which is -0.01 dB.
    const auto limit = std::pow (10.0f, -0.0005f);
    for (int b = 0; b < 40; ++b)
    {
        auto buffer = tone (1.0f, blockSize, b * blockSize);
        instance->processBlock (buffer, midi);
        ASSERT_TRUE (HostTest::allFinite (buffer));
        // The 1e-6 relative margin allows only float rounding above the ceiling.
        ASSERT_LE (peak (buffer), limit * (1.0f + 1.0e-6f)) << "block " << b;
        // The first five blocks are left out of the loudness check while the chain settles.
        if (b > 4)
        {
            EXPECT_GT (peak (buffer), 0.9f); // loud, just not over
        }
    }
}

TEST_F (HostedChain, BypassGivesExactlyTheDryInputAfterItsFade)
{
    run (4, 0.8f);
    set ("Bypass", "General", 1.0f);
    // Two blocks are 1024 samples, about 21.3 ms, which covers the 960 samples of a 20 ms fade.
    run (2, 0.8f); // the 20 ms fade
    for (int b = 0; b < 4; ++b)
    {
        const auto [in, out] = run (1, 0.8f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i)) << ch << " " << i;
    }
}

TEST_F (HostedChain, MixZeroGivesExactlyTheDryInput)
{
    set ("Global Mix", "Advanced", 0.0f);
    // Set to its top choice, Aggro, to show that even the hardest limiter leaves a zero mix
    // bit-exact.
    set ("Limiter Mode", "Advanced", 1.0f);
    run (3, 0.8f);
    for (int b = 0; b < 4; ++b)
    {
        const auto [in, out] = run (1, 0.8f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i)) << ch << " " << i;
    }
}

TEST_F (HostedChain, NeverEmitsNaNWhateverArrives)
{
    set ("Output", "General", 1.0f);
    // The delay at full travel makes the noise pass through the delay line as well.
    set ("Delay (ms)", "Advanced", 1.0f);
    juce::Random random (99);
    for (int b = 0; b < 100; ++b)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 4.0f - 2.0f);
        // Blocks 3, 13, 23 and so on get a NaN in channel 0, and blocks 6, 16 and so on get 1e38
        // in channel 1, at sample index b, which always stays under 512.
        if (b % 10 == 3)
            buffer.setSample (0, b, std::numeric_limits<float>::quiet_NaN());
        if (b % 10 == 6)
            buffer.setSample (1, b, 1.0e38f);
        // The filter placement moves to Post Pedal mid-stream, so the change itself is also run on
        // live audio.
        if (b == 50)
            set ("Filters Placement", "Advanced", 1.0f);
        instance->processBlock (buffer, midi);
        ASSERT_TRUE (HostTest::allFinite (buffer)) << "block " << b;
    }
}
