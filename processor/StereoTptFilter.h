#pragma once

#include <juce_dsp/juce_dsp.h>

/** Two-channel topology-preserving state-variable filter (high- or low-pass).
    Same coefficient and per-sample arithmetic as juce::dsp::StateVariableTPTFilter<float>,
    inline and with fixed storage so neither processing nor a cutoff change can allocate. */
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

    void reset() noexcept
    {
        for (auto& s : s1) s = 0.0f;
        for (auto& s : s2) s = 0.0f;
    }

    float processSample (int channel, float x) noexcept
    {
        auto& ls1 = s1[channel];
        auto& ls2 = s2[channel];

        const auto yHP = h * (x - ls1 * (g + R2) - ls2);

        const auto yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;

        const auto yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;

        return highPass ? yHP : yLP;
    }

private:
    void update() noexcept
    {
        g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate));
        R2 = static_cast<float> (1.0 / resonance);
        h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
    }

    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    float s1[2] {}, s2[2] {};
    double sampleRate = 44100.0;
    bool highPass = false;
    float cutoffHz = 1000.0f;
    float resonance = static_cast<float> (1.0 / std::sqrt (2.0));
};
