// The per-sample part of the chain. Stages run as passes over short stretches of frames: the
// filters' feedback paths limit how fast a pass over frames can go, while the cube roots and tanh
// of different frames overlap freely. Every pass keeps each stage's own per-frame order, so the
// result is the same as running the whole chain frame by frame. Left and right travel together
// as one StereoPair; a mono block runs the same code with a silent right lane whose states are
// put back afterwards.
#include "ParameterReading.h"
#include "SignalChainBlock.h"
#include "StereoPair.h"

#include <type_traits>

using ParameterReading::finiteOrZero;
using SignalChainBlock::fadeFloor;
using SignalChainBlock::saturationDrive;

/** Level under which nothing in the chain can overflow: with the input (after the input gain) and
    every filter state at most this, even the largest gains of every stage together stay many
    decades below the float range. The delay line needs no bound of its own: a sample that large
    passes the pedal's high-passes, whose states then take far longer to decay than the line
    holds it. */
constexpr float overflowFreeLevel = 1.0e15f;

// The passes' loops must be inlined into each entry of the chain, so that each is compiled for
// that entry's target (see runChainWide).
#if defined(__GNUC__)
 #define QUARVEL_INLINE __attribute__ ((always_inline))
#else
 #define QUARVEL_INLINE
#endif

namespace
{
using Pair = StereoPair;

/** A smoothed value at frame i: the ramp's table while ramping, else the block's constant. */
template <bool ramping>
float at (const float* table, float steady, int i) noexcept
{
    if constexpr (ramping)
        return table[i];
    else
        return steady;
}

/** How a cross-faded filter pair runs over a stretch: never, every frame, or where its weight is on. */
enum Use
{
    useOff,
    useOn,
    usePerFrame
};
template <int use>
using UseTag = std::integral_constant<int, use>;

template <bool ramping>
Use filterUse (const float* table, float steady, bool inverted, int from, int count, bool moves) noexcept
{
    const auto on = [inverted] (float w) { return (inverted ? 1.0f - w : w) > fadeFloor; };
    if (! ramping || ! moves) // a table that holds still holds the steady value
    {
        juce::ignoreUnused (table, from, count);
        return on (steady) ? useOn : useOff;
    }
    else
    {
        int numOn = 0;
        for (int i = from; i < count; ++i)
            numOn += on (table[i]) ? 1 : 0;
        return numOn == 0 ? useOff : (numOn == count - from ? useOn : usePerFrame);
    }
}

/** Calls body with the use as a compile-time tag, so the frame loop carries no branch on it.
    Only a ramp can switch a filter pair on or off inside a stretch. */
template <bool ramping, typename Body>
QUARVEL_INLINE inline void withUse (Use use, Body&& body)
{
    if (use == useOn)
        body (UseTag<useOn> {});
    else if (ramping && use == usePerFrame)
        body (UseTag<ramping ? usePerFrame : useOn> {});
    else
        body (UseTag<useOff> {});
}

/** Calls body with a flag as a compile-time tag; without a ramp the flag is always false. */
template <bool ramping, typename Body>
QUARVEL_INLINE inline void withRampFlag (bool flag, Body&& body)
{
    if constexpr (ramping)
    {
        if (flag)
        {
            body (std::true_type {});
            return;
        }
    }
    juce::ignoreUnused (flag);
    body (std::false_type {});
}

/** Calls body with a flag as a compile-time tag; while ramping the flag is taken as true, which
    is always correct there and keeps the number of loop variants down. */
template <bool ramping, typename Body>
QUARVEL_INLINE inline void withSteadyFlag (bool flag, Body&& body)
{
    if constexpr (! ramping)
    {
        if (! flag)
        {
            body (std::false_type {});
            return;
        }
    }
    juce::ignoreUnused (flag);
    body (std::true_type {});
}

template <typename Body>
QUARVEL_INLINE inline void withFlag (bool flag, Body&& body)
{
    if (flag)
        body (std::true_type {});
    else
        body (std::false_type {});
}

/** Interleaves a stretch of input as frames, non-finite samples as 0; a missing right is silence.
    Returns the largest magnitude of the stretch. */
float loadFrames (const float* left, const float* right, float* frames, int count) noexcept
{
    int i = 0;
    float largest = 0.0f;
#if defined(__SSE2__)
    const auto maxFloat = _mm_set1_ps (std::numeric_limits<float>::max());
    const auto signMask = _mm_set1_ps (-0.0f);
    const auto clean = [&] (__m128 x) noexcept { return _mm_and_ps (x, _mm_cmple_ps (_mm_andnot_ps (signMask, x), maxFloat)); };
    auto peak = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4)
    {
        const auto l = clean (_mm_loadu_ps (left + i));
        const auto r = right != nullptr ? clean (_mm_loadu_ps (right + i)) : _mm_setzero_ps();
        _mm_storeu_ps (frames + 2 * i, _mm_unpacklo_ps (l, r));
        _mm_storeu_ps (frames + 2 * i + 4, _mm_unpackhi_ps (l, r));
        peak = _mm_max_ps (peak, _mm_max_ps (_mm_andnot_ps (signMask, l), _mm_andnot_ps (signMask, r)));
    }
    peak = _mm_max_ps (peak, _mm_movehl_ps (peak, peak));
    peak = _mm_max_ss (peak, _mm_shuffle_ps (peak, peak, _MM_SHUFFLE (1, 1, 1, 1)));
    largest = _mm_cvtss_f32 (peak);
#endif
    for (; i < count; ++i)
    {
        const auto l = left[i];
        const auto r = right != nullptr ? right[i] : 0.0f;
        frames[2 * i] = std::isfinite (l) ? l : 0.0f;
        frames[2 * i + 1] = std::isfinite (r) ? r : 0.0f;
        largest = std::max ({ largest, std::abs (frames[2 * i]), std::abs (frames[2 * i + 1]) });
    }
    return largest;
}

