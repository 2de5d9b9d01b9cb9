/*
 * Sets up the snap pedal for each block and runs its bulk per-sample kernels. Control values
 * become a Mapping, then Coefficients and limiter values. saturateInPlace and compressorTargets
 * apply the scalar saturate and compressorTarget over whole buffers. On every call they take the
 * widest vector form that chooseForms allowed from the features read once at start-up, unless
 * allowWideVectors has turned it off. Each wide form hands its tail to a narrower one, ending in a
 * scalar loop, so any length is covered. changeLinking carries the compressor and limiter gain
 * states across a switch between linked and per-channel use.
 */
#include "SnapPedal.h"

#include <atomic>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if QUARVEL_WIDE_VECTORS
 #include <immintrin.h>
#endif

namespace SnapPedal
{
namespace
{
// Sensitivity 0..10 and snap 0..100 are both brought to 0..1 before any mapping.
constexpr float sensitivityMax = 10.0f;
constexpr float snapMax = 100.0f;
constexpr float snapToUnit = 0.01f;

// Threshold and make-up at sensitivity 0; the spans are what full sensitivity removes or adds, so
// sensitivity 10 gives -40 dB and 12 dB of make-up before any Snap drop.
constexpr float topThresholdDb = -10.0f;
constexpr float thresholdSpanDb = 30.0f;     // Sensitivity 10 -> -40 dB
constexpr float snapThresholdDropDb = 6.0f;  // extra drop over the upper half of Snap
constexpr float baseMakeupDb = 3.0f;
constexpr float makeupSpanDb = 9.0f;

// Limiter release times in seconds, picked by mode index in limiterReleaseCoefficient.
constexpr float aggroReleaseSeconds = 0.01f;
constexpr float safeReleaseSeconds = 0.15f;

// NaN fails both tests and comes back unchanged.
float limit01 (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Turns a time constant in ms into samples and gives the one-pole coefficient exp(-1/samples). The
// one-sample floor covers zero or tiny times and keeps the result at or above e^-1. For example,
// 10 ms at 48 kHz is 480 samples, giving exp(-1/480) ≈ 0.99792.
float onePole (float timeMs, float sampleRate) noexcept
{
    return std::exp (-1.0f / std::max (1.0f, timeMs * 0.001f * sampleRate));
}
} // namespace

// Forwards to the stage, moving the coefficient pointer in.
void setFilterPairCoefficients (StereoBiquad& stage, juce::dsp::IIR::Coefficients<float>::Ptr coefficients)
{
    stage.setCoefficients (std::move (coefficients));
}

namespace detail
{
// saturate (drive * x) over a buffer, four floats at a time with each lane computed in double.
void saturateInPlaceSse2 (float* samples, int numSamples, float drive) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // The sign bit alone: andnot clears it to take |x|, and and keeps it to put the sign back at
    // the end.
    const auto signMask = _mm_set1_pd (-0.0);
    const auto twoD = _mm_set1_pd (2.0), oneD = _mm_set1_pd (1.0);
    const auto limit = _mm_set1_pd (detail::expLimit);
    const auto log2e = _mm_set1_pd (detail::log2e), shift = _mm_set1_pd (detail::roundingShift);
    const auto ln2hi = _mm_set1_pd (detail::ln2hi), ln2lo = _mm_set1_pd (detail::ln2lo);
    const auto driveF = _mm_set1_ps (drive);

    // tanh for two doubles, the scalar saturate step by step. It forms e = e^(2|x|) - 1 with the
    // same range reduction and polynomial as expMinusOne, then tanh |x| = e / (e + 2).
    const auto pair = [&] (__m128d xd) noexcept
    {
        const auto ax = _mm_andnot_pd (signMask, xd);
        const auto y = _mm_min_pd (limit, _mm_add_pd (ax, ax)); // as std::min (2 ax, limit): NaN passes
        const auto shifted = _mm_add_pd (_mm_mul_pd (y, log2e), shift);
        const auto kd = _mm_sub_pd (shifted, shift);
        const auto r = _mm_sub_pd (_mm_sub_pd (y, _mm_mul_pd (kd, ln2hi)), _mm_mul_pd (kd, ln2lo));
        auto p = _mm_set1_pd (detail::taylor[0]);
        for (int k = 1; k < detail::taylorTerms; ++k)
            p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (detail::taylor[k]));
        // Shifting the biased k left by 52 bits moves it into the exponent field, which gives 2^k
        // as a double.
        const auto scale = _mm_castsi128_pd (_mm_slli_epi64 (_mm_castpd_si128 (shifted), 52));
        const auto e = _mm_add_pd (_mm_mul_pd (scale, _mm_mul_pd (p, r)), _mm_sub_pd (scale, oneD));
        const auto t = _mm_div_pd (e, _mm_add_pd (e, twoD));
        return _mm_or_pd (t, _mm_and_pd (xd, signMask)); // t is +0 or more, or NaN
    };

