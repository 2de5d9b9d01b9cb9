#pragma once

#include <cmath>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

/** The left and right sample of one frame, carried together: both channels of the chain run the
    same arithmetic, so with SSE2 one instruction does both. Every operation is the plain IEEE one
    per lane, in the order written, so results equal the scalar forms bit for bit. Builds without
    SSE2 get two floats. */
struct StereoPair
{
#if defined(__SSE2__)
    __m128 v; // lanes 0 and 1: left and right; lanes 2 and 3 are never read

    static StereoPair of (float left, float right) noexcept { return { _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)) }; }
    /** In every lane: one instruction from memory where AVX is on. */
    static StereoPair both (float value) noexcept { return { _mm_set1_ps (value) }; }
    /** Two adjacent floats, left first. */
    static StereoPair load (const float* lr) noexcept
    {
        return { _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (lr)) };
    }
    void store (float* lr) const noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (lr), v); }
    float left() const noexcept { return _mm_cvtss_f32 (v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    /** Whatever lanes 2 and 3 give is never read. */
    friend StereoPair operator/ (StereoPair a, StereoPair b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
#else
    float l, r;

    static StereoPair of (float left, float right) noexcept { return { left, right }; }
    static StereoPair both (float value) noexcept { return { value, value }; }
    static StereoPair load (const float* lr) noexcept { return { lr[0], lr[1] }; }
    void store (float* lr) const noexcept
    {
        lr[0] = l;
        lr[1] = r;
    }
    float left() const noexcept { return l; }
    float right() const noexcept { return r; }

    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept { return { a.l * b.l, a.r * b.r }; }
    friend StereoPair operator/ (StereoPair a, StereoPair b) noexcept { return { a.l / b.l, a.r / b.r }; }
#endif
};

namespace Stereo
{
#if defined(__SSE2__)
inline StereoPair abs (StereoPair a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }

/** a > b ? x : y in each lane (false for NaN, as the scalar comparison). */
inline StereoPair ifGreater (StereoPair a, StereoPair b, StereoPair x, StereoPair y) noexcept
{
    const auto m = _mm_cmpgt_ps (a.v, b.v);
    return { _mm_or_ps (_mm_and_ps (m, x.v), _mm_andnot_ps (m, y.v)) };
}

/** std::max (a, b) per lane, NaN cases included: b when a < b, else a. */
inline StereoPair max (StereoPair a, StereoPair b) noexcept { return { _mm_max_ps (b.v, a.v) }; }

/** |x| where x is finite, else 0: for peak meters. */
inline StereoPair finiteMagnitude (StereoPair a) noexcept
{
    const auto m = abs (a).v;
    return { _mm_and_ps (m, _mm_cmple_ps (m, _mm_set1_ps (std::numeric_limits<float>::max()))) };
}

/** Whether the left (and, when both is set, the right) lane holds inf or NaN. */
inline bool anyNotFinite (StereoPair a, bool both) noexcept
{
    const auto m = _mm_cmple_ps (abs (a).v, _mm_set1_ps (std::numeric_limits<float>::max()));
    const auto bits = _mm_movemask_ps (m);
    return both ? (bits & 3) != 3 : (bits & 1) == 0;
}

/** Whether |a| <= bound and |b| <= bound in both lanes of each (false for NaN): one compare. */
inline bool within (StereoPair a, StereoPair b, float bound) noexcept
{
    const auto both = _mm_movelh_ps (a.v, b.v);
    return _mm_movemask_ps (_mm_cmple_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), both), _mm_set1_ps (bound))) == 0xf;
}

/** larger (a) in both lanes. */
inline StereoPair largerInBoth (StereoPair a) noexcept
{
    const auto m = _mm_max_ss (_mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (1, 1, 1, 1)), a.v);
    return { _mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 1, 0, 0)) };
}

/** Whether a lane of a or b that is in use (left; right too when both is set) holds inf or NaN. */
inline bool anyNotFinite (StereoPair a, StereoPair b, bool both) noexcept
{
    const auto largest = _mm_set1_ps (std::numeric_limits<float>::max());
    const auto m = _mm_and_ps (_mm_cmple_ps (abs (a).v, largest), _mm_cmple_ps (abs (b).v, largest));
    const auto bits = _mm_movemask_ps (m);
    return both ? (bits & 3) != 3 : (bits & 1) == 0;
}

/** Left lane of a, right lane of b. */
inline StereoPair leftOf (StereoPair a, StereoPair b) noexcept { return { _mm_move_ss (b.v, a.v) }; }

/** The larger lane: max (left, right) as std::max would order it. */
inline float larger (StereoPair a) noexcept
{
    return _mm_cvtss_f32 (_mm_max_ss (_mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (1, 1, 1, 1)), a.v)); // r > l ? r : l
}
#else
inline StereoPair abs (StereoPair a) noexcept { return { std::abs (a.l), std::abs (a.r) }; }
inline StereoPair ifGreater (StereoPair a, StereoPair b, StereoPair x, StereoPair y) noexcept
{
    return { a.l > b.l ? x.l : y.l, a.r > b.r ? x.r : y.r };
}
inline StereoPair max (StereoPair a, StereoPair b) noexcept { return { a.l < b.l ? b.l : a.l, a.r < b.r ? b.r : a.r }; }
inline StereoPair finiteMagnitude (StereoPair a) noexcept
{
    return { std::isfinite (a.l) ? std::abs (a.l) : 0.0f, std::isfinite (a.r) ? std::abs (a.r) : 0.0f };
}
inline bool anyNotFinite (StereoPair a, bool both) noexcept
{
    return ! std::isfinite (a.l) || (both && ! std::isfinite (a.r));
}
inline bool within (StereoPair a, StereoPair b, float bound) noexcept
{
    return std::abs (a.l) <= bound && std::abs (a.r) <= bound && std::abs (b.l) <= bound && std::abs (b.r) <= bound;
}
inline StereoPair leftOf (StereoPair a, StereoPair b) noexcept { return { a.l, b.r }; }
inline StereoPair largerInBoth (StereoPair a) noexcept { return StereoPair::both (a.l < a.r ? a.r : a.l); }
inline bool anyNotFinite (StereoPair a, StereoPair b, bool both) noexcept
{
    return anyNotFinite (a, both) || anyNotFinite (b, both);
}
inline float larger (StereoPair a) noexcept { return a.l < a.r ? a.r : a.l; }
#endif
} // namespace Stereo
