#pragma once

#include <juce_dsp/juce_dsp.h>

/** A second-order section for two channels sharing one coefficient set.
    Same transposed direct form II arithmetic as juce::dsp::IIR::Filter, in the same order,
    kept inline so the chain's per-sample loop has no call or order check per sample. */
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

    void reset() noexcept
    {
        for (auto& channel : state)
            channel[0] = channel[1] = 0.0f;
    }

    float processSample (int channel, float x) noexcept
    {
        auto& s = state[channel];
        const auto y = (c[0] * x) + s[0];
        s[0] = (c[1] * x) - (c[3] * y) + s[1];
        s[1] = (c[2] * x) - (c[4] * y);
        return y;
    }

    const CoefficientsPtr& getCoefficients() const noexcept { return coefficients; }

private:
    static constexpr int numCoefficients = 5; // b0, b1, b2, a1, a2 (a0 normalised to 1)
    CoefficientsPtr coefficients;
    float c[numCoefficients] { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    float state[2][2] {};
};