    // The drive is applied in float, as in the scalar form. Each group of four is then widened to
    // two pairs of doubles and narrowed back once.
    for (; i + 4 <= numSamples; i += 4)
    {
        const auto x = _mm_mul_ps (_mm_loadu_ps (samples + i), driveF);
        const auto low = _mm_cvtpd_ps (pair (_mm_cvtps_pd (x)));
        const auto high = _mm_cvtpd_ps (pair (_mm_cvtps_pd (_mm_movehl_ps (x, x))));
        _mm_storeu_ps (samples + i, _mm_movelh_ps (low, high));
    }
#endif
    // Leftover samples, and every sample when SSE2 is not built in, go through the scalar form.
    for (; i < numSamples; ++i)
        samples[i] = saturate (drive * samples[i]);
}
} // namespace detail

namespace detail
{
// compressorTarget over a buffer, four values per pass. Groups wholly at or below the threshold
// are stored as 1 without any root being taken.
void compressorTargetsSse2 (const float* detector, float* target, int numValues, const Coefficients& c) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const auto threshold = _mm_set1_ps (c.thresholdLinear), inverse = _mm_set1_ps (c.inverseThreshold);
    const auto largest = _mm_set1_ps (std::numeric_limits<float>::max());
    // The bit-level first-guess constant, the same one inverseCubeRoot uses.
    const auto magic = _mm_set1_epi32 (0x54a21d2a);
    const auto fourF = _mm_set1_ps (4.0f), thirdF = _mm_set1_ps (1.0f / 3.0f);
    const auto fourD = _mm_set1_pd (4.0), thirdD = _mm_set1_pd (1.0 / 3.0);
    const auto zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);

    // The last Newton step, in double for two values.
    const auto newton = [&] (__m128 y, __m128 guess) noexcept
    {
        const auto yd = _mm_cvtps_pd (y);
        const auto r = _mm_cvtps_pd (guess);
        return _mm_cvtpd_ps (_mm_mul_pd (_mm_mul_pd (r, _mm_sub_pd (fourD, _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (yd, r), r), r))), thirdD));
    };

    for (; i + 4 <= numValues; i += 4)
    {
        const auto d = _mm_loadu_ps (detector + i);
        // NaN compares false here, so a NaN detector takes the full path and ends as NaN, as in
        // the scalar form.
        const auto under = _mm_cmple_ps (d, threshold);
        if (_mm_movemask_ps (under) == 0xf) // all four at or below the threshold: nothing to compute
        {
            _mm_storeu_ps (target + i, one);
            continue;
        }
        const auto over = _mm_mul_ps (d, inverse);
        const auto y = _mm_mul_ps (over, over);
        // Reads the bits of y as an integer, converts them to float, multiplies by a third and
        // truncates back. Subtracting that from the constant gives the scalar first guess, lane by
        // lane.
        const auto third = _mm_cvttps_epi32 (_mm_mul_ps (_mm_cvtepi32_ps (_mm_castps_si128 (y)), thirdF));
        auto r = _mm_castsi128_ps (_mm_sub_epi32 (magic, third));
        // Two Newton steps in float, r = r (4 - y r^3) / 3, each roughly squaring the relative
        // error.
        for (int k = 0; k < 2; ++k)
            r = _mm_mul_ps (_mm_mul_ps (r, _mm_sub_ps (fourF, _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (y, r), r), r))), thirdF);
        // The low and high pairs each get the double step and are packed back in their original
        // order.
        auto t = _mm_movelh_ps (newton (y, r), newton (_mm_movehl_ps (y, y), _mm_movehl_ps (r, r)));

        // As the scalar form: inf gives 0, NaN stays NaN, then limited to 0..1 (NaN passes).
        const auto finite = _mm_cmple_ps (y, largest);
        const auto isNaN = _mm_cmpunord_ps (y, y);
        t = _mm_or_ps (_mm_and_ps (finite, t), _mm_and_ps (isNaN, y));
        t = _mm_min_ps (one, _mm_max_ps (zero, t)); // 0 > t ? 0 : t, then 1 < t ? 1 : t
        // Lanes at or below the threshold take exactly 1, the others the computed gain.
        _mm_storeu_ps (target + i, _mm_or_ps (_mm_and_ps (under, one), _mm_andnot_ps (under, t)));
    }
