#include "SnapPedal.h"

namespace SnapPedal
{
namespace
{
constexpr float sensitivityMax = 10.0f;
constexpr float snapMax = 100.0f;
constexpr float snapToUnit = 0.01f;

constexpr float topThresholdDb = -10.0f;
constexpr float thresholdSpanDb = 30.0f;     // Sensitivity 10 -> -40 dB
constexpr float snapThresholdDropDb = 6.0f;  // extra drop over the upper half of Snap
constexpr float baseMakeupDb = 3.0f;
constexpr float makeupSpanDb = 9.0f;

constexpr float aggroReleaseSeconds = 0.01f;
constexpr float safeReleaseSeconds = 0.15f;

float limit01 (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

float onePole (float timeMs, float sampleRate) noexcept
{
    return std::exp (-1.0f / std::max (1.0f, timeMs * 0.001f * sampleRate));
}
} // namespace

void setFilterPairCoefficients (StereoBiquad& stage, juce::dsp::IIR::Coefficients<float>::Ptr coefficients)
{
    stage.setCoefficients (std::move (coefficients));
}

Mapping mapControls (float sensitivity, float snap) noexcept
{
    const auto s = limit01 (sensitivity / sensitivityMax);
    const auto x = std::clamp (snap, 0.0f, snapMax) * snapToUnit;

    Mapping m {};
    m.thresholdDb = topThresholdDb - thresholdSpanDb * s;
    if (x > 0.5f)
        m.thresholdDb -= ((x - 0.5f) * 2.0f) * snapThresholdDropDb;
    m.makeupDb = baseMakeupDb + makeupSpanDb * s;

    // Two straight pieces meeting at Snap 50 (3 ms, 180 ms).
    if (x <= 0.5f)
    {
        m.attackMs = x * 2.0f * 2.0f + 1.0f;
        m.releaseMs = x * 150.0f * 2.0f + 30.0f;
    }
    else
    {
        m.attackMs = (x - 0.5f) * 37.0f * 2.0f + 3.0f;
        m.releaseMs = (x - 0.5f) * 320.0f * 2.0f + 180.0f;
    }
    return m;
}

Coefficients computeCoefficients (float sensitivity, float snap, float sampleRate) noexcept
{
    const auto m = mapControls (sensitivity, snap);
    Coefficients c;
    c.thresholdLinear = juce::Decibels::decibelsToGain (m.thresholdDb, minusInfinityDb);
    c.inverseThreshold = 1.0f / std::max (detectorFloor, c.thresholdLinear);
    c.makeupLinear = juce::Decibels::decibelsToGain (m.makeupDb, minusInfinityDb);
    c.attackCoef = onePole (m.attackMs, sampleRate);
    c.releaseCoef = onePole (m.releaseMs, sampleRate);
    return c;
}

float limiterThreshold() noexcept { return std::pow (10.0f, -0.0005f); }
float limiterCeiling() noexcept { return std::pow (10.0f, -0.00015f); }

float limiterReleaseCoefficient (int modeIndex, float sampleRate) noexcept
{
    const auto t = modeIndex == (int) LimiterMode::Aggro ? aggroReleaseSeconds : safeReleaseSeconds;
    return std::exp (-1.0f / (t * sampleRate));
}

LimiterValues limiterValues (int modeIndex, float releaseCoef) noexcept
{
    LimiterValues v;
    v.on = modeIndex != (int) LimiterMode::Off;
    v.threshold = limiterThreshold();
    v.ceiling = limiterCeiling();
    v.releaseCoef = releaseCoef;
    return v;
}

void changeLinking (GainStates& compressorGain, GainStates& limiterGain, bool toPerChannel) noexcept
{
    for (auto* gains : { &compressorGain, &limiterGain })
    {
        auto& g = *gains;
        for (auto& v : g)
            if (! std::isfinite (v))
                v = 1.0f;

        if (toPerChannel)
            g[leftGain] = g[rightGain] = g[linkedGain];
        else
            g[linkedGain] = std::min (g[leftGain], g[rightGain]);
    }
}
} // namespace SnapPedal