/** Largest finite magnitude of some samples, at least start. */
float finitePeak (const float* samples, int count, float start) noexcept
{
    int i = 0;
    auto largest = start;
#if defined(__SSE2__)
    const auto maxFloat = _mm_set1_ps (std::numeric_limits<float>::max());
    const auto signMask = _mm_set1_ps (-0.0f);
    auto peak = _mm_set1_ps (start);
    for (; i + 4 <= count; i += 4)
    {
        const auto m = _mm_andnot_ps (signMask, _mm_loadu_ps (samples + i));
        peak = _mm_max_ps (peak, _mm_and_ps (m, _mm_cmple_ps (m, maxFloat)));
    }
    peak = _mm_max_ps (peak, _mm_movehl_ps (peak, peak));
    peak = _mm_max_ss (peak, _mm_shuffle_ps (peak, peak, _MM_SHUFFLE (1, 1, 1, 1)));
    largest = _mm_cvtss_f32 (peak);
#endif
    for (; i < count; ++i)
        if (std::isfinite (samples[i]))
            largest = std::max (largest, std::abs (samples[i]));
    return largest;
}

/** Each lane as it is when finite, else 0. */
Pair finiteOrZero (Pair v) noexcept
{
    return Pair::of (ParameterReading::finiteOrZero (v.left()), ParameterReading::finiteOrZero (v.right()));
}

/** dry + (wet - dry) * amount in double, for when the float form overflows: never beyond the
    larger of the two, so finite again. */
Pair blendInDouble (Pair dry, Pair wet, float amount) noexcept
{
    const auto blend = [amount] (float d, float w) { return (float) ((double) d + ((double) w - (double) d) * (double) amount); };
    return Pair::of (blend (dry.left(), wet.left()), blend (dry.right(), wet.right()));
}

/** A stage's gain states as a pair; linked, the one gain in both lanes. */
template <bool linked>
QUARVEL_INLINE inline Pair loadGains (const SnapPedal::GainStates& g) noexcept
{
    return linked ? Pair::both (g[SnapPedal::linkedGain]) : Pair::of (g[SnapPedal::leftGain], g[SnapPedal::rightGain]);
}