#endif
    for (; i < numValues; ++i)
        target[i] = compressorTarget (detector[i], c);
}

#if QUARVEL_WIDE_VECTORS
// The same operations in the same order as the SSE2 forms, four doubles or eight floats at a
// time. No FMA: a fused multiply-add rounds once where the other forms round twice.
// A vector form hands its tail to the next narrower one.
__attribute__ ((target ("avx2"))) void saturateInPlaceAvx2 (float* samples, int numSamples, float drive) noexcept
{
    int i = 0;
    const auto signMask = _mm256_set1_pd (-0.0);
    const auto twoD = _mm256_set1_pd (2.0), oneD = _mm256_set1_pd (1.0);
    const auto limit = _mm256_set1_pd (expLimit);
    const auto log2eD = _mm256_set1_pd (log2e), shift = _mm256_set1_pd (roundingShift);
    const auto ln2hiD = _mm256_set1_pd (ln2hi), ln2loD = _mm256_set1_pd (ln2lo);
    const auto driveF = _mm_set1_ps (drive);

    // All four floats are widened into one 256-bit register of doubles, so no split into pairs is
    // needed. The scalar loop takes whatever is left.
    for (; i + 4 <= numSamples; i += 4)
    {
        const auto xd = _mm256_cvtps_pd (_mm_mul_ps (_mm_loadu_ps (samples + i), driveF));
        const auto ax = _mm256_andnot_pd (signMask, xd);
        const auto y = _mm256_min_pd (limit, _mm256_add_pd (ax, ax));
        const auto shifted = _mm256_add_pd (_mm256_mul_pd (y, log2eD), shift);
        const auto kd = _mm256_sub_pd (shifted, shift);
        const auto r = _mm256_sub_pd (_mm256_sub_pd (y, _mm256_mul_pd (kd, ln2hiD)), _mm256_mul_pd (kd, ln2loD));
        auto p = _mm256_set1_pd (taylor[0]);
        for (int k = 1; k < taylorTerms; ++k)
            p = _mm256_add_pd (_mm256_mul_pd (p, r), _mm256_set1_pd (taylor[k]));
        const auto scale = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_castpd_si256 (shifted), 52));
        const auto e = _mm256_add_pd (_mm256_mul_pd (scale, _mm256_mul_pd (p, r)), _mm256_sub_pd (scale, oneD));
        const auto t = _mm256_div_pd (e, _mm256_add_pd (e, twoD));
        _mm_storeu_ps (samples + i, _mm256_cvtpd_ps (_mm256_or_pd (t, _mm256_and_pd (xd, signMask))));
    }
    for (; i < numSamples; ++i)
        samples[i] = saturate (drive * samples[i]);
}

/** The last Newton step of the inverse cube root, in double for four values. */
__attribute__ ((target ("avx2"))) static inline __m128 lastNewtonStep (__m128 y, __m128 guess) noexcept
{
    const auto yd = _mm256_cvtps_pd (y);
    const auto r = _mm256_cvtps_pd (guess);
    return _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_mul_pd (r, _mm256_sub_pd (_mm256_set1_pd (4.0), _mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (yd, r), r), r))),
                                           _mm256_set1_pd (1.0 / 3.0)));
}

