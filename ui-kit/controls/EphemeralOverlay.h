#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A translucent rounded box that fades in to a peak opacity and then fades out, holds, or
    fades out and hides. It runs no timer: its owner calls tick with the millisecond counter.
    The opacity is the component alpha, which scales the colour's own alpha too. Clicks pass
    through to whatever lies below. */
class EphemeralOverlay : public juce::Component
{
public:
    enum Mode
    {
        flash = 0,          // fade in, fade out, repeat while repeatsLeft remains, then hide
        hold = 1,           // fade in and stay at peakAlpha
        hideAfterFade = 2   // stay at the peak after a fade-in; hide at the end of a fade-out
    };

    EphemeralOverlay();

    int mode = flash;
    int fadeInMs = 50;
    int fadeOutMs = 300;
    float peakAlpha = 0.2f;
    float fromAlpha = 0.0f;
    int phase = 0; // 0 fading in, 1 fading out
    int repeatsLeft = 0;
    juce::uint32 startMs = 0;
    bool roundTopLeft = true, roundTopRight = true, roundBottomRight = true, roundBottomLeft = true;
    float cornerRadius = 12.0f;
    juce::Colour colour { juce::Colours::white.withAlpha (0.2f) };

    /** Starts a flash from alpha 0; durations and repeats are at least 1, the peak within 0..1. */
    void trigger (int fadeInMs, int fadeOutMs, float peakAlpha, int repeats);
    void trigger (int fadeInMs, int fadeOutMs, float peakAlpha, int repeats, juce::uint32 nowMs);

    /** One animation step at nowMs; does nothing for a hidden, transparent overlay. */
    void tick (juce::uint32 nowMs);

    void paint (juce::Graphics&) override;

private:
    void applyAlpha (float alpha);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EphemeralOverlay)
};
