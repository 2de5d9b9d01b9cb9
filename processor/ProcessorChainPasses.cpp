// The per-sample part of the chain. Stages run as passes over short stretches of frames: the
// filters' feedback paths limit how fast a pass over frames can go, while the cube roots and tanh
// of different frames overlap freely. Every pass keeps each stage's own per-frame order, so the
// result is the same as running the whole chain frame by frame.
#include "ParameterReading.h"
#include "SignalChainBlock.h"

using ParameterReading::finiteOrZero;
using SignalChainBlock::fadeFloor;
using SignalChainBlock::saturationDrive;

namespace
{
/** A smoothed value at frame i: the ramp's table while ramping, else the block's constant. */
template <bool ramping>
float at (const float* table, float steady, int i) noexcept
{
    if constexpr (ramping)
        return table[i];
    else
        return steady;
}
} // namespace

template <bool ramping, bool stereo, bool linked>
void QuarvelAudioProcessor::runChain (float* left, float* right, int numSamples, BlockSettings& block) noexcept
{
    auto& k = scratch;
    constexpr auto stretch = ChainScratch::frames;

    if constexpr (! ramping)
    {
        // Steady: every smoothed value is a constant of the block.
        const auto hpf = hpfSmoother.getCurrentValue(), lpf = lpfSmoother.getCurrentValue();
        preHpf.setCutoffFrequency (hpf);
        postHpf.setCutoffFrequency (hpf);
        preLpf.setCutoffFrequency (lpf);
        postLpf.setCutoffFrequency (lpf);
        phaseDelayLine.setDelay (std::clamp (finiteOrZero (delaySmoother.getCurrentValue()), 0.0f, (float) maxDelaySamples));
    }

    for (int start = 0; start < numSamples; start += stretch)
    {
        const auto count = std::min (stretch, numSamples - start);
        float* const data[2] = { left + start, stereo ? right + start : nullptr };

        if constexpr (ramping)
        {
            // Each smoother steps once per frame, in its own loop: they are independent.
            const auto fill = [count] (Smoother& smoother, float* out) noexcept
            {
                for (int i = 0; i < count; ++i)
                    out[i] = smoother.getNextValue();
            };
            fill (inputGainSmoother, k.inputGain);
            fill (outputGainSmoother, k.outputGain);
            fill (mixSmoother, k.mix);
            fill (activeSmoother, k.active);
            fill (placementSmoother, k.placement);
            fill (polaritySmoother, k.polarity);
            fill (delaySmoother, k.delay);
            fill (pedalOutputSmoother, k.pedalOutput);
            for (int i = 0; i < count; ++i)
                snapSmoother.getNextValue(); // the pedal keeps the block-start coefficients
            fill (hpfSmoother, k.hpf);
            fill (lpfSmoother, k.lpf);
            for (int i = 0; i < count; ++i)
                k.delay[i] = std::clamp (finiteOrZero (k.delay[i]), 0.0f, (float) maxDelaySamples);
        }

        for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
            for (int i = 0; i < count; ++i)
            {
                const auto x = data[ch][i];
                k.dry[ch][i] = std::isfinite (x) ? x : 0.0f;
            }

        // A reset inside the stretch restarts the passes on the frames after it.
        for (int from = 0; from < count;)
            from = runStretch<ramping, stereo, linked> (data, from, count, block);
    }
}