// Eight values per pass. Each 128-bit half gets its double Newton step, and _mm256_set_m128 takes
// the high half first, so the lanes keep their order. Fewer than eight remaining values go to the
// SSE2 form.
__attribute__ ((target ("avx2"))) void compressorTargetsAvx2 (const float* detector, float* target, int numValues,
                                                             const Coefficients& c) noexcept
{
    int i = 0;
    const auto threshold = _mm256_set1_ps (c.thresholdLinear), inverse = _mm256_set1_ps (c.inverseThreshold);
    const auto largest = _mm256_set1_ps (std::numeric_limits<float>::max());
    const auto magic = _mm256_set1_epi32 (0x54a21d2a);
    const auto fourF = _mm256_set1_ps (4.0f), thirdF = _mm256_set1_ps (1.0f / 3.0f);
    const auto zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f);

    for (; i + 8 <= numValues; i += 8)
    {
        const auto d = _mm256_loadu_ps (detector + i);
        const auto under = _mm256_cmp_ps (d, threshold, _CMP_LE_OQ);
        // 0xff means all eight lanes are at or below the threshold.
        if (_mm256_movemask_ps (under) == 0xff)
        {
            _mm256_storeu_ps (target + i, one);
            continue;
        }
        const auto over = _mm256_mul_ps (d, inverse);
        const auto y = _mm256_mul_ps (over, over);
        const auto third = _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_castps_si256 (y)), thirdF));
        auto r = _mm256_castsi256_ps (_mm256_sub_epi32 (magic, third));
        for (int k = 0; k < 2; ++k)
            r = _mm256_mul_ps (_mm256_mul_ps (r, _mm256_sub_ps (fourF, _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (y, r), r), r))), thirdF);
        auto t = _mm256_set_m128 (lastNewtonStep (_mm256_extractf128_ps (y, 1), _mm256_extractf128_ps (r, 1)),
                                  lastNewtonStep (_mm256_castps256_ps128 (y), _mm256_castps256_ps128 (r)));

        const auto finite = _mm256_cmp_ps (y, largest, _CMP_LE_OQ);
        const auto isNaN = _mm256_cmp_ps (y, y, _CMP_UNORD_Q);
        t = _mm256_or_ps (_mm256_and_ps (finite, t), _mm256_and_ps (isNaN, y));
        t = _mm256_min_ps (one, _mm256_max_ps (zero, t));
        _mm256_storeu_ps (target + i, _mm256_or_ps (_mm256_and_ps (under, one), _mm256_andnot_ps (under, t)));
    }
    compressorTargetsSse2 (detector + i, target + i, numValues - i, c);
}

// Eight doubles or sixteen floats at a time, the same operations again. (GCC 12's AVX-512
// intrinsics start some results from a self-initialised "undefined" value and then warn about it.)
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Widens eight floats to eight doubles per pass. AVX-512F alone has no double-precision and, or or
// andnot, so the sign bit is handled through 512-bit integer casts on the same bits. The tail goes
// to the AVX2 form, which chooseForms only allows this form alongside.
__attribute__ ((target ("avx512f"))) void saturateInPlaceAvx512 (float* samples, int numSamples, float drive) noexcept
{
    int i = 0;
    const auto signBits = _mm512_castpd_si512 (_mm512_set1_pd (-0.0));
    const auto twoD = _mm512_set1_pd (2.0), oneD = _mm512_set1_pd (1.0);
    const auto limit = _mm512_set1_pd (expLimit);
    const auto log2eD = _mm512_set1_pd (log2e), shift = _mm512_set1_pd (roundingShift);
    const auto ln2hiD = _mm512_set1_pd (ln2hi), ln2loD = _mm512_set1_pd (ln2lo);
    const auto driveF = _mm256_set1_ps (drive);

    for (; i + 8 <= numSamples; i += 8)
    {
        const auto xd = _mm512_cvtps_pd (_mm256_mul_ps (_mm256_loadu_ps (samples + i), driveF));
        const auto ax = _mm512_castsi512_pd (_mm512_andnot_si512 (signBits, _mm512_castpd_si512 (xd)));
        const auto y = _mm512_min_pd (limit, _mm512_add_pd (ax, ax));
        const auto shifted = _mm512_add_pd (_mm512_mul_pd (y, log2eD), shift);
        const auto kd = _mm512_sub_pd (shifted, shift);
        const auto r = _mm512_sub_pd (_mm512_sub_pd (y, _mm512_mul_pd (kd, ln2hiD)), _mm512_mul_pd (kd, ln2loD));
        auto p = _mm512_set1_pd (taylor[0]);
        for (int k = 1; k < taylorTerms; ++k)
            p = _mm512_add_pd (_mm512_mul_pd (p, r), _mm512_set1_pd (taylor[k]));
        const auto scale = _mm512_castsi512_pd (_mm512_slli_epi64 (_mm512_castpd_si512 (shifted), 52));
        const auto e = _mm512_add_pd (_mm512_mul_pd (scale, _mm512_mul_pd (p, r)), _mm512_sub_pd (scale, oneD));
        const auto t = _mm512_castpd_si512 (_mm512_div_pd (e, _mm512_add_pd (e, twoD)));
        const auto withSign = _mm512_or_si512 (t, _mm512_and_si512 (_mm512_castpd_si512 (xd), signBits));
        _mm256_storeu_ps (samples + i, _mm512_cvtpd_ps (_mm512_castsi512_pd (withSign)));
    }
    saturateInPlaceAvx2 (samples + i, numSamples - i, drive);
}

