#pragma once

#include <juce_dsp/juce_dsp.h>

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