template <bool ramping, bool stereo, bool linked>
int QuarvelAudioProcessor::runStretch (float* const* data, int from, int count, BlockSettings& block) noexcept
{
    constexpr int numChannels = stereo ? 2 : 1;
    auto& k = scratch;
    const auto& pedal = block.pedal;
    const auto& limiter = block.limiter;

    // Per-frame value of a smoother: the ramp's table, or the steady value.
    const auto inputGainSteady = inputGainSmoother.getCurrentValue();
    const auto outputGainSteady = outputGainSmoother.getCurrentValue();
    const auto mixSteady = mixSmoother.getCurrentValue();
    const auto activeSteady = activeSmoother.getCurrentValue();
    const auto placementSteady = placementSmoother.getCurrentValue();
    const auto polaritySteady = polaritySmoother.getCurrentValue();
    const auto pedalOutputSteady = pedalOutputSmoother.getCurrentValue();

    // Input gain, filters before the pedal (cross-faded by 1 - placement), the pedal's input high-pass.
    auto inputPeak = block.inputPeak;
    for (int i = from; i < count; ++i)
    {
        if constexpr (ramping)
        {
            preHpf.setCutoffFrequency (k.hpf[i]);
            preLpf.setCutoffFrequency (k.lpf[i]);
        }
        const auto gain = at<ramping> (k.inputGain, inputGainSteady, i);
        const auto weight = 1.0f - at<ramping> (k.placement, placementSteady, i);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto v = k.dry[ch][i] * gain;
            if (std::isfinite (v))
                inputPeak = std::max (inputPeak, std::abs (v));
            if (weight > fadeFloor)
                v = v + (preLpf.processSample (ch, preHpf.processSample (ch, v)) - v) * weight;
            k.work[ch][i] = preCompressorHighPass.processSample (ch, v);
        }
    }
    block.inputPeak = inputPeak;

    // Compressor targets: independent per frame, so their cube roots overlap.
    if constexpr (linked)
    {
        for (int i = from; i < count; ++i)
            k.detector[i] = std::max (std::max (std::abs (k.work[0][i]), std::abs (k.work[1][i])), pedal.detectorFloor);
        SnapPedal::compressorTargets (k.detector + from, k.target[0] + from, count - from, pedal);
    }
    else
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            for (int i = from; i < count; ++i)
                k.detector[i] = std::max (std::abs (k.work[ch][i]), pedal.detectorFloor);
            SnapPedal::compressorTargets (k.detector + from, k.target[ch] + from, count - from, pedal);
        }
    }

    // The compressor's gain smoother, then the rest of the pedal: high-pass, low-pass, output level.
    // One loop, so the smoother's and the filters' feedback paths run side by side.
    {
        auto gains = compressorGain;
        for (int i = from; i < count; ++i)
        {
            const auto pedalOutput = at<ramping> (k.pedalOutput, pedalOutputSteady, i);
            float applied[2];
            if constexpr (linked)
            {
                applied[0] = applied[1] = SnapPedal::smoothCompressorGain (gains[SnapPedal::linkedGain], k.target[0][i], pedal)
                                          * pedal.makeupLinear;
            }
            else
            {
                for (int ch = 0; ch < numChannels; ++ch)
                    applied[ch] = SnapPedal::smoothCompressorGain (gains[(size_t) ch], k.target[ch][i], pedal) * pedal.makeupLinear;
            }
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto v = postCompressorHighPass.processSample (ch, k.work[ch][i] * applied[ch]);
                k.work[ch][i] = pedalLowPass.processSample (ch, v) * pedalOutput;
            }
        }
        compressorGain = gains;
    }

    // Saturation, skipped while the bypass fade is fully out.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        if constexpr (ramping)
        {
            std::copy (k.work[ch] + from, k.work[ch] + count, k.target[ch] + from);
            SnapPedal::saturateInPlace (k.target[ch] + from, count - from, saturationDrive);
            for (int i = from; i < count; ++i)
                if (k.active[i] > fadeFloor)
                    k.work[ch][i] = k.target[ch][i];
        }
        else if (activeSteady > fadeFloor)
        {
            SnapPedal::saturateInPlace (k.work[ch] + from, count - from, saturationDrive);
        }
    }

    // Filters after the pedal, cross-faded by placement, then the output gain.
    for (int i = from; i < count; ++i)
    {
        if constexpr (ramping)
        {
            postHpf.setCutoffFrequency (k.hpf[i]);
            postLpf.setCutoffFrequency (k.lpf[i]);
        }
        const auto weight = at<ramping> (k.placement, placementSteady, i);
        const auto outputGain = at<ramping> (k.outputGain, outputGainSteady, i);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto v = k.work[ch][i];
            if (weight > fadeFloor)
                v = v + (postLpf.processSample (ch, postHpf.processSample (ch, v)) - v) * weight;
            k.work[ch][i] = v * outputGain;
        }
    }

    // Limiter, phase delay, polarity and the dry/wet mix with the bypass fade.
    for (int i = from; i < count; ++i)
    {
        float s[2] = { k.work[0][i], stereo ? k.work[1][i] : 0.0f };
        SnapPedal::limitSample (s[0], s[1], stereo, linked, limiter, limiterGain);

        // An absurd input can overflow the chain: count it as silence and clear every state,
        // so nothing stays NaN; the frames after this one are then run again from clean states.
        auto restart = false;
        if (! (std::isfinite (s[0]) && std::isfinite (s[1])))
        {
            resetChainStates();
            s[0] = finiteOrZero (s[0]);
            s[1] = finiteOrZero (s[1]);
            restart = true;
        }

        if constexpr (ramping)
            phaseDelayLine.setDelay (k.delay[i]);

        const auto polarity = at<ramping> (k.polarity, polaritySteady, i);
        const auto wetAmount = at<ramping> (k.mix, mixSteady, i) * at<ramping> (k.active, activeSteady, i);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            phaseDelayLine.pushSample (ch, s[ch]);
            auto wet = phaseDelayLine.popSample (ch) * polarity;
            if (! std::isfinite (wet))
            {
                resetChainStates();
                wet = 0.0f;
                restart = true;
            }
            const auto dry = k.dry[ch][i];
            const auto out = dry + (wet - dry) * wetAmount;
            data[ch][i] = out;
            if (std::isfinite (out))
                block.outputPeak[ch] = std::max (block.outputPeak[ch], std::abs (out));
        }

        if (restart)
            return i + 1;
    }
    return count;
}

template void QuarvelAudioProcessor::runChain<false, false, false> (float*, float*, int, BlockSettings&) noexcept;
template void QuarvelAudioProcessor::runChain<false, true, false> (float*, float*, int, BlockSettings&) noexcept;
template void QuarvelAudioProcessor::runChain<false, true, true> (float*, float*, int, BlockSettings&) noexcept;
template void QuarvelAudioProcessor::runChain<true, false, false> (float*, float*, int, BlockSettings&) noexcept;
template void QuarvelAudioProcessor::runChain<true, true, false> (float*, float*, int, BlockSettings&) noexcept;
template void QuarvelAudioProcessor::runChain<true, true, true> (float*, float*, int, BlockSettings&) noexcept;