/** The last Newton step of the inverse cube root, in double for eight values. */
__attribute__ ((target ("avx512f"))) static inline __m256 lastNewtonStep8 (__m256 y, __m256 guess) noexcept
{
    const auto yd = _mm512_cvtps_pd (y);
    const auto r = _mm512_cvtps_pd (guess);
    return _mm512_cvtpd_ps (_mm512_mul_pd (_mm512_mul_pd (r, _mm512_sub_pd (_mm512_set1_pd (4.0), _mm512_mul_pd (_mm512_mul_pd (_mm512_mul_pd (yd, r), r), r))),
                                           _mm512_set1_pd (1.0 / 3.0)));
}

// Sixteen values per pass, with comparison bit masks in place of vector masks. The two 256-bit
// halves each take the eight-value double step and are reassembled low, then high. The tail goes
// to the AVX2 form.
__attribute__ ((target ("avx512f"))) void compressorTargetsAvx512 (const float* detector, float* target, int numValues,
                                                                  const Coefficients& c) noexcept
{
    int i = 0;
    const auto threshold = _mm512_set1_ps (c.thresholdLinear), inverse = _mm512_set1_ps (c.inverseThreshold);
    const auto largest = _mm512_set1_ps (std::numeric_limits<float>::max());
    const auto magic = _mm512_set1_epi32 (0x54a21d2a);
    const auto fourF = _mm512_set1_ps (4.0f), thirdF = _mm512_set1_ps (1.0f / 3.0f);
    const auto zero = _mm512_setzero_ps(), one = _mm512_set1_ps (1.0f);

    for (; i + 16 <= numValues; i += 16)
    {
        const auto d = _mm512_loadu_ps (detector + i);
        const auto under = _mm512_cmp_ps_mask (d, threshold, _CMP_LE_OQ);
        if (under == 0xffff)
        {
            _mm512_storeu_ps (target + i, one);
            continue;
        }
        const auto over = _mm512_mul_ps (d, inverse);
        const auto y = _mm512_mul_ps (over, over);
        const auto third = _mm512_cvttps_epi32 (_mm512_mul_ps (_mm512_cvtepi32_ps (_mm512_castps_si512 (y)), thirdF));
        auto r = _mm512_castsi512_ps (_mm512_sub_epi32 (magic, third));
        for (int k = 0; k < 2; ++k)
            r = _mm512_mul_ps (_mm512_mul_ps (r, _mm512_sub_ps (fourF, _mm512_mul_ps (_mm512_mul_ps (_mm512_mul_ps (y, r), r), r))), thirdF);
        const auto low = lastNewtonStep8 (_mm512_castps512_ps256 (y), _mm512_castps512_ps256 (r));
        const auto high = lastNewtonStep8 (_mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (y), 1)),
                                           _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (r), 1)));
        auto t = _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_castps_pd (low)), _mm256_castps_pd (high), 1));

        // inf gives 0, NaN stays NaN, then limited to 0..1 (NaN passes), as the other forms.
        const auto finite = _mm512_cmp_ps_mask (y, largest, _CMP_LE_OQ);
        const auto isNaN = _mm512_cmp_ps_mask (y, y, _CMP_UNORD_Q);
        // mask_blend picks its last argument where a mask bit is set. Finite lanes keep t and the
        // others get 0, then NaN lanes take y itself.
        t = _mm512_mask_blend_ps (isNaN, _mm512_mask_blend_ps (finite, zero, t), y);
        t = _mm512_min_ps (one, _mm512_max_ps (zero, t));
        // Lanes under the threshold take 1.
        _mm512_storeu_ps (target + i, _mm512_mask_blend_ps (under, t, one));
    }
    compressorTargetsAvx2 (detector + i, target + i, numValues - i, c);
}
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic pop
#endif

