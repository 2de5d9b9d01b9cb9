/*
 * Unit tests for the SnapPedal helpers and for the stereo filters, saturator and delay line the
 * chain uses. The mapping tests pin how the sensitivity and snap controls become threshold, makeup
 * and ballistics, and how those become per-sample coefficients at a given rate. The compressor and
 * limiter tests feed those coefficients through single samples, with a three-slot GainStates array
 * holding left, right and linked gains. The ChainMaths tests hold each vectorised form to the
 * scalar result bit for bit and check which forms the CPU feature flags allow. The filter tests
 * compare StereoBiquad, StereoTptFilter and PhaseDelayLine with their JUCE counterparts, including
 * the one-frame-late Series path.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PhaseDelayLine.h"
#include "SnapPedal.h"
#include "StereoBiquad.h"
#include "StereoTptFilter.h"

using namespace SnapPedal;

TEST (SnapPedalMapping, ControlsGiveThresholdMakeupAndTimes)
{
    struct Case { float sensitivity, snap, thresholdDb, makeupDb, attackMs, releaseMs; };
    // Each case gives sensitivity and snap, then the expected threshold and makeup in dB and
    // attack and release in ms. The in-range rows fit a threshold of -10 dB less 3 dB per
    // sensitivity step, deepened by up to 6 dB as snap goes from 50 to 100. They fit a makeup of 3
    // dB plus 0.9 dB per step, attack of 1, 3 and 40 ms, and release of 30, 180 and 500 ms at snap
    // 0, 50 and 100. The last row expects clamping first: 12 acts as 10 and 250 as 100, so -40 - 6
    // = -46 dB.
    for (auto c : { Case { 0, 50, -10, 3, 3, 180 }, Case { 5, 50, -25, 7.5f, 3, 180 }, Case { 10, 50, -40, 12, 3, 180 },
                    Case { 5, 0, -25, 7.5f, 1, 30 }, Case { 5, 100, -31, 7.5f, 40, 500 },
                    Case { 5, 25, -25, 7.5f, 2, 105 }, Case { 5, 75, -28, 7.5f, 21.5f, 340 },
                    Case { -3, -10, -10, 3, 1, 30 }, Case { 12, 250, -46, 12, 40, 500 } }) // out of range: limited
    {
        // Labels any failure with the case's two controls, since inside the loop the failure would
        // otherwise report only the source line.
        SCOPED_TRACE (juce::String (c.sensitivity) + " / " + juce::String (c.snap));
        const auto m = mapControls (c.sensitivity, c.snap);
        EXPECT_NEAR (m.thresholdDb, c.thresholdDb, 1e-4f);
        EXPECT_NEAR (m.makeupDb, c.makeupDb, 1e-4f);
        EXPECT_NEAR (m.attackMs, c.attackMs, 1e-4f);
        EXPECT_NEAR (m.releaseMs, c.releaseMs, 1e-3f);
    }
}

TEST (SnapPedalMapping, CoefficientsAt44k1)
{
    // The expected coefficients fit exp(-1 / (seconds × rate)). 1 ms at 44100 Hz is 44.1 samples,
    // and exp(-1/44.1) ≈ 0.9775794. 180 ms is 7938 samples, giving 0.9998741. At 100 Hz, 1 ms is
    // only 0.1 sample, and the expected exp(-1) shows the time is raised to one sample.
    const auto fast = computeCoefficients (5.0f, 0.0f, 44100.0f); // attack 1 ms
    EXPECT_NEAR (fast.attackCoef, 0.97757941f, 1e-7f);
    const auto mid = computeCoefficients (5.0f, 50.0f, 44100.0f); // release 180 ms
    EXPECT_NEAR (mid.releaseCoef, 0.99987406f, 1e-7f);
    // Linear values are 10^(dB/20): -25 dB gives 0.05623413 and +7.5 dB gives 2.3713737.
    // inverseThreshold must be exactly the float reciprocal of the threshold.
    EXPECT_NEAR (mid.thresholdLinear, 0.05623413f, 1e-7f);
    EXPECT_NEAR (mid.makeupLinear, 2.3713737f, 1e-6f);
    EXPECT_FLOAT_EQ (mid.inverseThreshold, 1.0f / mid.thresholdLinear);
    EXPECT_EQ (mid.detectorFloor, 1.0e-12f);

    // A time constant under one sample still gives a usable coefficient.
    EXPECT_NEAR (computeCoefficients (5.0f, 0.0f, 100.0f).attackCoef, std::exp (-1.0f), 1e-7f);
}

TEST (SnapPedalCompressor, TargetAndSettledGainAtSensitivityFive)
{
    const auto c = computeCoefficients (5.0f, 50.0f, 44100.0f);
    // The target is exactly 1 at the threshold and already below 1 one float step above it, so
    // there is no soft knee.
    EXPECT_EQ (compressorTarget (c.thresholdLinear, c), 1.0f); // at the threshold: untouched
    EXPECT_LT (compressorTarget (std::nextafter (c.thresholdLinear, 1.0f), c), 1.0f);
    // 0.14677992 equals 0.05623413^(2/3). A detector 25 dB over the threshold is cut by about 16.7
    // dB, leaving 8.3 dB over it, which is a 3:1 slope. An infinite detector gives a target of 0,
    // not NaN.
    EXPECT_NEAR (compressorTarget (1.0f, c), 0.14677992f, 2e-7f);
    EXPECT_EQ (compressorTarget (std::numeric_limits<float>::infinity(), c), 0.0f);

    // Slots are indexed leftGain, rightGain, linkedGain, and all start at unity.
    GainStates gain { 1.0f, 1.0f, 1.0f };
    float l = 0.0f, r = 0.0f;
    // One second of constant input lets the 3 ms attack settle fully. Each pass reloads l and r
    // because the call overwrites them in place.
    for (int i = 0; i < 44100; ++i)
    {
        l = 1.0f;
        r = -0.5f;
        snapPedalCompressSample (l, r, true, true, c, gain);
    }
    // The float one-pole parks within a few bits of its target (rounding over 1 - attackCoef).
    EXPECT_NEAR (l, 0.34807006f, 1e-5f);
    // 0.34807 is the settled target times makeup, 0.14678 × 2.37137. The right channel at -0.5
    // must come out exactly half of that, so both sides share one factor.
    EXPECT_FLOAT_EQ (r, -l / 2.0f); // linked: the same factor on both sides
    // In linked mode the per-channel slots stay at 1.
    EXPECT_EQ (gain[leftGain], 1.0f);
    EXPECT_EQ (gain[rightGain], 1.0f);
}

TEST (SnapPedalCompressor, PerChannelAndMonoUseTheirOwnStates)
{
    const auto c = computeCoefficients (5.0f, 50.0f, 44100.0f);
    GainStates gain { 1.0f, 1.0f, 1.0f };
    // 0.01 is below the 0.0562 threshold, so the right channel sees no reduction.
    float l = 1.0f, r = 0.01f; // right stays under the threshold
    snapPedalCompressSample (l, r, true, false, c, gain);
    EXPECT_LT (gain[leftGain], 1.0f);
    EXPECT_EQ (gain[rightGain], 1.0f);
    EXPECT_EQ (gain[linkedGain], 1.0f);
    // Makeup still applies when no reduction does, so a quiet channel comes out louder.
    EXPECT_FLOAT_EQ (r, 0.01f * c.makeupLinear);

    // Distinct starting values show which slot the mono call reads and writes.
    GainStates mono { 1.0f, 0.25f, 0.5f };
    float m = 1.0f, untouched = 123.0f;
    // With the stereo flag false, the linked flag has no effect, only the left slot moves, and the
    // second sample is left as it was.
    snapPedalCompressSample (m, untouched, false, true, c, mono); // one channel: never linked
    EXPECT_LT (mono[leftGain], 1.0f);
    EXPECT_EQ (mono[rightGain], 0.25f);
    EXPECT_EQ (mono[linkedGain], 0.5f);
    EXPECT_EQ (untouched, 123.0f);
}

TEST (SnapPedalCompressor, AttackFallsFastReleaseRisesSlowly)
{
    const auto c = computeCoefficients (5.0f, 50.0f, 44100.0f);
    float g = 1.0f;
    // The smoother is a one-pole toward the target. Falling from 1 to 0 leaves exactly attackCoef
    // after one step, and rising from 0 to 1 gives 1 - releaseCoef. So attack applies when the
    // target is below g, and release when it is above.
    smoothCompressorGain (g, 0.0f, c);
    EXPECT_FLOAT_EQ (g, c.attackCoef);
    g = 0.0f;
    smoothCompressorGain (g, 1.0f, c);
    EXPECT_FLOAT_EQ (g, 1.0f - c.releaseCoef);
}

TEST (SnapPedalLimiter, HoldsTheCeilingInSafeAndAggroAndIsInertWhenOff)
{
    // Both levels take no arguments, so they are the same in every mode. The threshold sits just
    // under the ceiling, and both sit just under 1.
    EXPECT_NEAR (limiterThreshold(), 0.99884939f, 1e-7f);
    EXPECT_NEAR (limiterCeiling(), 0.99965465f, 1e-7f);

    // Mode 0 is off and must pass samples and gain through untouched. Modes 1 and 2 are the safe
    // and aggro settings named in the test.
    for (int mode : { 0, 1, 2 })
    {
        SCOPED_TRACE (mode);
        // limiterValues takes the mode together with that mode's release coefficient at the rate.
        const auto v = limiterValues (mode, limiterReleaseCoefficient (mode, 44100.0f));
        GainStates gain { 1.0f, 1.0f, 1.0f };
        float l = 2.0f, r = -4.0f;
        limitSample (l, r, true, true, v, gain);
        if (mode == 0)
        {
            EXPECT_EQ (l, 2.0f);
            EXPECT_EQ (r, -4.0f);
            EXPECT_EQ (gain[linkedGain], 1.0f);
            continue;
        }
        // Linked: the -4 peak is brought down to the threshold, and l = 2 gets the same factor,
        // about 0.4994.
        EXPECT_NEAR (r, -0.99884939f, 1e-7f);
        EXPECT_LE (std::abs (l), limiterCeiling());

        // Never above the ceiling, whatever arrives.
        for (float x : { 0.9f, 1.0f, 1.5f, 1.0e6f, -3.0f, 0.999f })
        {
            // These calls run per channel on states left by the linked call above. The 1e6 input
            // checks that the ceiling holds within the same sample, even far past any stored
            // reduction.
            float a = x, b = x * 0.5f;
            limitSample (a, b, true, false, v, gain);
            EXPECT_LE (std::abs (a), limiterCeiling());
            EXPECT_LE (std::abs (b), limiterCeiling());
        }
    }

    // At the threshold exactly: no reduction.
    const auto safe = limiterValues (1, limiterReleaseCoefficient (1, 44100.0f));
    // In safe mode a left sample exactly at limiterThreshold leaves the gain at 1 and the sample
    // bit-identical, so reduction starts only above the threshold.
    GainStates gain { 1.0f, 1.0f, 1.0f };
    float l = limiterThreshold(), r = 0.0f;
    limitSample (l, r, false, false, safe, gain);
    EXPECT_EQ (gain[leftGain], 1.0f);
    EXPECT_EQ (l, limiterThreshold());
}

TEST (SnapPedalLimiter, ReleaseCoefficientsPerMode)
{
    // The values match exp(-1/441) and exp(-1/6615): 10 ms and 150 ms at 44100 Hz, in the same
    // form as the compressor's coefficients.
    EXPECT_NEAR (limiterReleaseCoefficient (2, 44100.0f), 0.99773502f, 1e-7f);
    EXPECT_NEAR (limiterReleaseCoefficient (1, 44100.0f), 0.99984884f, 1e-7f);
    // Off mode still yields a coefficient, the same one as safe mode.
    EXPECT_EQ (limiterReleaseCoefficient (0, 44100.0f), limiterReleaseCoefficient (1, 44100.0f));
}

TEST (SnapPedalLinking, StatesMoveBetweenLinkedAndPerChannelUse)
{
    // changeLinking's third argument is true for per-channel use and false for linked use, and it
    // converts both sets in one call.
    GainStates comp { 0.5f, 0.8f, 0.9f };
    GainStates lim { std::numeric_limits<float>::quiet_NaN(), 0.7f, 0.6f };
    // Going to linked, each set's linked slot takes the lower of its left and right gains, so the
    // deeper reduction carries over. For the compressor, min(0.5, 0.8) = 0.5, and the old 0.9 is
    // dropped. For the limiter, min(1, 0.7) = 0.7.
    changeLinking (comp, lim, false); // to linked
    EXPECT_EQ (comp[linkedGain], 0.5f);
    EXPECT_EQ (lim[leftGain], 1.0f); // non-finite repaired first
    EXPECT_EQ (lim[linkedGain], 0.7f);

    comp[linkedGain] = 0.3f;
    // Going back to per channel, both per-channel slots of each set take its linked value, so no
    // channel jumps back to unity.
    changeLinking (comp, lim, true); // back to per channel
    EXPECT_EQ (comp[leftGain], 0.3f);
    EXPECT_EQ (comp[rightGain], 0.3f);
    EXPECT_EQ (lim[leftGain], 0.7f);
    EXPECT_EQ (lim[rightGain], 0.7f);
}

//==============================================================================
// The chain's own maths must match what it replaces.

TEST (ChainMaths, SaturateIsTanhWithinOneBit)
{
    juce::Random random (3);
    for (int i = 0; i < 200000; ++i)
    {
        // Magnitudes span 1e-5 to 1e3 with either sign, covering the near-linear, curved and fully
        // clipped ranges. The bound is one float step from the double-precision tanh.
        const auto x = (random.nextFloat() * 2.0f - 1.0f) * std::pow (10.0f, random.nextFloat() * 8.0f - 5.0f);
        const auto expected = (float) std::tanh ((double) x);
        const auto got = saturate (x);
        ASSERT_LE (std::abs (got - expected), std::abs (std::nextafter (expected, 2.0f) - expected)) << x;
    }
    EXPECT_EQ (saturate (0.0f), 0.0f);
    // A tiny input returns itself exactly, as tanh(x) rounds to x there. Infinities give ±1, and
    // NaN passes through.
    EXPECT_EQ (saturate (1.0e-20f), 1.0e-20f);
    EXPECT_EQ (saturate (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (saturate (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (saturate (std::numeric_limits<float>::quiet_NaN())));
}

TEST (ChainMaths, BlockSaturationEqualsTheScalarOne)
{
    juce::Random random (9);
    // 2^18 random values with magnitudes from 1e-4 to 1e2, plus hand-placed NaN, infinity, zero
    // and a tiny negative value.
    std::vector<float> block (1 << 18);
    for (auto& x : block)
        x = (random.nextFloat() * 2.0f - 1.0f) * std::pow (10.0f, random.nextFloat() * 6.0f - 4.0f);
    block[5] = std::numeric_limits<float>::quiet_NaN();
    block[6] = std::numeric_limits<float>::infinity();
    block[7] = 0.0f;
    block[8] = -1.0e-30f;
    // The reference applies the drive of 1.8 before the scalar saturate. The block forms take this
    // drive as their third argument.
    auto expected = block;
    for (auto& x : expected)
        x = saturate (1.8f * x);

    // Whatever form this processor runs, and every form it can run.
    std::vector<std::pair<const char*, void (*) (float*, int, float) noexcept>> forms { { "chosen", saturateInPlace },
                                                                                      { "SSE2", detail::saturateInPlaceSse2 } };
#if QUARVEL_WIDE_VECTORS
    // A wider form is added only when the build includes it and the CPU reports support, so the
    // test never calls an unsupported form.
    if (detail::hasAvx2())
        forms.emplace_back ("AVX2", detail::saturateInPlaceAvx2);
    if (detail::hasAvx512())
        forms.emplace_back ("AVX-512", detail::saturateInPlaceAvx512);
#endif
    for (const auto& [name, form] : forms)
    {
        auto got = block;
        form (got.data(), (int) got.size(), 1.8f);
        for (size_t i = 0; i < got.size(); ++i)
        {
            // NaN never compares equal to itself, so NaN slots are checked by kind. Every other
            // slot must match exactly.
            if (std::isnan (expected[i]))
                EXPECT_TRUE (std::isnan (got[i])) << name;
            else
                ASSERT_EQ (got[i], expected[i]) << name << " " << i;
        }
    }
}

TEST (ChainMaths, BlockTargetsEqualTheScalarOnes)
{
    const auto c = computeCoefficients (7.0f, 80.0f, 48000.0f);
    juce::Random random (19);
    // One more than 2^18, so the count is not a multiple of any vector width, and each form's
    // leftover tail is exercised.
    std::vector<float> detector ((1 << 18) + 1), targets (detector.size());
    for (auto& d : detector)
        d = std::pow (10.0f, random.nextFloat() * 40.0f - 20.0f);
    // Slots 3 to 7 pin these edge inputs: exactly the threshold, infinity, NaN, the largest float
    // and 1e-12.
    detector[3] = c.thresholdLinear;
    detector[4] = std::numeric_limits<float>::infinity();
    detector[5] = std::numeric_limits<float>::quiet_NaN();
    detector[6] = std::numeric_limits<float>::max();
    detector[7] = 1.0e-12f;
    // A run of values all at or below the threshold takes a shortcut.
    std::fill (detector.begin() + 32, detector.begin() + 64, c.thresholdLinear * 0.5f);

    std::vector<std::pair<const char*, void (*) (const float*, float*, int, const Coefficients&) noexcept>> forms {
        { "chosen", compressorTargets }, { "SSE2", detail::compressorTargetsSse2 }
    };
#if QUARVEL_WIDE_VECTORS
    if (detail::hasAvx2())
        forms.emplace_back ("AVX2", detail::compressorTargetsAvx2);
    if (detail::hasAvx512())
        forms.emplace_back ("AVX-512", detail::compressorTargetsAvx512);
#endif
    for (const auto& [name, form] : forms)
    {
        // Refilled with -1 before each form, so a slot one form skips cannot pass on the previous
        // form's output.
        std::fill (targets.begin(), targets.end(), -1.0f);
        form (detector.data(), targets.data(), (int) detector.size(), c);
        for (size_t i = 0; i < detector.size(); ++i)
        {
            const auto expected = compressorTarget (detector[i], c);
            if (std::isnan (expected))
                EXPECT_TRUE (std::isnan (targets[i])) << name << " " << i;
            else
                ASSERT_EQ (targets[i], expected) << name << " " << i << " " << detector[i];
        }
    }
}

TEST (ChainMaths, EachWiderFormOnlyWhereEveryFeatureItUsesIsReported)
{
    using detail::CpuFeatures;
    // Takes the features by value, applies one change and returns the copy, so each case alters
    // its own copy of upToAvx2 or avx512.
    const auto with = [] (CpuFeatures f, const std::function<void (CpuFeatures&)>& change)
    {
        change (f);
        return f;
    };
    // upToAvx2 reports every flag the AVX2 form is expected to need.
    CpuFeatures upToAvx2;
    for (auto* flag : { &upToAvx2.sse3, &upToAvx2.ssse3, &upToAvx2.sse41, &upToAvx2.sse42, &upToAvx2.popcnt,
                        &upToAvx2.avx, &upToAvx2.avx2 })
        *flag = true;
    const auto avx512 = with (upToAvx2, [] (auto& f) { f.avx512f = f.avx512vl = true; });

    // Hiding AVX, POPCNT, SSE4.1 or AVX2 drops the AVX2 form. The AVX-512 form needs the AVX2 form
    // plus AVX-512F, and the wide chain also needs VL. VL without F leaves only AVX2, and hiding
    // SSSE3 drops every wider form.
    struct Case { const char* name; CpuFeatures reported; bool avx2, avx512, wideChain; };
    for (const auto& c : { Case { "x86-64 baseline only", CpuFeatures {}, false, false, false },
                           Case { "up to AVX2", upToAvx2, true, false, false },
                           Case { "AVX2 with AVX hidden", with (upToAvx2, [] (auto& f) { f.avx = false; }), false, false, false },
                           Case { "AVX2 with POPCNT hidden", with (upToAvx2, [] (auto& f) { f.popcnt = false; }), false, false, false },
                           Case { "AVX2 with SSE4.1 hidden", with (upToAvx2, [] (auto& f) { f.sse41 = false; }), false, false, false },
                           Case { "AVX-512F and VL", avx512, true, true, true },
                           Case { "AVX-512F without VL", with (avx512, [] (auto& f) { f.avx512vl = false; }), true, true, false },
                           Case { "AVX-512 with AVX2 hidden", with (avx512, [] (auto& f) { f.avx2 = false; }), false, false, false },
                           Case { "AVX-512 with AVX hidden", with (avx512, [] (auto& f) { f.avx = false; }), false, false, false },
                           Case { "AVX-512 with SSSE3 hidden", with (avx512, [] (auto& f) { f.ssse3 = false; }), false, false, false },
                           Case { "VL without F", with (avx512, [] (auto& f) { f.avx512f = false; }), true, false, false } })
    {
        SCOPED_TRACE (c.name);
        const auto forms = detail::chooseForms (c.reported);
        EXPECT_EQ (forms.avx2, c.avx2);
        EXPECT_EQ (forms.avx512, c.avx512);
        EXPECT_EQ (forms.wideChain, c.wideChain);
    }
}

TEST (ChainMaths, InverseCubeRootMatchesLibm)
{
    juce::Random random (5);
    for (int i = 0; i < 200000; ++i)
    {
        // y spans 1e-38 to 1e38, nearly the whole normal float range.
        const auto y = std::pow (10.0f, random.nextFloat() * 76.0f - 38.0f);
        const auto expected = (float) (1.0 / std::cbrt ((double) y));
        const auto got = inverseCubeRoot (y);
        // The tolerance is one float step from the expected value, taken toward zero.
        ASSERT_LE (std::abs (got - expected), std::abs (std::nextafter (expected, 0.0f) - expected)) << y;
    }
    // An exact cube gives an exact result, and infinity gives 0.
    EXPECT_EQ (inverseCubeRoot (8.0f), 0.5f);
    EXPECT_EQ (inverseCubeRoot (std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_TRUE (std::isnan (inverseCubeRoot (std::numeric_limits<float>::quiet_NaN())));
}

TEST (ChainFilters, BiquadMatchesJuceFilterBitForBit)
{
    using Coeffs = juce::dsp::IIR::Coefficients<float>;
    // A 20 Hz high-pass at 44.1 kHz, and a 3920 Hz low-pass at 8 kHz, close to that rate's 4000 Hz
    // Nyquist frequency. Separate JUCE filters serve as the left and right references.
    for (auto coeffs : { Coeffs::makeHighPass (44100.0, 20.0f, 0.7f), Coeffs::makeLowPass (8000.0, 3920.0f, 0.7f) })
    {
        StereoBiquad ours;
        ours.setCoefficients (coeffs);
        juce::dsp::IIR::Filter<float> left (coeffs), right (coeffs);
        juce::Random random (11);
        for (int i = 0; i < 5000; ++i)
        {
            const auto a = random.nextFloat() * 2.0f - 1.0f, b = random.nextFloat() - 0.5f;
            const auto y = ours.processPair (StereoPair::of (a, b));
            ASSERT_EQ (y.left(), left.processSample (a)) << i;
            ASSERT_EQ (y.right(), right.processSample (b)) << i;
        }
        // The pointer comparison shows setCoefficients keeps the same reference-counted object
        // rather than a copy.
        EXPECT_EQ (ours.getCoefficients().get(), coeffs.get()); // one shared set
    }
}

TEST (ChainFilters, StateVariableFilterMatchesJuceBitForBitWhileTheCutoffMoves)
{
    using Type = juce::dsp::StateVariableTPTFilterType;
    // The JUCE filter keeps one state per channel, addressed below as channels 0 and 1.
    const juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
    for (auto type : { Type::highpass, Type::lowpass })
    {
        StereoTptFilter ours;
        juce::dsp::StateVariableTPTFilter<float> theirs;
        for (auto* f : { &theirs })
        {
            f->prepare (spec);
            f->setType (type);
            f->setResonance (1.0f / std::sqrt (2.0f));
        }
        ours.prepare (spec);
        ours.setType (type);
        ours.setResonance (1.0f / std::sqrt (2.0f));

        juce::Random random (13);
        for (int i = 0; i < 5000; ++i)
        {
            // The cutoff changes every sample, rising from 10 Hz to about 22.5 kHz, so the
            // coefficient updates must match as well as the filtering.
            const auto cutoff = 10.0f + (float) i * 4.5f;
            ours.setCutoffFrequency (cutoff);
            theirs.setCutoffFrequency (cutoff);
            const auto a = random.nextFloat() * 2.0f - 1.0f, b = random.nextFloat() * 2.0f - 1.0f;
            const auto y = ours.processPair (StereoPair::of (a, b));
            ASSERT_EQ (y.left(), theirs.processSample (0, a)) << i;
            ASSERT_EQ (y.right(), theirs.processSample (1, b)) << i;
        }
    }
}

namespace
{
/** Runs of several lengths, one after another, through a series and through its two filters in
    turn: the series hands its output over a frame late, yet the outputs and the states it gives
    back must be the same. */
