#pragma once

#include <juce_dsp/juce_dsp.h>

#include "LaggedSeries.h"
#include "StereoPair.h"

/** Two-channel topology-preserving state-variable filter (high- or low-pass).
    Same coefficient and per-sample arithmetic as juce::dsp::StateVariableTPTFilter<float>,
    with both channels in one StereoPair and fixed storage, so neither processing nor a cutoff
    change can allocate. */
class StereoTptFilter
{
public:
    using Type = juce::dsp::StateVariableTPTFilterType;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        jassert (spec.sampleRate > 0 && spec.numChannels > 0 && spec.numChannels <= 2);
        sampleRate = spec.sampleRate;
        reset();
        update();
    }

    void setType (Type newType) noexcept { highPass = newType == Type::highpass; }
    bool isHighPass() const noexcept { return highPass; }

    void setResonance (float newResonance) noexcept
    {
        resonance = newResonance;
        update();
    }

    /** Recomputes the coefficients only when the cutoff really changes (the result would be identical). */
    void setCutoffFrequency (float newCutoffHz) noexcept
    {
        jassert (newCutoffHz > 0.0f && newCutoffHz < (float) (sampleRate * 0.5));
        if (newCutoffHz == cutoffHz)
            return;
        cutoffHz = newCutoffHz;
        update();
    }

    float getCutoffFrequency() const noexcept { return cutoffHz; }

    void reset() noexcept { s1 = s2 = StereoPair::both (0.0f); }

    /** Whether the states are finite: the left lane's, and the right one's when both is set. */
    bool stateFinite (bool both) const noexcept { return ! Stereo::anyNotFinite (s1, s2, both); }
    /** Whether every state of both lanes is at most bound in magnitude (never for NaN). */
    bool stateWithin (float bound) const noexcept { return Stereo::within (s1, s2, bound); }

    /** The per-sample factors for a cutoff at this filter's rate and resonance. */
    struct Coefficients
    {
        float g, h, gR2; // gR2 = g + R2, as the per-sample formula adds them
    };

    Coefficients coefficientsFor (float newCutoffHz) const noexcept
    {
        const auto newG = static_cast<float> (std::tan (juce::MathConstants<double>::pi * newCutoffHz / sampleRate));
        const auto r2 = static_cast<float> (1.0 / resonance);
        const auto newH = static_cast<float> (1.0 / (1.0 + r2 * newG + newG * newG));
        return { newG, newH, newG + r2 };
    }

    /** The filter as plain values, for a loop to keep in registers; hand it back with store(). */
    struct Kernel
    {
        StereoPair g, h, gR2, s1, s2;

        void setCoefficients (const Coefficients& c) noexcept
        {
            g = StereoPair::both (c.g);
            h = StereoPair::both (c.h);
            gR2 = StereoPair::both (c.gR2);
        }

        template <bool highPassOutput>
        StereoPair process (StereoPair x) noexcept
        {
            const auto yHP = h * (x - s1 * gR2 - s2);

            const auto yBP = yHP * g + s1;
            s1 = yHP * g + yBP;

            const auto yLP = yBP * g + s2;
            s2 = yBP * g + yLP;

            if constexpr (highPassOutput)
                return yHP;
            else
                return yLP;
        }
    };

    Kernel kernel() const noexcept
    {
        Kernel k { {}, {}, {}, s1, s2 };
        k.setCoefficients ({ g, h, g + R2 });
        return k;
    }

    /** Takes the kernel's state; with leftOnly the right channel keeps the state it had. */
    void store (const Kernel& k, bool leftOnly = false) noexcept
    {
        s1 = leftOnly ? Stereo::leftOf (k.s1, s1) : k.s1;
        s2 = leftOnly ? Stereo::leftOf (k.s2, s2) : k.s2;
    }

    StereoPair processPair (StereoPair x) noexcept
    {
        auto k = kernel();
        const auto y = highPass ? k.process<true> (x) : k.process<false> (x);
        store (k);
        return y;
    }

    /** A high-pass feeding a low-pass, run as one: with SSE2 the high-pass of a frame and the
        low-pass of the frame before share one register, each lane doing its filter's own
        arithmetic. So the low-pass output comes one frame late: prime() takes the first frame,
        push() each further one and returns the previous frame's output, flush() the last one. */
#if defined(__SSE2__)
    struct Series : LaggedSeries<Series>
    {
        __m128 g, h, gR2;

        Series (const StereoTptFilter& highPassFilter, const StereoTptFilter& lowPassFilter) noexcept
        {
            const auto hp = highPassFilter.kernel(), lp = lowPassFilter.kernel();
            g = joined (hp.g, lp.g);
            h = joined (hp.h, lp.h);
            gR2 = joined (hp.gR2, lp.gR2);
            stateA = joined (hp.s1, lp.s1);
            stateB = joined (hp.s2, lp.s2);
        }

        void store (StereoTptFilter& highPassFilter, StereoTptFilter& lowPassFilter, bool leftOnly) const noexcept
        {
            Kernel part {};
            part.s1 = firstOf (stateA);
            part.s2 = firstOf (stateB);
            highPassFilter.store (part, leftOnly);
            part.s1 = secondOf (stateA);
            part.s2 = secondOf (stateB);
            lowPassFilter.store (part, leftOnly);
        }

    private:
        friend struct LaggedSeries<Series>;

        /** One step of both filters, as Kernel::process. */
        __m128 step (__m128 in, __m128& highPassOut) noexcept
        {
            auto& s1 = stateA;
            auto& s2 = stateB;
            const auto yHP = _mm_mul_ps (h, _mm_sub_ps (_mm_sub_ps (in, _mm_mul_ps (s1, gR2)), s2));
            const auto yBP = _mm_add_ps (_mm_mul_ps (yHP, g), s1);
            s1 = _mm_add_ps (_mm_mul_ps (yHP, g), yBP);
            const auto yLP = _mm_add_ps (_mm_mul_ps (yBP, g), s2);
            s2 = _mm_add_ps (_mm_mul_ps (yBP, g), yLP);
            highPassOut = yHP;
            return yLP;
        }
    };
#else
    struct Series
    {
        Kernel highPass, lowPass;
        StereoPair pendingHighPass = StereoPair::both (0.0f);

        Series (const StereoTptFilter& highPassFilter, const StereoTptFilter& lowPassFilter) noexcept
            : highPass (highPassFilter.kernel()), lowPass (lowPassFilter.kernel())
        {
        }

        void prime (StereoPair x) noexcept { pendingHighPass = highPass.process<true> (x); }

        StereoPair push (StereoPair x) noexcept
        {
            const auto out = lowPass.process<false> (pendingHighPass);
            pendingHighPass = highPass.process<true> (x);
            return out;
        }

        StereoPair flush() noexcept { return lowPass.process<false> (pendingHighPass); }

        void store (StereoTptFilter& highPassFilter, StereoTptFilter& lowPassFilter, bool leftOnly) const noexcept
        {
            highPassFilter.store (highPass, leftOnly);
            lowPassFilter.store (lowPass, leftOnly);
        }
    };
#endif

private:
    void update() noexcept
    {
        const auto c = coefficientsFor (cutoffHz);
        g = c.g;
        h = c.h;
        R2 = static_cast<float> (1.0 / resonance);
    }

    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    StereoPair s1 = StereoPair::both (0.0f), s2 = StereoPair::both (0.0f);
    double sampleRate = 44100.0;
    bool highPass = false;
    float cutoffHz = 1000.0f;
    float resonance = static_cast<float> (1.0 / std::sqrt (2.0));
};
