/*
 * Supplies a slow per-frame model of the plug-in's chain, built from JUCE's biquads,
 * state-variable filters, delay line and smoothers, so tests can compare the processor against it
 * sample by sample. prepare sets sample rate, filter coefficients and settled smoothers from a
 * Params; process then takes a Params per block, retargets the smoothers and runs every frame
 * through input gain, optional pre filters, high-pass, compressor, post filters, saturation,
 * optional post filters, output gain, limiter, delay and dry/wet blend. After each stage group the
 * frame's values and every state are checked, and any non-finite one resets all states at once.
 * useLibm selects libm's tanh and cube root or SnapPedal's own, which allows a bit-exact
 * comparison.
 */
#pragma once

// A plain, frame-by-frame transcription of the chain built from JUCE's own processors and libm,
// for comparing the plug-in's optimised chain against. Slow on purpose: no passes, no tricks.

#include "SnapPedal.h"

#include <cmath>

struct ReferenceChain
{
    // Settings in the units the parameters use: decibels, the sensitivity and snap scales, hertz,
    // milliseconds and percent; limiter 0 turns the limiter off, channelMode 0 links the channels
    // and placement 1 puts the filter pair after the pedal.
    struct Params
    {
        float inputDb = 0, outputDb = 0, sensitivity = 5, snap = 50, pedalOutputDb = 0;
        float hpfHz = 10, lpfHz = 20000, delayMs = 0, mixPercent = 100;
        int limiter = 0, channelMode = 0, placement = 0;
        bool bypass = false, invertPolarity = false;
    };

    using Smoother = juce::SmoothedValue<float>;
    using Svf = juce::dsp::StateVariableTPTFilter<float>;

    /** JUCE's biquad, with its state followed alongside by the filter's own update (JUCE keeps the
        state private), so that the chain can see the moment it stops being finite. */
    struct Filter
    {
        // JUCE's filter keeps its own copy of these states; secondState mirrors the second one so
        // finite can be worked out each frame.
        juce::dsp::IIR::Filter<float> juceFilter;
        float secondState = 0;
        bool finite = true; // both states after the last sample

        float processSample (float x)
        {
            // JUCE's transposed direct form II gives y = b0 x + s1, s1 = b1 x - a1 y + s2, s2 = b2
            // x - a2 y, with raw coefficients in the order b0, b1, b2, a1, a2; the two lines below
            // repeat that update.
            const auto y = juceFilter.processSample (x);
            const auto* c = juceFilter.coefficients->getRawCoefficients();
            // firstState must be computed before secondState is overwritten, because it reads the
            // previous value of secondState.
            const auto firstState = (c[1] * x) - (c[3] * y) + secondState;
            secondState = (c[2] * x) - (c[4] * y);
            finite = std::isfinite (firstState) && std::isfinite (secondState);
            return y;
        }

        void reset()
        {
            // Both the JUCE filter and the mirrored state go back to zero together, or the mirror
            // would drift from the real filter.
            juceFilter.reset();
            secondState = 0;
            finite = true;
        }
    };

    /** Whether a state-variable filter's states for a channel are finite. JUCE keeps them private,
        so a copy is tuned to g = 0, h = 1 and R2 = 1e-30, where its high-pass of silence is
        -(s1 * 1e-30) - s2: finite exactly when both states are. */
    static bool svfStatesFinite (const Svf& f, int channel)
    {
        // The probe is a copy, so tuning and running it never disturbs the real filter's state.
        auto probe = f;
        probe.setResonance (1.0e30f);
        probe.setCutoffFrequency (0.0f);
        probe.setType (juce::dsp::StateVariableTPTFilterType::highpass);
        return std::isfinite (probe.processSample (channel, 0.0f));
    }

