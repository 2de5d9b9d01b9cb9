#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <tuple>

/** What a cached shadow image's pixels depend on; compared field by field in this order. */
struct ShadowCacheKey
{
    int width = 1, height = 1;
    int cornerRadiusHundredths = 0;
    int blurRadius = 2;
    int colour = 0; // ARGB taken as a signed 32-bit value

    auto tied() const { return std::tie (width, height, cornerRadiusHundredths, blurRadius, colour); }
    bool operator< (const ShadowCacheKey& other) const { return tied() < other.tied(); }
    bool operator== (const ShadowCacheKey& other) const { return tied() == other.tied(); }
};

/** Blurred rounded-rectangle images, rendered once per key and kept for the life of the process.
    Shared by every panel of every instance; message thread only, so it has no lock. */
std::map<ShadowCacheKey, juce::Image>& shadowImageCache();

/** The cached image for these settings (size and blur raised to at least 1, 1 and 2), rendered on a miss. */
const juce::Image& getCachedShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blurRadius);

/** A new image: the rounded rectangle in the colour, with a margin of max (2b + 6, 6) pixels, blurred. */
juce::Image renderShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blurRadius);
