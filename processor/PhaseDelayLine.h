#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** Two-channel fractional delay with linear interpolation.
    Reads and writes exactly as juce::dsp::DelayLine<float, Linear> (same buffer walk and
    interpolation), without the per-sample modulo; storage is sized in prepare only. */
class PhaseDelayLine
{
public:
    /** Allocates: message thread or prepare only. */
    void setMaximumDelayInSamples (int maxDelayInSamples)
    {
        jassert (maxDelayInSamples >= 0);
        totalSize = std::max (4, maxDelayInSamples + 1);
        for (auto& b : buffer)
            b.assign ((size_t) totalSize, 0.0f);
        reset();
    }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        jassert (spec.numChannels > 0 && spec.numChannels <= 2);
        juce::ignoreUnused (spec);
        for (auto& b : buffer)
            b.resize ((size_t) totalSize);
        reset();
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

    void reset() noexcept
    {
        for (auto& b : buffer)
            std::fill (b.begin(), b.end(), 0.0f);
        writePos[0] = writePos[1] = readPos[0] = readPos[1] = 0;
    }

    /** Delay used by the following pops, limited to 0..maximum. */
    void setDelay (float newDelay) noexcept
    {
        const auto upper = (float) (totalSize - 1);
        delay = ! (newDelay > 0.0f) ? 0.0f : (newDelay > upper ? upper : newDelay); // NaN reads as 0
        delayInt = static_cast<int> (std::floor (delay));
        delayFrac = delay - (float) delayInt;
    }

    void pushSample (int channel, float sample) noexcept
    {
        auto& w = writePos[channel];
        buffer[(size_t) channel][(size_t) w] = sample;
        w = w == 0 ? totalSize - 1 : w - 1;
    }

    float popSample (int channel) noexcept
    {
        auto& r = readPos[channel];
        auto index1 = r + delayInt;
        auto index2 = index1 + 1;
        if (index2 >= totalSize)
        {
            index1 -= index1 >= totalSize ? totalSize : 0;
            index2 -= totalSize;
        }
        const auto* data = buffer[(size_t) channel].data();
        const auto value1 = data[index1];
        const auto value2 = data[index2];
        r = r == 0 ? totalSize - 1 : r - 1;
        return value1 + delayFrac * (value2 - value1);
    }

private:
    std::vector<float> buffer[2];
    int writePos[2] {}, readPos[2] {};
    int totalSize = 4;
    float delay = 0.0f, delayFrac = 0.0f;
    int delayInt = 0;
};