namespace
{
// Reads each feature from the processor; used only to fill chosen.
CpuFeatures reportedFeatures() noexcept
{
    __builtin_cpu_init(); // runs before constructors may have set it up
    CpuFeatures f;
    f.sse3 = __builtin_cpu_supports ("sse3") != 0;
    f.ssse3 = __builtin_cpu_supports ("ssse3") != 0;
    f.sse41 = __builtin_cpu_supports ("sse4.1") != 0;
    f.sse42 = __builtin_cpu_supports ("sse4.2") != 0;
    f.popcnt = __builtin_cpu_supports ("popcnt") != 0;
    f.avx = __builtin_cpu_supports ("avx") != 0;
    f.avx2 = __builtin_cpu_supports ("avx2") != 0;
    f.avx512f = __builtin_cpu_supports ("avx512f") != 0;
    f.avx512vl = __builtin_cpu_supports ("avx512vl") != 0;
    return f;
}
// Fixed once during static initialisation. The has* queries combine it with wideAllowed, which may
// change at any time.
const VectorForms chosen = chooseForms (reportedFeatures());
// Relaxed loads and stores suffice because the flag orders no other data; a call only needs some
// recent value to pick a form.
std::atomic<bool> wideAllowed { true };
} // namespace

bool hasAvx2() noexcept { return chosen.avx2 && wideAllowed.load (std::memory_order_relaxed); }
bool hasAvx512() noexcept { return chosen.avx512 && wideAllowed.load (std::memory_order_relaxed); }
bool hasWideChain() noexcept { return chosen.wideChain && wideAllowed.load (std::memory_order_relaxed); }
void allowWideVectors (bool allowed) noexcept { wideAllowed.store (allowed, std::memory_order_relaxed); }
#else
// Without the wide forms only the baseline exists, so the chain's wide build is never taken and
// the switch does nothing.
bool hasWideChain() noexcept { return false; }
void allowWideVectors (bool) noexcept {}
#endif

// Depends only on its argument. For example, AVX-512F and AVX-512VL reported without AVX2 leave
// all three forms off.
VectorForms chooseForms (const CpuFeatures& f) noexcept
{
    VectorForms forms;
    // target ("avx2"): the compiler may use everything up to AVX2.
    forms.avx2 = f.sse3 && f.ssse3 && f.sse41 && f.sse42 && f.popcnt && f.avx && f.avx2;
    // target ("avx512f"): all of that as well, and the tails run the AVX2 forms.
    forms.avx512 = forms.avx2 && f.avx512f;
    // target ("avx512f,avx512vl"): its 128-bit lanes are VL.
    forms.wideChain = forms.avx512 && f.avx512vl;
    return forms;
}
} // namespace detail

// Reads the flags on every call, so a change made through allowWideVectors applies from the next
// call on.
void saturateInPlace (float* samples, int numSamples, float drive) noexcept
{
#if QUARVEL_WIDE_VECTORS
    if (detail::hasAvx512())
    {
        detail::saturateInPlaceAvx512 (samples, numSamples, drive);
        return;
    }
    if (detail::hasAvx2())
    {
        detail::saturateInPlaceAvx2 (samples, numSamples, drive);
        return;
    }
#endif
    detail::saturateInPlaceSse2 (samples, numSamples, drive);
}

// Picks the widest allowed form in the same order as saturateInPlace; every form finishes its tail
// through the narrower ones.
void compressorTargets (const float* detector, float* target, int numValues, const Coefficients& c) noexcept
{
#if QUARVEL_WIDE_VECTORS
    if (detail::hasAvx512())
    {
        detail::compressorTargetsAvx512 (detector, target, numValues, c);
        return;
    }
    if (detail::hasAvx2())
    {
        detail::compressorTargetsAvx2 (detector, target, numValues, c);
        return;
    }
#endif
    detail::compressorTargetsSse2 (detector, target, numValues, c);
}