/** Stores a pair back into a stage's gain states; a mono block keeps the right one. */
template <bool linked, bool leftOnly>
QUARVEL_INLINE inline void storeGains (SnapPedal::GainStates& g, Pair v) noexcept
{
    if constexpr (linked)
    {
        g[SnapPedal::linkedGain] = v.left();
    }
    else
    {
        g[SnapPedal::leftGain] = v.left();
        if constexpr (! leftOnly)
            g[SnapPedal::rightGain] = v.right();
    }
}

/** v + (filtered - v) * weight: a filter pair cross-faded by its weight. */
template <int use, typename Filter>
QUARVEL_INLINE inline Pair crossFade (Pair v, float weight, Filter&& filter) noexcept
{
    if constexpr (use == useOff)
    {
        juce::ignoreUnused (weight, filter);
        return v;
    }
    else
    {
        if constexpr (use == usePerFrame)
            if (! (weight > fadeFloor))
                return v;
        return v + (filter (v) - v) * Pair::both (weight);
    }
}
} // namespace

// Both are inlined whole into each entry below.
template <bool ramping, bool stereo, bool linked>
[[gnu::always_inline]] inline int QuarvelAudioProcessor::runChain (float* left, float* right, int numSamples, int first,
                                                                   BlockSettings& block) noexcept
{
    auto& k = scratch;
    constexpr auto stretch = ChainScratch::frames;

    if constexpr (! ramping)
    {
        // Steady: every smoothed value is a constant of the block.
        setCutoffs (hpfSmoother.getCurrentValue(), lpfSmoother.getCurrentValue());
        phaseDelayLine.setDelay (std::clamp (finiteOrZero (delaySmoother.getCurrentValue()), 0.0f, (float) maxDelaySamples));
    }

    for (int start = first; start < numSamples; start += stretch)
    {
        const auto count = std::min (stretch, numSamples - start);
        float* const data[2] = { left + start, stereo ? right + start : nullptr };

        if constexpr (ramping)
        {
            // Each smoother steps once per frame, in its own loop: they are independent. One that
            // holds still gives its value, as stepping it would.
            const auto fill = [count] (Smoother& smoother, float* out) noexcept { smoother.fill (out, count); };
            fill (inputGainSmoother, k.inputGain);
            fill (outputGainSmoother, k.outputGain);
            fill (mixSmoother, k.mix);
            block.activeMoves = activeSmoother.isSmoothing();
            block.placementMoves = placementSmoother.isSmoothing();
            fill (activeSmoother, k.active);
            fill (placementSmoother, k.placement);
            fill (polaritySmoother, k.polarity);
            fill (pedalOutputSmoother, k.pedalOutput);
            snapSmoother.advance (count); // the pedal keeps the block-start coefficients

            block.delayMoves = delaySmoother.isSmoothing();
            if (block.delayMoves)
            {
                fill (delaySmoother, k.delay);
                for (int i = 0; i < count; ++i)
                    k.delay[i] = std::clamp (finiteOrZero (k.delay[i]), 0.0f, (float) maxDelaySamples);
            }
            else
            {
                phaseDelayLine.setDelay (std::clamp (finiteOrZero (delaySmoother.getCurrentValue()), 0.0f, (float) maxDelaySamples));
            }

            // A moving cutoff gives new filter factors every frame, shared by both filter pairs.
            block.cutoffsMove = hpfSmoother.isSmoothing() || lpfSmoother.isSmoothing();
            const auto fillCutoff = [count] (Smoother& smoother, const StereoTptFilter& design,
                                              StereoTptFilter::Coefficients* out) noexcept
            {
                if (! smoother.isSmoothing())
                    std::fill (out, out + count, design.coefficientsFor (smoother.getCurrentValue()));
                else
                    for (int i = 0; i < count; ++i)
                        out[i] = design.coefficientsFor (smoother.getNextValue());
            };
            if (block.cutoffsMove)
            {
                fillCutoff (hpfSmoother, preHpf, k.hpf);
                fillCutoff (lpfSmoother, preLpf, k.lpf);
            }
            else
            {
                setCutoffs (hpfSmoother.getCurrentValue(), lpfSmoother.getCurrentValue());
            }
        }

        const auto dryPeak = loadFrames (data[0], data[1], k.dry, count);

        // The largest input after the gain and the filters' states tell whether the chain can
        // overflow in this stretch. Below the bound, every stage stays far inside the float range
        // (the filters are stable, the gains are bounded), so the checks for overflow could never fire.
        auto largestGain = inputGainSmoother.getCurrentValue();
        if constexpr (ramping)
            largestGain = std::max (k.inputGain[0], k.inputGain[count - 1]); // a linear ramp peaks at an end (give or take rounding)
        const auto largestInput = dryPeak * largestGain;
        const auto guarded = ! (largestInput <= overflowFreeLevel && statesWithin (overflowFreeLevel));
        // Steady, the input meter's peak is the stretch's largest sample times the gain: rounding
        // is monotonic, so this is the largest of the per-frame products.
        block.inputPeakPerFrame = ramping || ! std::isfinite (largestInput);
        if (! block.inputPeakPerFrame)
            block.inputPeak = block.inputPeak < largestInput ? largestInput : block.inputPeak;

        if (guarded)
            return start; // left to runGuardedStretch: a call in this loop would cost its passes registers

        runStretch<ramping, stereo, linked, false> (data, 0, count, block);
        if constexpr (ramping)
            setCutoffs (hpfSmoother.getCurrentValue(), lpfSmoother.getCurrentValue()); // the stretch's last frame's
    }
    return numSamples;
}