template <typename Series, typename Filter>
void expectSeriesEqualsTheTwoInTurn (Filter& seriesFirst, Filter& seriesSecond, Filter& first, Filter& second, int seed)
{
    juce::Random random (seed);
    for (int length : { 1, 2, 7, 64 })
    {
        std::vector<StereoPair> input, got;
        for (int i = 0; i < length; ++i)
            input.push_back (StereoPair::of (random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f));

        // Each run starts a fresh Series from the states in seriesFirst and seriesSecond, as the
        // previous length's store left them. Meanwhile first and second carry on in step.
        Series series (seriesFirst, seriesSecond);
        // prime gives no output. Each push returns the output for the frame before it, and flush
        // returns the last, so n frames yield n outputs. Length 1 uses only prime and flush.
        series.prime (input[0]);
        for (int i = 1; i < length; ++i)
            got.push_back (series.push (input[(size_t) i]));
        got.push_back (series.flush());
        // Writes both filters' states back to both lanes. The next run and the final probe depend
        // on this.
        series.store (seriesFirst, seriesSecond, false);

        for (int i = 0; i < length; ++i)
        {
            const auto expected = second.processPair (first.processPair (input[(size_t) i]));
            ASSERT_EQ (got[(size_t) i].left(), expected.left()) << length << " " << i;
            ASSERT_EQ (got[(size_t) i].right(), expected.right()) << length << " " << i;
        }
    }
    // The states carried on: one more frame through each pair agrees.
    const auto x = StereoPair::of (0.25f, -0.5f);
    // Each pair processes the probe in order, first filter then second.
    const auto a = seriesSecond.processPair (seriesFirst.processPair (x)), b = second.processPair (first.processPair (x));
    EXPECT_EQ (a.left(), b.left());
    EXPECT_EQ (a.right(), b.right());
}
} // namespace

