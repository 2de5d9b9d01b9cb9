#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

/** A linear ramp with the arithmetic of juce::SmoothedValue<float, Linear>, value for value,
    that can also write a stretch of its values in one tight loop: the chain takes a whole
    stretch of a ramp at once. */
class LinearSmoother
{
public:
    void reset (double sampleRate, double rampLengthInSeconds) noexcept
    {
        jassert (sampleRate > 0 && rampLengthInSeconds >= 0);
        stepsToTarget = (int) std::floor (rampLengthInSeconds * sampleRate);
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (float newValue) noexcept
    {
        target = current = newValue;
        countdown = 0;
    }

    void setTargetValue (float newValue) noexcept
    {
        if (newValue == target)
            return;
        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (newValue);
            return;
        }
        target = newValue;
        countdown = stepsToTarget;
        step = (target - current) / (float) countdown;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }

    float getNextValue() noexcept
    {
        if (! isSmoothing())
            return target;
        --countdown;
        if (isSmoothing())
            current += step;
        else
            current = target;
        return current;
    }

    /** The next n values, as n calls of getNextValue give them. */
    void fill (float* out, int n) noexcept { take<true> (out, n); }

    /** Moves on n values, as n calls of getNextValue would. */
    void advance (int n) noexcept { take<false> (nullptr, n); }

private:
    template <bool write>
    void take (float* out, int n) noexcept
    {
        int i = 0;
        if (countdown > 0)
        {
            // Every step of the ramp but its last adds the step; the last lands on the target.
            const auto additions = std::min (n, countdown - 1);
            auto value = current;
            for (; i < additions; ++i)
            {
                value += step;
                if constexpr (write)
                    out[i] = value;
            }
            current = value;
            countdown -= additions;
            if (i < n)
            {
                current = target;
                countdown = 0;
            }
        }
        if constexpr (write)
            std::fill (out + i, out + n, target);
    }

    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, stepsToTarget = 0;
};