template <bool ramping, bool stereo, bool linked, bool guarded>
[[gnu::always_inline]] inline void QuarvelAudioProcessor::runStretch (float* const* data, int from, int count, BlockSettings& block) noexcept
{
    constexpr auto leftOnly = ! stereo; // mono: the right lane runs on silence and its states are kept
    auto& k = scratch;
    const auto& pedal = block.pedal;
    const auto& limiter = block.limiter;
    const auto cutoffsMove = block.cutoffsMove;
    const auto delayMoves = block.delayMoves;

    // Per-frame value of a smoother: the ramp's table, or the steady value.
    const auto inputGainSteady = inputGainSmoother.getCurrentValue();
    const auto outputGainSteady = outputGainSmoother.getCurrentValue();
    const auto mixSteady = mixSmoother.getCurrentValue();
    const auto activeSteady = activeSmoother.getCurrentValue();
    const auto placementSteady = placementSmoother.getCurrentValue();
    const auto polaritySteady = polaritySmoother.getCurrentValue();
    const auto pedalOutputSteady = pedalOutputSmoother.getCurrentValue();

    // Input gain, filters before the pedal (cross-faded by 1 - placement), the pedal's input
    // high-pass and the compressor's detector.
    const auto preUse = filterUse<ramping> (k.placement, placementSteady, true, from, count, block.placementMoves);
    withUse<ramping> (preUse, [&] (auto use) QUARVEL_INLINE {
      withSteadyFlag<ramping> (block.inputPeakPerFrame, [&] (auto framePeak) QUARVEL_INLINE {
        withRampFlag<ramping> (cutoffsMove, [&] (auto moving) QUARVEL_INLINE {
            constexpr auto useValue = std::decay_t<decltype (use)>::value;
            constexpr auto cutoffMoves = std::decay_t<decltype (moving)>::value;
            auto highPass = preCompressorHighPass.kernel();
            auto peak = Pair::both (0.0f);
            [[maybe_unused]] const auto floor = Pair::both (pedal.detectorFloor);

            const auto gainedInput = [&] (int i)
            {
                const auto v = Pair::load (k.dry + 2 * i) * Pair::both (at<ramping> (k.inputGain, inputGainSteady, i));
                if constexpr (std::decay_t<decltype (framePeak)>::value)
                    peak = Stereo::max (peak, Stereo::finiteMagnitude (v));
                return v;
            };
            const auto finish = [&] (int i, Pair v)
            {
                v = highPass.process (v);
                v.store (k.work + 2 * i);
                if constexpr (linked)
                {
                    const auto d = Stereo::larger (Stereo::abs (v));
                    k.detector[i] = d < pedal.detectorFloor ? pedal.detectorFloor : d;
                }
                else
                {
                    Stereo::max (Stereo::abs (v), floor).store (k.detector + 2 * i);
                }
            };

            if constexpr (useValue == useOn && ! cutoffMoves)
            {
                // Both filters on every frame with fixed factors: they run as one series, the
                // low-pass a frame behind.
                StereoTptFilter::Series series (preHpf, preLpf);
                const auto fade = [&] (int i, Pair v, Pair filtered)
                {
                    return v + (filtered - v) * Pair::both (1.0f - at<ramping> (k.placement, placementSteady, i));
                };
                auto previous = gainedInput (from);
                series.prime (previous);
                for (int i = from + 1; i < count; ++i)
                {
                    const auto v = gainedInput (i);
                    finish (i - 1, fade (i - 1, previous, series.push (v)));
                    previous = v;
                }
                finish (count - 1, fade (count - 1, previous, series.flush()));
                series.store (preHpf, preLpf, leftOnly);
            }
            else
            {
                auto hpf = preHpf.kernel();
                auto lpf = preLpf.kernel();
                for (int i = from; i < count; ++i)
                {
                    if constexpr (cutoffMoves && useValue != useOff)
                    {
                        hpf.setCoefficients (k.hpf[i]);
                        lpf.setCoefficients (k.lpf[i]);
                    }
                    const auto v = crossFade<useValue> (gainedInput (i), 1.0f - at<ramping> (k.placement, placementSteady, i),
                                                        [&] (Pair x) { return lpf.template process<false> (hpf.template process<true> (x)); });
                    finish (i, v);
                }
                preHpf.store (hpf, leftOnly);
                preLpf.store (lpf, leftOnly);
            }
            preCompressorHighPass.store (highPass, leftOnly);
            const auto p = Stereo::larger (peak);
            block.inputPeak = block.inputPeak < p ? p : block.inputPeak;
        });
      });
    });

    // Compressor targets: independent per frame, so their cube roots overlap.
    if constexpr (linked)
        SnapPedal::compressorTargets (k.detector + from, k.target + from, count - from, pedal);
    else
        SnapPedal::compressorTargets (k.detector + 2 * from, k.target + 2 * from, 2 * (count - from), pedal);

    // The compressor's gain smoother, then the rest of the pedal: high-pass, low-pass, output level.
    // One loop, so the smoother's and the filters' feedback paths run side by side; the two
    // filters share one register, the low-pass a frame behind.
    {
        StereoBiquad::Series filters (postCompressorHighPass, pedalLowPass);
        const auto makeup = Pair::both (pedal.makeupLinear);
        const auto attack = Pair::both (pedal.attackCoef), attackRest = Pair::both (1.0f - pedal.attackCoef);
        const auto release = Pair::both (pedal.releaseCoef), releaseRest = Pair::both (1.0f - pedal.releaseCoef);
        // Linked: one gain in both lanes.
        auto g = loadGains<linked> (compressorGain);
        const auto gained = [&] (int i)
        {
            // As smoothCompressorGain, with a select instead of a branch: the direction flips with every peak.
            const auto target = linked ? Pair::both (k.target[i]) : Pair::load (k.target + 2 * i);
            g = Stereo::ifGreater (g, target, attackRest * target + attack * g, releaseRest * target + release * g);
            return Pair::load (k.work + 2 * i) * (g * makeup);
        };
        const auto level = [&] (int i, Pair v) { (v * Pair::both (at<ramping> (k.pedalOutput, pedalOutputSteady, i))).store (k.work + 2 * i); };
        filters.prime (gained (from));
        for (int i = from + 1; i < count; ++i)
        {
            const auto x = gained (i);
            level (i - 1, filters.push (x));
        }
        level (count - 1, filters.flush());
        storeGains<linked, leftOnly> (compressorGain, g);
        filters.store (postCompressorHighPass, pedalLowPass, leftOnly);
    }

    // Saturation, skipped while the bypass fade is fully out.
    {
        const auto activeUse = filterUse<ramping> (k.active, activeSteady, false, from, count, block.activeMoves);
        if (activeUse == useOn)
        {
            SnapPedal::saturateInPlace (k.work + 2 * from, 2 * (count - from), saturationDrive);
        }
        else if (activeUse == usePerFrame)
        {
            std::copy (k.work + 2 * from, k.work + 2 * count, k.saturated + 2 * from);
            SnapPedal::saturateInPlace (k.saturated + 2 * from, 2 * (count - from), saturationDrive);
            for (int i = from; i < count; ++i)
                if (k.active[i] > fadeFloor)
                    Pair::load (k.saturated + 2 * i).store (k.work + 2 * i);
        }
    }

    // Filters after the pedal, cross-faded by placement, then the output gain, the limiter, the
    // phase delay, polarity and the dry/wet mix with the bypass fade.
    const auto postUse = filterUse<ramping> (k.placement, placementSteady, false, from, count, block.placementMoves);
    withUse<ramping> (postUse, [&] (auto use) QUARVEL_INLINE {
        withRampFlag<ramping> (cutoffsMove, [&] (auto moving) QUARVEL_INLINE {
            withFlag (limiter.on, [&] (auto limiting) QUARVEL_INLINE {
                withRampFlag<ramping> (delayMoves, [&] (auto delayMoving) QUARVEL_INLINE {
                    auto hpf = postHpf.kernel();
                    auto lpf = postLpf.kernel();
                    auto line = phaseDelayLine.getCursor();
                    auto limiterGains = loadGains<linked> (limiterGain);
                    [[maybe_unused]] const auto threshold = Pair::both (limiter.threshold), one = Pair::both (1.0f);
                    [[maybe_unused]] const auto ceiling = Pair::both (limiter.ceiling), floorCeiling = Pair::both (-limiter.ceiling);
                    [[maybe_unused]] const auto releaseCoef = Pair::both (limiter.releaseCoef),
                                                releaseRest = Pair::both (1.0f - limiter.releaseCoef);

                    constexpr auto useValue = std::decay_t<decltype (use)>::value;
                    // A guarded frame looks at the filters' states, which a series keeps to itself.
                    constexpr auto asSeries = useValue == useOn && ! std::decay_t<decltype (moving)>::value && ! guarded;

                    // Every state the frame has left behind: the stages before have stored theirs.
                    [[maybe_unused]] const auto statesFinite = [&]
                    {
                        const auto compressorIndex = linked ? SnapPedal::linkedGain : SnapPedal::leftGain;
                        return preHpf.stateFinite (stereo) && preLpf.stateFinite (stereo)
                               && preCompressorHighPass.stateFinite (stereo) && postCompressorHighPass.stateFinite (stereo)
                               && pedalLowPass.stateFinite (stereo) && ! Stereo::anyNotFinite (hpf.s1, hpf.s2, stereo)
                               && ! Stereo::anyNotFinite (lpf.s1, lpf.s2, stereo) && std::isfinite (compressorGain[compressorIndex])
                               && (linked || ! stereo || std::isfinite (compressorGain[SnapPedal::rightGain]))
                               && ! Stereo::anyNotFinite (limiterGains, stereo);
                    };
                    // Every state back at rest, this stage's own included, so nothing stores the old ones again.
                    [[maybe_unused]] const auto resetAll = [&]
                    {
                        phaseDelayLine.store (line); // the line keeps this frame's delay
                        resetChainStates();
                        line = phaseDelayLine.getCursor();
                        hpf.s1 = hpf.s2 = lpf.s1 = lpf.s2 = Pair::both (0.0f);
                        limiterGains = Pair::both (1.0f);
                    };

                    // The rest of a frame once its filters have run.
                    const auto rest = [&] (int i, Pair s)
                    {
                        s = s * Pair::both (at<ramping> (k.outputGain, outputGainSteady, i));

                        // As SnapPedal::limitSample: instant attack, one-pole release, hard ceiling.
                        // Selects instead of branches; linked, both lanes hold the one gain.
                        if constexpr (std::decay_t<decltype (limiting)>::value)
                        {
                            const auto peak = linked ? Stereo::largerInBoth (Stereo::abs (s)) : Stereo::abs (s);
                            const auto target = Stereo::ifGreater (peak, threshold, threshold / peak, one);
                            limiterGains = Stereo::ifGreater (limiterGains, target, target,
                                                              releaseRest * target + releaseCoef * limiterGains);
                            const auto y = s * limiterGains;
                            s = Stereo::ifGreater (floorCeiling, y, floorCeiling, Stereo::ifGreater (y, ceiling, ceiling, y));
                        }

                        if constexpr (std::decay_t<decltype (delayMoving)>::value)
                            line.setDelay (k.delay[i]);

                        const auto polarity = Pair::both (at<ramping> (k.polarity, polaritySteady, i));
                        if constexpr (guarded)
                        {
                            // An absurd input overflowed the chain: count it as silence and clear every state.
                            if (Stereo::anyNotFinite (s, stereo) || ! statesFinite())
                            {
                                resetAll();
                                s = finiteOrZero (s);
                            }
                        }
                        auto wet = line.pushPop (s) * polarity;
                        if constexpr (guarded)
                        {
                            if (Stereo::anyNotFinite (wet, stereo))
                            {
                                resetAll();
                                wet = finiteOrZero (wet);
                            }
                        }

                        const auto wetAmount = at<ramping> (k.mix, mixSteady, i) * at<ramping> (k.active, activeSteady, i);
                        const auto dry = Pair::load (k.dry + 2 * i);
                        auto out = dry + (wet - dry) * Pair::both (wetAmount);
                        if constexpr (guarded)
                        {
                            if (Stereo::anyNotFinite (out, stereo)) // wet - dry overflowed
                                out = blendInDouble (dry, wet, wetAmount);
                        }
                        data[0][i] = out.left();
                        if constexpr (stereo)
                            data[1][i] = out.right();
                    };

                    if constexpr (asSeries)
                    {
                        // Both filters on every frame with fixed factors: one series, the low-pass a frame behind.
                        StereoTptFilter::Series series (postHpf, postLpf);
                        const auto fade = [&] (int i, Pair v, Pair filtered)
                        {
                            return v + (filtered - v) * Pair::both (at<ramping> (k.placement, placementSteady, i));
                        };
                        auto previous = Pair::load (k.work + 2 * from);
                        series.prime (previous);
                        for (int i = from + 1; i < count; ++i)
                        {
                            const auto v = Pair::load (k.work + 2 * i);
                            rest (i - 1, fade (i - 1, previous, series.push (v)));
                            previous = v;
                        }
                        rest (count - 1, fade (count - 1, previous, series.flush()));
                        series.store (postHpf, postLpf, leftOnly);
                    }
                    else
                    {
                        for (int i = from; i < count; ++i)
                        {
                            if constexpr (std::decay_t<decltype (moving)>::value && useValue != useOff)
                            {
                                hpf.setCoefficients (k.hpf[i]);
                                lpf.setCoefficients (k.lpf[i]);
                            }
                            rest (i, crossFade<useValue> (Pair::load (k.work + 2 * i), at<ramping> (k.placement, placementSteady, i),
                                                          [&] (Pair x) { return lpf.template process<false> (hpf.template process<true> (x)); }));
                        }
                    }

                    if constexpr (! asSeries)
                    {
                        postHpf.store (hpf, leftOnly);
                        postLpf.store (lpf, leftOnly);
                    }
                    phaseDelayLine.store (line);
                    if constexpr (std::decay_t<decltype (limiting)>::value)
                        storeGains<linked, leftOnly> (limiterGain, limiterGains);
                });
            });
        });
    });

    block.outputPeak[0] = finitePeak (data[0] + from, count - from, block.outputPeak[0]);
    if constexpr (stereo)
        block.outputPeak[1] = finitePeak (data[1] + from, count - from, block.outputPeak[1]);
}

