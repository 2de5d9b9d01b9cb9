#pragma once

#include "StereoTptFilter.h"

/** Working storage for one stretch of the chain. Fixed size, so processing never allocates;
    the chain runs its stages as separate passes over these frames so that the costly
    per-sample functions of different frames overlap instead of waiting on each other.
    Stereo signals are stored as frames: left and right side by side. */
struct ChainScratch
{
    static constexpr int frames = 128;

    alignas (16) float dry[frames * 2];
    alignas (16) float work[frames * 2];
    alignas (16) float saturated[frames * 2];
    alignas (16) float detector[frames * 2];
    alignas (16) float target[frames * 2];

    // Smoothed values per frame while a ramp runs.
    float inputGain[frames], outputGain[frames], mix[frames], active[frames], placement[frames],
        polarity[frames], delay[frames], pedalOutput[frames];
    // Filter factors per frame while a cutoff moves.
    StereoTptFilter::Coefficients hpf[frames], lpf[frames];
};
