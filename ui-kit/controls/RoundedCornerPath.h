#pragma once

#include <juce_graphics/juce_graphics.h>

/** Which corners of a box are rounded, in the order the controls store them. */
struct RoundedCorners
{
    bool topLeft = true, topRight = true, bottomRight = true, bottomLeft = true;

    bool any() const noexcept { return topLeft || topRight || bottomRight || bottomLeft; }
};

/** A box rounded at the flagged corners, or a plain rectangle when the radius is not
    positive or no corner is flagged (so square buttons and overlays share one rule). */
juce::Path makeRoundedCornerPath (juce::Rectangle<float> area, float cornerRadius, RoundedCorners corners);