template <bool ramping, bool stereo, bool linked>
void QuarvelAudioProcessor::runGuardedStretch (float* left, float* right, int start, int numSamples,
                                                                  BlockSettings& block) noexcept
{
    float* const data[2] = { left + start, stereo ? right + start : nullptr };
    for (int i = 0, count = std::min (ChainScratch::frames, numSamples - start); i < count; ++i)
        runStretch<ramping, stereo, linked, true> (data, i, i + 1, block);
    if constexpr (ramping)
        setCutoffs (hpfSmoother.getCurrentValue(), lpfSmoother.getCurrentValue());
}

void QuarvelAudioProcessor::setCutoffs (float hpfHz, float lpfHz) noexcept
{
    preHpf.setCutoffFrequency (hpfHz);
    postHpf.setCutoffFrequency (hpfHz);
    preLpf.setCutoffFrequency (lpfHz);
    postLpf.setCutoffFrequency (lpfHz);
}

/** Whether every filter state is at most bound in magnitude: then, with a small enough input, no
    stage can overflow. */
bool QuarvelAudioProcessor::statesWithin (float bound) const noexcept
{
    for (auto* f : { &preHpf, &preLpf, &postHpf, &postLpf })
        if (! f->stateWithin (bound))
            return false;
    for (auto* f : { &preCompressorHighPass, &postCompressorHighPass, &pedalLowPass })
        if (! f->stateWithin (bound))
            return false;
    return true;
}

