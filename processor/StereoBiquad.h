#pragma once

#include <juce_dsp/juce_dsp.h>

#include "StereoPair.h"

/** A second-order section for two channels sharing one coefficient set.
    Same transposed direct form II arithmetic as juce::dsp::IIR::Filter, in the same order,
    with both channels in one StereoPair. */
class StereoBiquad
{
public:
    using CoefficientsPtr = juce::dsp::IIR::Coefficients<float>::Ptr;

    /** Takes a reference to a second-order set and clears the state. */
    void setCoefficients (CoefficientsPtr newCoefficients) noexcept
    {
        coefficients = std::move (newCoefficients);
        jassert (coefficients != nullptr && coefficients->getFilterOrder() == 2);
        const auto* raw = coefficients->getRawCoefficients();
        for (int i = 0; i < numCoefficients; ++i)
            c[i] = raw[i];
        reset();
    }

    void reset() noexcept { s0 = s1 = StereoPair::both (0.0f); }

    /** The filter as plain values, for a loop to keep in registers; hand it back with store(). */
    struct Kernel
    {
        StereoPair b0, b1, b2, a1, a2, s0, s1;

        StereoPair process (StereoPair x) noexcept
        {
            const auto y = (b0 * x) + s0;
            s0 = (b1 * x) - (a1 * y) + s1;
            s1 = (b2 * x) - (a2 * y);
            return y;
        }
    };

    Kernel kernel() const noexcept
    {
        using P = StereoPair;
        return { P::both (c[0]), P::both (c[1]), P::both (c[2]), P::both (c[3]), P::both (c[4]), s0, s1 };
    }

    /** Takes the kernel's state; with leftOnly the right channel keeps the state it had. */
    void store (const Kernel& k, bool leftOnly = false) noexcept
    {
        s0 = leftOnly ? Stereo::leftOf (k.s0, s0) : k.s0;
        s1 = leftOnly ? Stereo::leftOf (k.s1, s1) : k.s1;
    }

    StereoPair processPair (StereoPair x) noexcept
    {
        auto k = kernel();
        const auto y = k.process (x);
        store (k);
        return y;
    }

    const CoefficientsPtr& getCoefficients() const noexcept { return coefficients; }

private:
    static constexpr int numCoefficients = 5; // b0, b1, b2, a1, a2 (a0 normalised to 1)
    CoefficientsPtr coefficients;
    float c[numCoefficients] { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    StereoPair s0 = StereoPair::both (0.0f), s1 = StereoPair::both (0.0f);
};
