/*
 * Turns per-block peak levels into smoothed peak states and 0..1 display positions for the input
 * and output meters. On the audio side, updateMeter jumps straight to any higher peak and releases
 * exponentially with a 0.1 s constant. When audio has stopped for at least 50 ms, the timer's
 * stepMeters decays both states with a 0.15 s constant and zeroes them below 1e-5.
 * meterPositionForDb maps decibels onto the curve the display uses.
 */
#include "QuarvelAudioProcessor.h"

namespace
{
constexpr double meterReleaseSeconds = (double) 0.1f; // the float constant widened, as the ballistics were tuned
constexpr float meterFloorGain = 1.0e-7f;
constexpr float meterFloorDb = -80.0f;
constexpr float meterPositionCut = 0.0005f; // a sliver this small reads as an empty meter

// Below -30 dB one straight line, above -18 dB another, smoothstep between.
constexpr float blendStartDb = -30.0f;
constexpr float blendWidthDb = 12.0f;
constexpr float lowSpanDb = 56.0f;
constexpr float highTopDb = -24.0f;
constexpr float highSpanDb = 24.0f;

constexpr double hostIdleTimeoutSeconds = 0.2;
constexpr double audioRunningWithinSeconds = 0.05;
constexpr double firstDecayStepSeconds = 1.0 / 60.0;
constexpr double decayTimeConstantSeconds = 0.15;
constexpr float meterSilentState = 1.0e-5f;

float positionForState (float state) noexcept
{
    // The gain floor of 1e-7 is -140 dB, which lies below the -80 dB floor and maps to 0.
    return QuarvelAudioProcessor::meterPositionForDb (20.0f * std::log10 (std::max (meterFloorGain, state)));
}
} // namespace

float QuarvelAudioProcessor::meterPositionForDb (float levelDb) noexcept
{
    // NaN also fails this test and so maps to 0.
    if (! (levelDb > meterFloorDb))
        return 0.0f;

    const auto b = std::min (levelDb, 0.0f);
    const auto d = std::clamp ((b - blendStartDb) / blendWidthDb, 0.0f, 1.0f);
    const auto low = (b - meterFloorDb) / lowSpanDb * 0.5f;
    const auto high = (b - highTopDb) / highSpanDb * 0.5f + 0.5f;
    // This is a smoothstep blend. At -30 dB the low line gives 50/56·0.5 ≈ 0.446, at -18 dB the
    // high line gives 0.625, and 0 dB reaches exactly 1.
    const auto position = (3.0f - 2.0f * d) * (d * d) * (high - low) + low;

    if (! std::isfinite (position) || position < meterPositionCut)
        return 0.0f;
    return std::min (position, 1.0f);
}

void QuarvelAudioProcessor::updateMeter (std::atomic<float>& peakState, std::atomic<float>& meterValue, float blockPeak,
                                         double sampleRate, int numSamples) noexcept
{
    const auto peak = std::isfinite (blockPeak) && blockPeak > 0.0f ? blockPeak : 0.0f;

    auto release = 1.0f;
    if (sampleRate > 1.0 && numSamples > 0)
    {
        const auto seconds = (double) numSamples / sampleRate;
        if (seconds > 0.0)
            release = (float) std::exp (-seconds / meterReleaseSeconds);
    }

    const auto old = peakState.load (std::memory_order_relaxed);
    // A peak at or above the old state is taken at once; a lower peak only pulls the state toward
    // it.
    const auto state = peak >= old ? peak : (1.0f - release) * peak + release * old;
    peakState.store (state, std::memory_order_relaxed);
    meterValue.store (positionForState (state), std::memory_order_relaxed);
}

void QuarvelAudioProcessor::timerCallback()
{
    stepMeters (juce::Time::getMillisecondCounterHiRes() * 0.001);

    if (uiRefreshDeferred.exchange (false))
        requestUiRefresh();
}

void QuarvelAudioProcessor::stepMeters (double nowSeconds) noexcept
{
    const auto idle = nowSeconds - lastProcessTime.load (std::memory_order_relaxed);
    if (idle >= hostIdleTimeoutSeconds)
        hostActive.store (false, std::memory_order_relaxed);

    // Audio ran within the last 50 ms, so updateMeter owns the decay. The timestamp is refreshed
    // so the next idle step measures from now.
    if (idle < audioRunningWithinSeconds)
    {
        lastMeterDecayTime.store (nowSeconds, std::memory_order_relaxed);
        return;
    }

    const auto lastDecay = lastMeterDecayTime.load (std::memory_order_relaxed);
    // The first decay step, before any timestamp exists, assumes one 60 Hz tick.
    const auto dt = lastDecay > 0.0 ? nowSeconds - lastDecay : firstDecayStepSeconds;
    lastMeterDecayTime.store (nowSeconds, std::memory_order_relaxed);

    // dt is clamped to 0.15 s, so a late tick shrinks the state by at most a factor of e in one
    // step.
    const auto k = (float) std::exp (-std::clamp (dt, 0.0, decayTimeConstantSeconds) / decayTimeConstantSeconds);
    const auto in = inputPeakState.load (std::memory_order_relaxed) * k;
    const auto out = outputPeakState.load (std::memory_order_relaxed) * k;

    if (in < meterSilentState && out < meterSilentState)
    {
        for (auto* v : { &inputPeakState, &outputPeakState, &inputMeterValue, &outputMeterValue })
            v->store (0.0f, std::memory_order_relaxed);
        return;
    }

    inputPeakState.store (in, std::memory_order_relaxed);
    outputPeakState.store (out, std::memory_order_relaxed);
    inputMeterValue.store (positionForState (in), std::memory_order_relaxed);
    outputMeterValue.store (positionForState (out), std::memory_order_relaxed);
}