template <bool ramping, bool stereo, bool linked>
#if defined(__GNUC__)
__attribute__ ((flatten)) // the passes' loops and lambdas go inline, so they take this entry's target
#endif
int QuarvelAudioProcessor::runChainPortable (float* left, float* right, int numSamples, int first, BlockSettings& block) noexcept
{
    return runChain<ramping, stereo, linked> (left, right, numSamples, first, block);
}

template <bool ramping, bool stereo, bool linked>
#if QUARVEL_WIDE_VECTORS
__attribute__ ((target ("avx512f,avx512vl"), flatten))
#elif defined(__GNUC__)
__attribute__ ((flatten))
#endif
int QuarvelAudioProcessor::runChainWide (float* left, float* right, int numSamples, int first, BlockSettings& block) noexcept
{
    return runChain<ramping, stereo, linked> (left, right, numSamples, first, block);
}

template <bool ramping, bool stereo, bool linked>
void QuarvelAudioProcessor::runChainOn (bool wide, float* left, float* right, int numSamples, BlockSettings& block) noexcept
{
    for (int start = 0;; start += ChainScratch::frames)
    {
        start = wide ? runChainWide<ramping, stereo, linked> (left, right, numSamples, start, block)
                     : runChainPortable<ramping, stereo, linked> (left, right, numSamples, start, block);
        if (start >= numSamples)
            return;
        runGuardedStretch<ramping, stereo, linked> (left, right, start, numSamples, block);
    }
}

template void QuarvelAudioProcessor::runChainOn<false, false, false> (bool, float*, float*, int, BlockSettings&) noexcept;
template void QuarvelAudioProcessor::runChainOn<false, true, false> (bool, float*, float*, int, BlockSettings&) noexcept;
template void QuarvelAudioProcessor::runChainOn<false, true, true> (bool, float*, float*, int, BlockSettings&) noexcept;
template void QuarvelAudioProcessor::runChainOn<true, false, false> (bool, float*, float*, int, BlockSettings&) noexcept;
template void QuarvelAudioProcessor::runChainOn<true, true, false> (bool, float*, float*, int, BlockSettings&) noexcept;
template void QuarvelAudioProcessor::runChainOn<true, true, true> (bool, float*, float*, int, BlockSettings&) noexcept;