TEST (ChainFilters, SeriesOfHighAndLowPassEqualsTheTwoFiltersOneAfterTheOther)
{
    using Type = juce::dsp::StateVariableTPTFilterType;
    const juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
    // Identical 300 Hz high-pass and 5 kHz low-pass pairs: one pair for the Series, one for the
    // reference.
    StereoTptFilter seriesHigh, seriesLow, high, low;
    for (auto* f : { &seriesHigh, &seriesLow, &high, &low })
    {
        f->prepare (spec);
        f->setType (f == &seriesHigh || f == &high ? Type::highpass : Type::lowpass);
        f->setResonance (1.0f / std::sqrt (2.0f));
        f->setCutoffFrequency (f == &seriesHigh || f == &high ? 300.0f : 5000.0f);
    }
    expectSeriesEqualsTheTwoInTurn<StereoTptFilter::Series> (seriesHigh, seriesLow, high, low, 23);
}

TEST (ChainFilters, SeriesOfTwoBiquadsEqualsTheTwoOneAfterTheOther)
{
    // The pedal's high-pass and low-pass sections; the right lane left alone when only the left one runs.
    using Coeffs = juce::dsp::IIR::Coefficients<float>;
    StereoBiquad seriesHigh, seriesLow, high, low;
    for (auto* f : { &seriesHigh, &high })
        f->setCoefficients (Coeffs::makeHighPass (48000.0, 12.0f, 0.707f));
    for (auto* f : { &seriesLow, &low })
        f->setCoefficients (Coeffs::makeLowPass (48000.0, 9000.0f, 0.7f));
    expectSeriesEqualsTheTwoInTurn<StereoBiquad::Series> (seriesHigh, seriesLow, high, low, 29);

    // Left only: the right lanes of both sections keep the states they had, the left ones move on.
    auto beforeHigh = seriesHigh, beforeLow = seriesLow;
    // Runs two frames through a Series from the states the helper left. store with true writes
    // back only the left lanes.
    StereoBiquad::Series leftRun (seriesHigh, seriesLow);
    leftRun.prime (StereoPair::of (0.5f, 0.9f));
    leftRun.push (StereoPair::of (-0.3f, 0.7f));
    leftRun.flush();
    leftRun.store (seriesHigh, seriesLow, true);
    const auto probe = StereoPair::of (0.1f, 0.2f);
    const auto after = seriesLow.processPair (seriesHigh.processPair (probe));
    const auto unchanged = beforeLow.processPair (beforeHigh.processPair (probe));
    EXPECT_EQ (after.right(), unchanged.right());
    // The left output differs from the copies made before the run, showing the left states moved
    // on.
    EXPECT_NE (after.left(), unchanged.left());
}

