#pragma once

#include "StereoPair.h"

#if defined(__SSE2__)
/** Two filter stages in series sharing one register: lanes 0 and 1 run the first stage on a
    frame, lanes 2 and 3 the second stage on the frame before, each lane doing its stage's own
    arithmetic. So the output comes one frame late: prime() takes the first frame, push() each
    further one and returns the previous frame's output, flush() the last one.
    Derived keeps both stages' two states in stateA and stateB (first stage low, second high)
    and gives step (in, firstOut): both stages' arithmetic on in = (the frame, the first stage's
    last output), returning the second stage's output and setting the first stage's. */
template <typename Derived>
struct LaggedSeries
{
    __m128 stateA, stateB;
    __m128 pendingFirst = _mm_setzero_ps();

    void prime (StereoPair x) noexcept
    {
        const auto keepA = stateA, keepB = stateB;
        run (x.v);
        stateA = _mm_shuffle_ps (stateA, keepA, _MM_SHUFFLE (3, 2, 1, 0)); // the second has no input yet
        stateB = _mm_shuffle_ps (stateB, keepB, _MM_SHUFFLE (3, 2, 1, 0));
    }

    StereoPair push (StereoPair x) noexcept { return { _mm_movehl_ps (_mm_setzero_ps(), run (x.v)) }; }

    StereoPair flush() noexcept
    {
        const auto keepA = stateA, keepB = stateB;
        const auto out = run (_mm_setzero_ps());
        stateA = _mm_shuffle_ps (keepA, stateA, _MM_SHUFFLE (3, 2, 1, 0)); // the first has no input left
        stateB = _mm_shuffle_ps (keepB, stateB, _MM_SHUFFLE (3, 2, 1, 0));
        return { _mm_movehl_ps (_mm_setzero_ps(), out) };
    }

    static __m128 joined (StereoPair first, StereoPair second) noexcept { return _mm_movelh_ps (first.v, second.v); }
    static StereoPair firstOf (__m128 v) noexcept { return { _mm_movelh_ps (v, _mm_setzero_ps()) }; }
    static StereoPair secondOf (__m128 v) noexcept { return { _mm_movehl_ps (_mm_setzero_ps(), v) }; }

private:
    __m128 run (__m128 x) noexcept
    {
        return static_cast<Derived&> (*this).step (_mm_movelh_ps (x, pendingFirst), pendingFirst);
    }
};
#endif
