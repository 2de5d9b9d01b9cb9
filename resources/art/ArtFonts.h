#pragma once

#include <juce_graphics/juce_graphics.h>

/** The typefaces the art is set in, read from the fetched TTF files. */
struct ArtFonts
{
    juce::Typeface::Ptr montserratMedium, montserratBold, jostBlack;

    /** Loads the fonts from the folder; false when any file is missing or unreadable. */
    bool loadFrom (const juce::File& fontFolder);

    juce::Font medium (float height, float tracking = 0.0f) const;
    juce::Font bold (float height, float tracking = 0.0f) const;
    juce::Font black (float height, float tracking = 0.0f) const;
};