    bool useLibm = true; // false: the chain's own tanh and cube root, for a bit-exact comparison
    // Kept in double for JUCE's coefficient makers and in float for the per-frame arithmetic.
    double fs = 44100.0;
    float fsF = 44100.0f;
    int maxDelaySamples = 0;
    // The fixed biquads have one object per channel, while each state-variable filter holds both
    // channels internally.
    Filter preHighPass[2], postHighPass[2], lowPass[2];
    Svf preHpf, preLpf, postHpf, postLpf;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLine;
    // One smoother per control; in, out and pedalOut hold linear gains, active fades the wet path,
    // polarity moves between 1 and -1, placement between 0 and 1, and delay holds a delay in
    // samples.
    Smoother in, out, pedalOut, snap, mix, active, polarity, placement, hpf, lpf, delay;
    // Gain states indexed 0 left, 1 right, 2 linked; 1 means no gain reduction.
    float comp[3] { 1, 1, 1 }, lim[3] { 1, 1, 1 };
    // limiterMode is -1 until prepare runs; dualMono records the channel mode the gain states
    // currently follow.
    int limiterMode = -1, dualMono = 0;
    float limiterRelease = 0;

    static float gainOf (float db) { return juce::Decibels::decibelsToGain (db); }
    // Cutoffs stay between 10 Hz and 0.49 of the rate; at 32 kHz a 20 kHz request becomes 15680
    // Hz.
    float cutoff (float hz) const { return std::clamp (hz, 10.0f, fsF * 0.49f); }
    // Milliseconds to samples, capped at the delay line's usable length: 6 ms at 44.1 kHz gives
    // 264.6.
    float delayTarget (float ms) const { return std::clamp (ms * 0.001f * fsF, 0.0f, (float) maxDelaySamples); }
    // A one-pole release coefficient with a 10 ms time constant in mode 2 and 150 ms in every
    // other mode, so modes 0 and 1 share a release.
    float releaseFor (int mode) const { return std::exp (-1.0f / ((mode == 2 ? 0.01f : 0.15f) * fsF)); }

    // Everything is settled on p with no ramp pending, so the first block starts exactly at those
    // values.
    void prepare (double rate, int block, const Params& p)
    {
        fs = rate;
        fsF = (float) rate;
        const juce::dsp::ProcessSpec spec { fs, (juce::uint32) block, 2 };
        using C = juce::dsp::IIR::Coefficients<float>;
        // The two fixed high-passes have different cutoffs and Qs; the low-pass drops below 20 kHz
        // only when 0.49 of the rate is lower, as at 8 kHz where it becomes 3920 Hz.
        auto hp20 = C::makeHighPass (fs, 20.0f, 0.7f), hp12 = C::makeHighPass (fs, 12.0f, 0.707f);
        auto lp = C::makeLowPass (fs, std::min (fsF * 0.49f, 20000.0f), 0.7f);
        for (int ch = 0; ch < 2; ++ch)
        {
            preHighPass[ch].juceFilter.coefficients = hp20;
            postHighPass[ch].juceFilter.coefficients = hp12;
            lowPass[ch].juceFilter.coefficients = lp;
            for (auto* f : { &preHighPass[ch], &postHighPass[ch], &lowPass[ch] })
                f->reset();
        }
        for (auto* f : { &preHpf, &postHpf, &preLpf, &postLpf })
        {
            const auto high = f == &preHpf || f == &postHpf;
            f->prepare (spec);
            f->setType (high ? juce::dsp::StateVariableTPTFilterType::highpass : juce::dsp::StateVariableTPTFilterType::lowpass);
            f->setCutoffFrequency (cutoff (high ? p.hpfHz : p.lpfHz));
            f->setResonance (1.0f / std::sqrt (2.0f));
            f->reset();
        }
        // SmoothedValue's ramp length is the floor of seconds x rate, so the precision of each
        // constant matters: 0.02 in double gives 882 steps at 44.1 kHz, while 0.02f, slightly
        // under 0.02, gives 881.
        const auto settle = [&] (Smoother& s, double seconds, float v) { s.reset (fs, seconds); s.setCurrentAndTargetValue (v); };
        settle (hpf, 0.02, cutoff (p.hpfHz));
        settle (lpf, 0.02, cutoff (p.lpfHz));
        settle (placement, 0.02, p.placement == 1 ? 1.0f : 0.0f);
        settle (pedalOut, 0.02f, gainOf (p.pedalOutputDb));
        settle (snap, 0.02f, p.snap);
        settle (in, 0.02f, gainOf (p.inputDb));
        settle (out, 0.02f, gainOf (p.outputDb));
        settle (mix, 0.02f, p.mixPercent / 100.0f);
        settle (active, 0.02f, p.bypass ? 0.0f : 1.0f);
        settle (polarity, 0.05f, p.invertPolarity ? -1.0f : 1.0f);
        // Six milliseconds rounded up: 265 samples at 44.1 kHz, 48 at 8 kHz, and at most 8192.
        maxDelaySamples = std::clamp ((int) std::ceil (fsF * 0.006f), 0, 8192);
        // Eight samples of headroom above the largest delay that delayTarget can ask for.
        delayLine.setMaximumDelayInSamples (maxDelaySamples + 8);
        delayLine.prepare (spec);
        delayLine.reset();
        settle (delay, 0.023f, delayTarget (p.delayMs));
        for (auto& g : comp) g = 1;
        for (auto& g : lim) g = 1;
        // The release coefficient follows the mode taken at prepare; process recomputes it only
        // when the mode changes.
        limiterMode = p.limiter;
        limiterRelease = releaseFor (p.limiter);
        dualMono = p.channelMode;
    }

