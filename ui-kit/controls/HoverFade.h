#pragma once

#include <juce_core/juce_core.h>

/** A hover highlight that eases between 0 and 1 over a fixed time. The control starts a fade;
    the editor's animation tick advances it. Message thread only. */
struct HoverFade
{
    static constexpr juce::uint32 fadeMs = 150;

    float amount = 0.0f; // what is drawn, 0..1
    float from = 0.0f;
    float to = 0.0f;
    juce::uint32 startMs = 0;
    bool fading = false;

    /** Restarts from the current amount, so reversing mid-fade is smooth and takes the full time. */
    void start (float target, juce::uint32 nowMs) noexcept
    {
        from = amount;
        to = juce::jlimit (0.0f, 1.0f, target);
        startMs = nowMs;
        fading = true;
    }

    /** One animation step; returns true while the fade was running (the owner repaints then). */
    bool advance (juce::uint32 nowMs) noexcept
    {
        if (! fading)
            return false;

        const float t = (float) (juce::uint32) (nowMs - startMs) / (float) fadeMs;
        if (t >= 1.0f)
        {
            amount = to;
            fading = false;
        }
        else
        {
            amount = from + (to - from) * smoothStep (t);
        }
        return true;
    }

    static float smoothStep (float x) noexcept
    {
        x = juce::jlimit (0.0f, 1.0f, x);
        return (3.0f - 2.0f * x) * x * x;
    }
};