TEST (ChainFilters, DelayLineMatchesJuceBitForBit)
{
    const juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    PhaseDelayLine ours;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> theirs;
    for (auto* line : { &theirs })
    {
        // Both lines get a 273-sample maximum delay and are prepared and reset the same way before
        // comparing.
        line->setMaximumDelayInSamples (265 + 8);
        line->prepare (spec);
        line->reset();
    }
    ours.setMaximumDelayInSamples (265 + 8);
    ours.prepare (spec);
    ours.reset();
    EXPECT_EQ (ours.getMaximumDelayInSamples(), theirs.getMaximumDelayInSamples());

    juce::Random random (17);
    for (int i = 0; i < 3000; ++i)
    {
        // The first 1000 frames hold a fractional delay of 264.6 samples. After that the delay
        // changes every sample, from 0 to 264.2 samples in 0.997 steps, exercising linear
        // interpolation at many fractions.
        const auto delay = i < 1000 ? 264.6f : (float) (i % 266) * 0.997f;
        ours.setDelay (delay);
        const auto a = random.nextFloat() * 2.0f - 1.0f, b = random.nextFloat() * 2.0f - 1.0f;
        // pushPop writes both channels and reads each at the delay in one call, matching JUCE's
        // push-then-pop order per channel.
        const auto y = ours.pushPop (StereoPair::of (a, b));
        theirs.pushSample (0, a);
        ASSERT_EQ (y.left(), theirs.popSample (0, delay)) << i;
        theirs.pushSample (1, b);
        ASSERT_EQ (y.right(), theirs.popSample (1, delay)) << i;
    }
}
