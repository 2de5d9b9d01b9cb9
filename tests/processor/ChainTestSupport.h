#pragma once

#include "ParameterIDs.h"
#include "QuarvelAudioProcessor.h"

#include <cmath>
#include <vector>

/** Small helpers shared by the signal-chain tests. */
namespace ChainTest
{
/** Prepares as a host does: the rate is known to the processor before prepareToPlay. */
inline void prepare (QuarvelAudioProcessor& p, double sampleRate, int blockSize)
{
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}

/** Sets a parameter from its real value, through the parameter as a host would. */
inline void set (QuarvelAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameterState.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** A deterministic stereo test signal: two tones and some noise at the given peak-ish level. */
inline juce::AudioBuffer<float> signal (int numChannels, int numSamples, float level, int seed = 7)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    juce::Random random (seed);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = (double) i / 44100.0;
            const auto tone = std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 55.0 * ch) * t)
                              + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 2300.0 * t);
            b.setSample (ch, i, level * (float) (0.7 * tone + 0.2 * (random.nextFloat() * 2.0f - 1.0f)));
        }
    return b;
}

/** Runs a whole buffer through processBlock in blocks of the given size. */
inline void process (QuarvelAudioProcessor& p, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        p.processBlock (view, midi);
    }
}

inline float peak (const juce::AudioBuffer<float>& b, int channel, int from = 0, int to = -1)
{
    if (to < 0)
        to = b.getNumSamples();
    float m = 0.0f;
    for (int i = from; i < to; ++i)
        m = std::max (m, std::abs (b.getSample (channel, i)));
    return m;
}

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}
} // namespace ChainTest
