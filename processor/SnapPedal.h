#pragma once

#include <juce_dsp/juce_dsp.h>

#include "ParameterIDs.h"
#include "StereoBiquad.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
 #define QUARVEL_WIDE_VECTORS 1
#else
 #define QUARVEL_WIDE_VECTORS 0
#endif

/** The snap pedal's dynamics: 3:1 compressor, output limiter and their per-block coefficients.
    Per-sample functions are inline so the chain's loops keep them in registers. */
namespace SnapPedal
{
/** Gives both channels of a stage the same coefficient set and clears their state. */
void setFilterPairCoefficients (StereoBiquad& stage, juce::dsp::IIR::Coefficients<float>::Ptr coefficients);

namespace detail
{
// e^y - 1 for 0 <= y <= 40 in double: y = k ln2 + r with |r| <= ln2 / 2, e^r - 1 by its Taylor
// polynomial to degree 7 (relative error below 3e-8, under half a float's bit), and
// e^y - 1 = 2^k (e^r - 1) + (2^k - 1), which keeps that relative error for small y as well.
// Written once for scalars and once for SSE2 pairs with the same operations in the same order,
// so both agree.
inline constexpr double log2e = 1.4426950408889634;
inline constexpr double ln2hi = 6.93147180369123816490e-01; // low bits zero: k * ln2hi is exact
inline constexpr double ln2lo = 1.90821492927058770002e-10;
inline constexpr double roundingShift = 6755399441055744.0 + 1023.0; // 1.5 * 2^52, plus the exponent bias
inline constexpr double expLimit = 40.0;                             // tanh rounds to 1 in double long before
inline constexpr double taylor[] = { 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0,
                                     1.0 / 6.0,    0.5,         1.0 };
inline constexpr int taylorTerms = (int) (sizeof (taylor) / sizeof (taylor[0]));

inline double expMinusOne (double y) noexcept
{
    const auto shifted = y * log2e + roundingShift; // k + 1023 in the low bits
    const auto kd = shifted - roundingShift;
    const auto r = (y - kd * ln2hi) - kd * ln2lo;
    auto p = taylor[0];
    for (int i = 1; i < taylorTerms; ++i)
        p = p * r + taylor[i];
    std::uint64_t bits;
    std::memcpy (&bits, &shifted, sizeof (bits));
    bits <<= 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return scale * (p * r) + (scale - 1.0);
}
} // namespace detail

/** tanh, evaluated in double and rounded once: at least as accurate as libm's float tanh and
    several times cheaper. NaN stays NaN, +-inf gives +-1, the sign of zero is kept. */
inline float saturate (float x) noexcept
{
    const auto xd = (double) x;
    const auto ax = std::abs (xd);
    const auto e = detail::expMinusOne (std::min (ax + ax, detail::expLimit)); // NaN passes
    return (float) std::copysign (e / (e + 2.0), xd);
}

/** saturate (drive * x) for every sample; the same results as the scalar form, several at a time. */
void saturateInPlace (float* samples, int numSamples, float drive) noexcept;

/** 1 / cbrt (y) for y > 0: a bit-level first guess, two Newton steps in float and a last one in
    double, so the result is rounded once from far more bits than a float holds; libm's cbrtf costs
    several times more. inf gives 0, NaN stays NaN, 0 gives inf. */
inline float inverseCubeRoot (float y) noexcept
{
    if (! (y <= std::numeric_limits<float>::max()))
        return y != y ? y : 0.0f;
    if (y <= 0.0f)
        return std::numeric_limits<float>::infinity();

    std::int32_t bits;
    std::memcpy (&bits, &y, sizeof (bits));
    // A third of the bits, taken through float as the vector form does: off by a few units at most.
    bits = 0x54a21d2a - (std::int32_t) ((float) bits * (1.0f / 3.0f)); // within 3.5 % of y^(-1/3)
    float r;
    std::memcpy (&r, &bits, sizeof (r));

    for (int i = 0; i < 2; ++i) // error about squares each step: 3.5e-2 -> 2.4e-3 -> 1.2e-5
        r = r * (4.0f - y * r * r * r) * (1.0f / 3.0f);
    const auto yd = (double) y;
    auto rd = (double) r;
    rd = rd * (4.0 - yd * rd * rd * rd) * (1.0 / 3.0); // -> 3e-10
    return (float) rd;
}

enum GainIndex { leftGain = 0, rightGain = 1, linkedGain = 2 };
using GainStates = std::array<float, 3>;

inline constexpr float detectorFloor = 1.0e-12f;
inline constexpr float minusInfinityDb = -100.0f;

/** The pedal's two controls turned into threshold, make-up and time constants. */
struct Mapping
{
    float thresholdDb, makeupDb, attackMs, releaseMs;
};

struct Coefficients
{
    float attackCoef = 0.0f, releaseCoef = 0.0f;
    float detectorFloor = SnapPedal::detectorFloor;
    float thresholdLinear = 1.0f, inverseThreshold = 1.0f, makeupLinear = 1.0f;
};

/** sensitivity 0..10, snap 0..100 (both limited here). */
Mapping mapControls (float sensitivity, float snap) noexcept;
Coefficients computeCoefficients (float sensitivity, float snap, float sampleRate) noexcept;

/** The 3:1 target gain for a detector value: 1 up to the threshold, (d / threshold)^(-2/3) above. */
inline float compressorTarget (float detector, const Coefficients& c) noexcept
{
    if (detector <= c.thresholdLinear)
        return 1.0f;
    const auto over = detector * c.inverseThreshold;
    const auto t = inverseCubeRoot (over * over);
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

/** compressorTarget for every detector value; the same results as the scalar form, several at a time. */
void compressorTargets (const float* detector, float* target, int numValues, const Coefficients& c) noexcept;

namespace detail
{
/** What the processor reports it can run (each as CPUID and the operating system agree). */
struct CpuFeatures
{
    bool sse3 = false, ssse3 = false, sse41 = false, sse42 = false, popcnt = false, avx = false, avx2 = false,
         avx512f = false, avx512vl = false;
};

/** Which of the wider forms the chain may take. */
struct VectorForms
{
    bool avx2 = false;      // tanh and cube roots in 256-bit registers
    bool avx512 = false;    // tanh and cube roots in 512-bit registers; their tails go to the AVX2 forms
    bool wideChain = false; // the passes' own build for AVX-512 with VL
};

/** Each form only where the processor reports every feature its code may use: all that its
    target implies to the compiler (AVX2 brings AVX, SSE4.2 and POPCNT with it, AVX-512F all of
    AVX2's) and, for the AVX-512 forms, the AVX2 forms they hand their tails to. A hypervisor may
    report AVX-512F and hide AVX2. No form needs FMA: none is compiled to use it. */
VectorForms chooseForms (const CpuFeatures& reported) noexcept;

// The vector forms behind saturateInPlace and compressorTargets, which take the widest the
// processor has (AVX-512, AVX2, else SSE2). Each gives the scalar results bit for bit.
void saturateInPlaceSse2 (float* samples, int numSamples, float drive) noexcept;
void compressorTargetsSse2 (const float* detector, float* target, int numValues, const Coefficients& c) noexcept;
#if QUARVEL_WIDE_VECTORS
void saturateInPlaceAvx2 (float* samples, int numSamples, float drive) noexcept;
void compressorTargetsAvx2 (const float* detector, float* target, int numValues, const Coefficients& c) noexcept;
void saturateInPlaceAvx512 (float* samples, int numSamples, float drive) noexcept;
void compressorTargetsAvx512 (const float* detector, float* target, int numValues, const Coefficients& c) noexcept;
bool hasAvx2() noexcept;
bool hasAvx512() noexcept;
#endif
/** Whether the chain runs its AVX-512 build (with VL, for its 128-bit lanes). */
bool hasWideChain() noexcept;
/** Tests turn the wider forms off to run the x86-64 baseline ones on any machine. */
void allowWideVectors (bool allowed) noexcept;
} // namespace detail

/** One step of the gain smoother: attack while the gain must fall, release otherwise. */
inline float smoothCompressorGain (float& g, float target, const Coefficients& c) noexcept
{
    // Both candidates, then a select: the direction flips with every peak, so a branch would mispredict.
    const auto attack = (1.0f - c.attackCoef) * target + c.attackCoef * g;
    const auto release = (1.0f - c.releaseCoef) * target + c.releaseCoef * g;
    g = g > target ? attack : release;
    return g;
}

/** Compresses one frame in place; gain states are left, right, linked. The detector has no
    envelope of its own: all time behaviour lies in the gain smoother. */
inline void snapPedalCompressSample (float& left, float& right, bool hasRight, bool linked,
                                     const Coefficients& c, GainStates& gain) noexcept
{
    if (linked && hasRight)
    {
        const auto d = std::max (std::max (std::abs (left), std::abs (right)), c.detectorFloor);
        const auto g = smoothCompressorGain (gain[linkedGain], compressorTarget (d, c), c) * c.makeupLinear;
        left *= g;
        right *= g;
        return;
    }

    left *= smoothCompressorGain (gain[leftGain], compressorTarget (std::max (std::abs (left), c.detectorFloor), c), c)
            * c.makeupLinear;
    if (hasRight)
        right *= smoothCompressorGain (gain[rightGain],
                                       compressorTarget (std::max (std::abs (right), c.detectorFloor), c), c)
                 * c.makeupLinear;
}

//==============================================================================
struct LimiterValues
{
    bool on = false;
    float threshold = 1.0f, ceiling = 1.0f, releaseCoef = 0.0f;
};

/** -0.01 dBFS and -0.003 dBFS. */
float limiterThreshold() noexcept;
float limiterCeiling() noexcept;
/** One-pole release for a limiter mode index (10 ms for Aggro, 150 ms otherwise). */
float limiterReleaseCoefficient (int modeIndex, float sampleRate) noexcept;
LimiterValues limiterValues (int modeIndex, float releaseCoef) noexcept;

/** Limits one frame in place: instant attack, one-pole release, hard ceiling. */
inline void limitSample (float& left, float& right, bool hasRight, bool linked,
                         const LimiterValues& v, GainStates& gain) noexcept
{
    if (! v.on)
        return;

    const auto follow = [&v] (float& g, float peak) noexcept
    {
        const auto target = peak > v.threshold ? v.threshold / peak : 1.0f;
        g = g > target ? target : (1.0f - v.releaseCoef) * target + v.releaseCoef * g;
        return g;
    };
    const auto apply = [&v] (float& s, float g) noexcept
    {
        const auto y = s * g;
        s = y < -v.ceiling ? -v.ceiling : (y > v.ceiling ? v.ceiling : y);
    };

    if (linked && hasRight)
    {
        const auto g = follow (gain[linkedGain], std::max (std::abs (left), std::abs (right)));
        apply (left, g);
        apply (right, g);
        return;
    }

    apply (left, follow (gain[leftGain], std::abs (left)));
    if (hasRight)
        apply (right, follow (gain[rightGain], std::abs (right)));
}

/** Moves both stages' gain states between linked and per-channel use; non-finite states become 1. */
void changeLinking (GainStates& compressorGain, GainStates& limiterGain, bool toPerChannel) noexcept;
} // namespace SnapPedal
