#pragma once

#include <juce_dsp/juce_dsp.h>

#include "StereoPair.h"

#include <vector>

/** Two-channel fractional delay with linear interpolation.
    Reads and writes as juce::dsp::DelayLine<float, Linear> (same buffer walk and interpolation),
    with both channels' samples side by side and one position for both. Every frame is written
    twice, one buffer length apart, so a read never wraps. Storage is sized in prepare only. */
class PhaseDelayLine
{
public:
    /** Allocates: message thread or prepare only. */
    void setMaximumDelayInSamples (int maxDelayInSamples)
    {
        jassert (maxDelayInSamples >= 0);
        totalSize = std::max (4, maxDelayInSamples + 1);
        buffer.assign (storageSize(), 0.0f);
        reset();
    }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        jassert (spec.numChannels > 0 && spec.numChannels <= 2);
        juce::ignoreUnused (spec);
        buffer.resize (storageSize());
        reset();
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

    void reset() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        cursor.data = cursor.write = buffer.data();
        cursor.totalSize = totalSize;
    }

    /** The line as plain values, for a loop to keep in registers; hand it back with store(). */
    struct Cursor
    {
        float* data = nullptr;  // first frame of the buffer
        float* write = nullptr; // the frame written next
        int totalSize = 4;
        int readOffset = 0; // 2 x the whole samples of the delay
        float delayFrac = 0.0f;

        /** Delay used by the following frames, limited to 0..maximum. */
        void setDelay (float newDelay) noexcept
        {
            const auto upper = (float) (totalSize - 1);
            const auto delay = ! (newDelay > 0.0f) ? 0.0f : (newDelay > upper ? upper : newDelay); // NaN reads as 0
            const auto delayInt = static_cast<int> (std::floor (delay));
            readOffset = 2 * delayInt;
            delayFrac = delay - (float) delayInt;
        }

        /** Writes one frame and reads the frame the delay asks for. */
        StereoPair pushPop (StereoPair frame) noexcept
        {
            frame.store (write);
            frame.store (write + 2 * totalSize);
            const auto* read = write + readOffset;
            const auto value1 = StereoPair::load (read);
            const auto value2 = StereoPair::load (read + 2);
            write = write == data ? data + 2 * (totalSize - 1) : write - 2;
            return value1 + StereoPair::both (delayFrac) * (value2 - value1);
        }
    };

    Cursor getCursor() const noexcept { return cursor; }

    void store (const Cursor& c) noexcept { cursor = c; }

    void setDelay (float newDelay) noexcept { cursor.setDelay (newDelay); }

    StereoPair pushPop (StereoPair frame) noexcept
    {
        auto c = getCursor();
        const auto out = c.pushPop (frame);
        store (c);
        return out;
    }

private:
    size_t storageSize() const noexcept { return (size_t) totalSize * 4; } // two copies of stereo frames

    std::vector<float> buffer;
    int totalSize = 4;
    Cursor cursor;
};
