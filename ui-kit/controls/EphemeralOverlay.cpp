/*
 * Draws a rounded, tinted box whose whole opacity is animated through the component alpha, without
 * any timer of its own. trigger resets the state and starts a flash. After that, each tick the
 * owner sends moves the alpha through a fade-in phase and a fade-out phase. How a finished phase
 * continues depends on mode: flash repeats until repeatsLeft runs out and then hides, hold stays
 * at the peak, and hideAfterFade hides when a fade-out ends. The overlay never takes clicks.
 */
#include "EphemeralOverlay.h"
#include "RoundedCornerPath.h"

namespace
{
constexpr float invisibleAlpha = 0.001f;

// Returns how far a phase has gone, from 0 to 1. The time difference is taken in unsigned 32-bit
// arithmetic, so it stays correct when the millisecond counter wraps. A duration of zero or less
// counts as already finished.
float phaseProgress (juce::uint32 nowMs, juce::uint32 startMs, int durationMs)
{
    if (durationMs <= 0)
        return 1.0f;

    return juce::jlimit (0.0f, 1.0f, static_cast<float> (nowMs - startMs) / static_cast<float> (durationMs));
}
} // namespace

EphemeralOverlay::EphemeralOverlay()
{
    // Starts hidden and fully transparent, so tick returns at once until trigger shows it.
    setVisible (false);
    setAlpha (0.0f);
    setInterceptsMouseClicks (false, false);
}

void EphemeralOverlay::trigger (int newFadeInMs, int newFadeOutMs, float newPeakAlpha, int repeats)
{
    trigger (newFadeInMs, newFadeOutMs, newPeakAlpha, repeats, juce::Time::getMillisecondCounter());
}

void EphemeralOverlay::trigger (int newFadeInMs, int newFadeOutMs, float newPeakAlpha, int repeats, juce::uint32 nowMs)
{
    mode = flash;
    // Durations are raised to at least 1 ms and repeats to at least one pass, so a zero passed in
    // still gives one visible flash.
    fadeInMs = juce::jmax (1, newFadeInMs);
    fadeOutMs = juce::jmax (1, newFadeOutMs);
    peakAlpha = juce::jlimit (0.0f, 1.0f, newPeakAlpha);
    repeatsLeft = juce::jmax (1, repeats);
    phase = 0;
    startMs = nowMs;
    fromAlpha = 0.0f;
    setAlpha (0.0f);
    setVisible (true);
    // Brings the overlay above its siblings without taking keyboard focus.
    toFront (false);
    repaint();
}

void EphemeralOverlay::applyAlpha (float alpha)
{
    // Component alpha is kept in 1/255 steps and only changes when the step does.
    setAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

void EphemeralOverlay::tick (juce::uint32 nowMs)
{
    // A hidden and transparent overlay is idle, so it skips the repaint as well.
    if (! isVisible() && getAlpha() <= invisibleAlpha)
        return;

    if (phase == 0)
    {
        const auto t = phaseProgress (nowMs, startMs, fadeInMs);
        // Interpolates from fromAlpha to the peak. For example, with fadeInMs 50 and peak 0.2, a
        // tick 25 ms in gives t 0.5 and alpha 0.1.
        applyAlpha (fromAlpha + (peakAlpha - fromAlpha) * t);

        if (t >= 1.0f)
        {
            if (mode == flash)
            {
                // The fade-out starts from the peak, and its clock restarts at this tick.
                fromAlpha = peakAlpha;
                phase = 1;
                startMs = nowMs;
            }
            else if (mode == hold)
            {
                applyAlpha (peakAlpha);
            }
        }
    }
    else if (phase == 1)
    {
        const auto t = phaseProgress (nowMs, startMs, fadeOutMs);
        // Scales linearly down to 0. For example, from 0.2 with t 0.25 the alpha is 0.15.
        applyAlpha (fromAlpha * (1.0f - t));

        if (t >= 1.0f)
        {
            if (mode == flash)
            {
                // One pass ends at the end of each fade-out. With repeats 2, the second pass
                // starts here and the overlay hides after that pass.
                --repeatsLeft;
                applyAlpha (0.0f);

                if (repeatsLeft > 0)
                {
                    fromAlpha = 0.0f;
                    phase = 0;
                    startMs = nowMs;
                }
                else
                {
                    setVisible (false);
                }
            }
            else if (mode == hideAfterFade)
            {
                applyAlpha (0.0f);
                setVisible (false);
            }
        }
    }

    repaint();
}

void EphemeralOverlay::paint (juce::Graphics& g)
{
    g.setColour (colour);
    // The four corner flags are passed in clockwise order starting at the top-left.
    g.fillPath (makeRoundedCornerPath (getLocalBounds().toFloat(), cornerRadius,
                                       { roundTopLeft, roundTopRight, roundBottomRight, roundBottomLeft }));
}
