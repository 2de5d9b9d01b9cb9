#pragma once

#include "QuarvelAudioProcessor.h"

/** What one block of the chain shares between its set-up and its per-sample passes. */
struct QuarvelAudioProcessor::BlockSettings
{
    SnapPedal::Coefficients pedal;
    SnapPedal::LimiterValues limiter;
    float inputPeak = 0.0f;
    float outputPeak[2] {};
    // While ramping: whether the stretch's cutoff, delay, placement and bypass-fade tables change
    // from frame to frame.
    bool cutoffsMove = false, delayMoves = false, placementMoves = false, activeMoves = false;
    // The meter's input peak has to be taken frame by frame (while the input gain ramps, or when
    // the product overflows).
    bool inputPeakPerFrame = true;
};

namespace SignalChainBlock
{
inline constexpr float saturationDrive = 1.8f;
inline constexpr float fadeFloor = 1.0e-6f; // below this a stage's weight counts as off
} // namespace SignalChainBlock