    /** After an overflow: every filter, the delay line and the gain states back at rest. */
    void resetStates()
    {
        for (int ch = 0; ch < 2; ++ch)
            for (auto* f : { &preHighPass[ch], &postHighPass[ch], &lowPass[ch] })
                f->reset();
        for (auto* f : { &preHpf, &postHpf, &preLpf, &postLpf })
            f->reset();
        delayLine.reset();
        for (auto& g : comp) g = 1;
        for (auto& g : lim) g = 1;
    }

    // With linked on, both channels read the shared gain states at index 2 rather than their own.
    bool statesFinite (int channels, bool linked) const
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            for (auto* f : { &preHighPass[ch], &postHighPass[ch], &lowPass[ch] })
                if (! f->finite)
                    return false;
            for (auto* f : { &preHpf, &preLpf, &postHpf, &postLpf })
                if (! svfStatesFinite (*f, ch))
                    return false;
            if (! std::isfinite (comp[linked ? 2 : ch]) || ! std::isfinite (lim[linked ? 2 : ch]))
                return false;
        }
        return true;
    }

    // Retargets every smoother once per block, then steps them frame by frame only when at least
    // one is still ramping.
    void process (juce::AudioBuffer<float>& buffer, const Params& p)
    {
        const auto n = buffer.getNumSamples();
        // Only the first two channels are processed; any further channel is left untouched.
        const auto channels = std::min (2, buffer.getNumChannels());
        const auto stereo = channels == 2;

        active.setTargetValue (p.bypass ? 0.0f : 1.0f);
        in.setTargetValue (gainOf (p.inputDb));
        out.setTargetValue (gainOf (p.outputDb));
        mix.setTargetValue (p.mixPercent / 100.0f);
        if (p.limiter != limiterMode)
        {
            limiterRelease = releaseFor (p.limiter);
            limiterMode = p.limiter;
        }
        // A change of channel mode is honoured only on a stereo block, so a mono block never
        // switches the linking. Going to linked takes the smaller, more reduced, of the two
        // channel gains; going to dual copies the linked gain to both channels, and any non-finite
        // gain starts again from 1.
        if (stereo && p.channelMode != dualMono)
        {
            for (auto* g : { comp, lim })
            {
                for (int k = 0; k < 3; ++k)
                    if (! std::isfinite (g[k])) g[k] = 1;
                if (p.channelMode == 0) g[2] = std::min (g[0], g[1]);
                else g[0] = g[1] = g[2];
            }
            dualMono = p.channelMode;
        }
        snap.setTargetValue (p.snap);
        pedalOut.setTargetValue (gainOf (p.pedalOutputDb));
        placement.setTargetValue (p.placement == 1 ? 1.0f : 0.0f);
        polarity.setTargetValue (p.invertPolarity ? -1.0f : 1.0f);
        hpf.setTargetValue (cutoff (p.hpfHz));
        lpf.setTargetValue (cutoff (p.lpfHz));
        delay.setTargetValue (delayTarget (p.delayMs));

        // Compressor coefficients are taken once per block from snap's current value; the
        // per-frame snap step further down only advances the smoother.
        const auto c = SnapPedal::computeCoefficients (p.sensitivity, snap.getCurrentValue(), fsF);
        // A limiter threshold of about -0.01 dB and a hard ceiling of about -0.003 dB, as linear
        // gains.
        const auto limThreshold = std::pow (10.0f, -0.0005f), limCeiling = std::pow (10.0f, -0.00015f);
        const auto linked = stereo && p.channelMode == 0;

        bool ramping = false;
        // One flag for the whole block: if any smoother ramps, all of them are stepped per frame.
        for (auto* s : { &in, &out, &mix, &active, &placement, &polarity, &delay, &pedalOut, &snap, &hpf, &lpf })
            ramping = ramping || s->isSmoothing();

        float vIn = in.getCurrentValue(), vOut = out.getCurrentValue(), vMix = mix.getCurrentValue(),
              vActive = active.getCurrentValue(), vPlace = placement.getCurrentValue(), vPol = polarity.getCurrentValue(),
              vPedal = pedalOut.getCurrentValue();
        // Clamped again so a smoother value never reads past the delay line's usable length.
        float d = std::clamp (delay.getCurrentValue(), 0.0f, (float) maxDelaySamples);
        const auto setCutoffs = [this] (float h, float l)
        {
            preHpf.setCutoffFrequency (h); postHpf.setCutoffFrequency (h);
            preLpf.setCutoffFrequency (l); postLpf.setCutoffFrequency (l);
        };
        // With nothing ramping, the cutoffs are set once for the block instead of every frame.
        if (! ramping)
            setCutoffs (hpf.getCurrentValue(), lpf.getCurrentValue());

        for (int i = 0; i < n; ++i)
        {
            if (ramping)
            {
                vIn = in.getNextValue(); vOut = out.getNextValue(); vMix = mix.getNextValue();
                vActive = active.getNextValue(); vPlace = placement.getNextValue(); vPol = polarity.getNextValue();
                d = std::clamp (delay.getNextValue(), 0.0f, (float) maxDelaySamples);
                vPedal = pedalOut.getNextValue(); snap.getNextValue();
                const auto h = hpf.getNextValue(), l = lpf.getNextValue();
                setCutoffs (h, l);
            }

            float dry[2] {}, s[2] {};
            for (int ch = 0; ch < channels; ++ch)
            {
                const auto x = buffer.getSample (ch, i);
                // A NaN or infinite input sample counts as silence on the dry path and therefore
                // everywhere after it.
                dry[ch] = std::isfinite (x) ? x : 0.0f;
                auto v = dry[ch] * vIn;
                // The pre-pedal pair is run only while its weight, 1 - placement, is above 1e-6,
                // so once the fade to after the pedal ends its state stops where it was; the blend
                // v + (filtered - v) x weight cross-fades during a placement ramp.
                if (1.0f - vPlace > 1e-6f)
                    v = v + (preLpf.processSample (ch, preHpf.processSample (ch, v)) - v) * (1.0f - vPlace);
                s[ch] = preHighPass[ch].processSample (v);
            }

            // Compressor, written straight from the description.
            const auto target = [&] (float det)
            {
                // Below threshold there is no reduction. Above it the gain is (det / T)^(-2/3), so
                // the output det^(1/3) T^(2/3) rises one third as fast as the input: a 3:1 ratio.
                // Example: det = 8T gives gain 1/4 and output 2T.
                if (det <= c.thresholdLinear) return 1.0f;
                const auto o = det * c.inverseThreshold;
                return std::clamp (useLibm ? 1.0f / std::cbrt (o * o) : SnapPedal::inverseCubeRoot (o * o), 0.0f, 1.0f);
            };
            const auto smooth = [&] (float& g, float t)
            {
                // Attack applies while the gain must fall (the current gain is above the target),
                // release while it rises.
                g = g > t ? (1 - c.attackCoef) * t + c.attackCoef * g : (1 - c.releaseCoef) * t + c.releaseCoef * g;
                return g;
            };
            if (linked)
            {
                // The linked detector is the louder of the two channels, floored at 1e-12, and the
                // same smoothed gain with makeup scales both.
                const auto g = smooth (comp[2], target (std::max ({ std::abs (s[0]), std::abs (s[1]), 1e-12f }))) * c.makeupLinear;
                s[0] *= g; s[1] *= g;
            }
            else
                for (int ch = 0; ch < channels; ++ch)
                    s[ch] *= smooth (comp[ch], target (std::max (std::abs (s[ch]), 1e-12f))) * c.makeupLinear;

            for (int ch = 0; ch < channels; ++ch)
            {
                auto v = lowPass[ch].processSample (postHighPass[ch].processSample (s[ch])) * vPedal;
                // Saturation is skipped once the active fade has reached zero, which leaves the
                // wet path unsaturated under bypass.
                if (vActive > 1e-6f)
                    v = useLibm ? std::tanh (1.8f * v) : SnapPedal::saturate (1.8f * v);
                // The post-pedal pair follows the same rule as the pre-pedal pair, with the
                // placement value as its weight.
                if (vPlace > 1e-6f)
                    v = v + (postLpf.processSample (ch, postHpf.processSample (ch, v)) - v) * vPlace;
                s[ch] = v * vOut;
            }

            // Mode 0 skips the limiter entirely, so its gain states keep whatever values they had.
            if (limiterMode != 0)
            {
                const auto limit = [&] (float& g, float peak)
                {
                    // Instant attack (the gain jumps down to the target), one-pole release back
                    // up, then a hard clamp at the ceiling.
                    const auto t = peak > limThreshold ? limThreshold / peak : 1.0f;
                    g = g > t ? t : (1 - limiterRelease) * t + limiterRelease * g;
                    return g;
                };
                if (linked)
                {
                    const auto g = limit (lim[2], std::max (std::abs (s[0]), std::abs (s[1])));
                    for (auto& v : s) v = std::clamp (v * g, -limCeiling, limCeiling);
                }
                else
                    for (int ch = 0; ch < channels; ++ch)
                        s[ch] = std::clamp (s[ch] * limit (lim[ch], std::abs (s[ch])), -limCeiling, limCeiling);
            }

            // An absurd input can overflow a stage: in that very frame every state goes back to
            // rest and the non-finite value counts as silence.
            const auto finiteOrZero = [] (float v) { return std::isfinite (v) ? v : 0.0f; };
            const auto anyNotFinite = [channels] (const float* v)
            {
                return ! std::isfinite (v[0]) || (channels == 2 && ! std::isfinite (v[1]));
            };
            // Checked after the limiter so an overflow hidden inside a filter or gain state is
            // caught in its own frame, before it reaches the output a frame later.
            if (anyNotFinite (s) || ! statesFinite (channels, linked))
            {
                resetStates();
                for (auto& v : s) v = finiteOrZero (v);
            }
            float wet[2] {};
            for (int ch = 0; ch < channels; ++ch)
            {
                delayLine.pushSample (ch, s[ch]);
                // Pushing before popping lets a delay of zero return the sample just written; the
                // polarity sign is applied after the delay.
                wet[ch] = delayLine.popSample (ch, d) * vPol;
            }
            // A second check, because the delay's interpolation or the polarity step can turn
            // finite samples into an overflow.
            if (anyNotFinite (wet))
            {
                resetStates();
                for (auto& v : wet) v = finiteOrZero (v);
            }

            // Under bypass the active value reaches zero, making the output the dry input exactly.
            const auto wetAmount = vMix * vActive;
            for (int ch = 0; ch < channels; ++ch)
            {
                // With a wet amount of 0 this yields dry exactly, as long as wet - dry is finite.
                auto out = dry[ch] + (wet[ch] - dry[ch]) * wetAmount;
                if (! std::isfinite (out)) // wet - dry overflowed: the same blend in double
                    out = (float) ((double) dry[ch] + ((double) wet[ch] - (double) dry[ch]) * (double) wetAmount);
                buffer.setSample (ch, i, out);
            }
        }
    }
};
