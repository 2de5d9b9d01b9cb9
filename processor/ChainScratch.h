#pragma once

/** Working storage for one stretch of the chain. Fixed size, so processing never allocates;
    the chain runs its stages as separate passes over these frames so that the costly
    per-sample functions of different frames overlap instead of waiting on each other. */
struct ChainScratch
{
    static constexpr int frames = 32;

    float dry[2][frames];
    float work[2][frames];
    float target[2][frames];
    float detector[frames];

    // Smoothed values per frame while a ramp runs.
    float inputGain[frames], outputGain[frames], mix[frames], active[frames], placement[frames],
        polarity[frames], delay[frames], pedalOutput[frames], hpf[frames], lpf[frames];
};