// Example: sensitivity 5 and snap 75 give s 0.5 and x 0.75. That is a threshold of -10 - 15 - 3 =
// -28 dB and make-up of 3 + 4.5 = 7.5 dB.
Mapping mapControls (float sensitivity, float snap) noexcept
{
    const auto s = limit01 (sensitivity / sensitivityMax);
    const auto x = std::clamp (snap, 0.0f, snapMax) * snapToUnit;

    Mapping m {};
    m.thresholdDb = topThresholdDb - thresholdSpanDb * s;
    // Over the upper half of Snap the threshold drops by up to 6 dB more; x 0.75 gives 0.5 of the
    // span, so 3 dB.
    if (x > 0.5f)
        m.thresholdDb -= ((x - 0.5f) * 2.0f) * snapThresholdDropDb;
    m.makeupDb = baseMakeupDb + makeupSpanDb * s;

    // Two straight pieces meeting at Snap 50 (3 ms, 180 ms).
    if (x <= 0.5f)
    {
        // Lower piece: snap 0 gives a 1 ms attack and 30 ms release, snap 50 gives 3 ms and 180
        // ms.
        m.attackMs = x * 2.0f * 2.0f + 1.0f;
        m.releaseMs = x * 150.0f * 2.0f + 30.0f;
    }
    else
    {
        // Upper piece, continuous at snap 50: snap 75 gives 21.5 ms and 340 ms, snap 100 gives 40
        // ms and 500 ms.
        m.attackMs = (x - 0.5f) * 37.0f * 2.0f + 3.0f;
        m.releaseMs = (x - 0.5f) * 320.0f * 2.0f + 180.0f;
    }
    return m;
}

// Runs mapControls and turns its decibels into linear gains and its times into one-pole
// coefficients for the given sample rate.
Coefficients computeCoefficients (float sensitivity, float snap, float sampleRate) noexcept
{
    const auto m = mapControls (sensitivity, snap);
    Coefficients c;
    c.thresholdLinear = juce::Decibels::decibelsToGain (m.thresholdDb, minusInfinityDb);
    // The floor keeps the reciprocal finite even for a zero threshold gain. The mapping only
    // yields thresholds from -10 to -46 dB, well above it.
    c.inverseThreshold = 1.0f / std::max (detectorFloor, c.thresholdLinear);
    c.makeupLinear = juce::Decibels::decibelsToGain (m.makeupDb, minusInfinityDb);
    c.attackCoef = onePole (m.attackMs, sampleRate);
    c.releaseCoef = onePole (m.releaseMs, sampleRate);
    return c;
}

// The exponents are decibels over 20: -0.01 dB and -0.003 dB as linear gains just under 1.
float limiterThreshold() noexcept { return std::pow (10.0f, -0.0005f); }
float limiterCeiling() noexcept { return std::pow (10.0f, -0.00015f); }

// Any mode other than Aggro, Off included, takes the 150 ms release; Aggro at 48 kHz gives
// exp(-1/480) ≈ 0.99792.
float limiterReleaseCoefficient (int modeIndex, float sampleRate) noexcept
{
    const auto t = modeIndex == (int) LimiterMode::Aggro ? aggroReleaseSeconds : safeReleaseSeconds;
    return std::exp (-1.0f / (t * sampleRate));
}

// The limiter is on for every mode but Off, and the threshold and ceiling do not depend on the
// mode.
LimiterValues limiterValues (int modeIndex, float releaseCoef) noexcept
{
    LimiterValues v;
    v.on = modeIndex != (int) LimiterMode::Off;
    v.threshold = limiterThreshold();
    v.ceiling = limiterCeiling();
    v.releaseCoef = releaseCoef;
    return v;
}

// Applies the same treatment to both stages' gain arrays.
void changeLinking (GainStates& compressorGain, GainStates& limiterGain, bool toPerChannel) noexcept
{
    for (auto* gains : { &compressorGain, &limiterGain })
    {
        auto& g = *gains;
        // A NaN or infinite gain would otherwise carry into the other layout; 1 means no
        // reduction.
        for (auto& v : g)
            if (! std::isfinite (v))
                v = 1.0f;

        // Going per-channel, both channels start from the shared gain. Going linked, the shared
        // gain starts from the more reduced channel, so 0.5 and 0.8 give 0.5.
        if (toPerChannel)
            g[leftGain] = g[rightGain] = g[linkedGain];
        else
            g[linkedGain] = std::min (g[leftGain], g[rightGain]);
    }
}
} // namespace SnapPedal
