#pragma once

#include <juce_dsp/juce_dsp.h>

#include "LaggedSeries.h"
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

    /** Whether the states are finite: the left lane's, and the right one's when both is set. */
    bool stateFinite (bool both) const noexcept { return ! Stereo::anyNotFinite (s0, s1, both); }
    /** Whether every state of both lanes is at most bound in magnitude (never for NaN). */
    bool stateWithin (float bound) const noexcept { return Stereo::within (s0, s1, bound); }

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

    /** One section feeding another, run as one: with SSE2 the first section's frame and the
        second's frame before share one register, each lane doing its section's own arithmetic.
        So the output comes one frame late: prime() takes the first frame, push() each further
        one and returns the previous frame's output, flush() the last one. */
#if defined(__SSE2__)
    struct Series : LaggedSeries<Series>
    {
        __m128 b0, b1, b2, a1, a2;

        Series (const StereoBiquad& first, const StereoBiquad& second) noexcept
        {
            const auto f = first.kernel(), g = second.kernel();
            b0 = joined (f.b0, g.b0);
            b1 = joined (f.b1, g.b1);
            b2 = joined (f.b2, g.b2);
            a1 = joined (f.a1, g.a1);
            a2 = joined (f.a2, g.a2);
            stateA = joined (f.s0, g.s0);
            stateB = joined (f.s1, g.s1);
        }

        void store (StereoBiquad& first, StereoBiquad& second, bool leftOnly) const noexcept
        {
            Kernel part {};
            part.s0 = firstOf (stateA);
            part.s1 = firstOf (stateB);
            first.store (part, leftOnly);
            part.s0 = secondOf (stateA);
            part.s1 = secondOf (stateB);
            second.store (part, leftOnly);
        }

    private:
        friend struct LaggedSeries<Series>;

        /** One step of both sections, as Kernel::process. */
        __m128 step (__m128 in, __m128& firstOut) noexcept
        {
            auto& s0 = stateA;
            auto& s1 = stateB;
            const auto y = _mm_add_ps (_mm_mul_ps (b0, in), s0);
            s0 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, in), _mm_mul_ps (a1, y)), s1);
            s1 = _mm_sub_ps (_mm_mul_ps (b2, in), _mm_mul_ps (a2, y));
            firstOut = y;
            return y;
        }
    };
#else
    struct Series
    {
        Kernel first, second;
        StereoPair pendingFirst = StereoPair::both (0.0f);

        Series (const StereoBiquad& firstSection, const StereoBiquad& secondSection) noexcept
            : first (firstSection.kernel()), second (secondSection.kernel())
        {
        }

        void prime (StereoPair x) noexcept { pendingFirst = first.process (x); }

        StereoPair push (StereoPair x) noexcept
        {
            const auto out = second.process (pendingFirst);
            pendingFirst = first.process (x);
            return out;
        }

        StereoPair flush() noexcept { return second.process (pendingFirst); }

        void store (StereoBiquad& firstSection, StereoBiquad& secondSection, bool leftOnly) const noexcept
        {
            firstSection.store (first, leftOnly);
            secondSection.store (second, leftOnly);
        }
    };
#endif

private:
    static constexpr int numCoefficients = 5; // b0, b1, b2, a1, a2 (a0 normalised to 1)
    CoefficientsPtr coefficients;
    float c[numCoefficients] { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    StereoPair s0 = StereoPair::both (0.0f), s1 = StereoPair::both (0.0f);
};
