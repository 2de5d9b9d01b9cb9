/*
 * Renders blurred rounded-rectangle images and keeps them, keyed by their settings.
 * getCachedShadowImage normalises size and blur and rounds the corner radius to hundredths. It
 * then looks the key up in one process-wide map and calls renderShadowImage only on a miss. The
 * returned reference stays valid as other entries are added, because std::map entries do not move
 * on insertion.
 */
#include "ShadowCache.h"

#include "PanelStyle.h"
#include "StackBlur.h"

namespace
{
constexpr int minCachedBlurRadius = 2;
constexpr int minRenderedBlurRadius = 2;
} // namespace

std::map<ShadowCacheKey, juce::Image>& shadowImageCache()
{
    static std::map<ShadowCacheKey, juce::Image> cache = []
    {
        // Make an image inside this static's initialisation: JUCE's leak counters for images then
        // outlive the cache, so the images it still holds at exit are not reported as leaks.
        const juce::Image first (juce::Image::ARGB, 1, 1, true);
        juce::ignoreUnused (first);
        return std::map<ShadowCacheKey, juce::Image>();
    }();
    return cache;
}

const juce::Image& getCachedShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blurRadius)
{
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);
    // Blurs of 0, 1 and 2 share one entry, and the raised value is the one rendered.
    blurRadius = juce::jmax (minCachedBlurRadius, blurRadius);

    // Hundredths, so float noise in the radius does not make new entries.
    const ShadowCacheKey key { width, height, juce::roundToInt (cornerRadius * 100.0f), blurRadius, (int) colour.getARGB() };

    auto& cache = shadowImageCache();
    auto found = cache.find (key);
    if (found == cache.end())
        found = cache.emplace (key, renderShadowImage (width, height, cornerRadius, colour, blurRadius)).first;
    return found->second;
}

juce::Image renderShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blurRadius)
{
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);
    // Example: blur 10 gives a margin of 26 on each side, so a 100 by 50 rectangle becomes a 152
    // by 102 image.
    const int margin = shadowMarginFor (blurRadius);

    juce::Image image (juce::Image::ARGB, width + 2 * margin, height + 2 * margin, true);
    {
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle ((float) margin, (float) margin, (float) width, (float) height, cornerRadius);
    }

    if (image.isValid() && image.getWidth() > 0 && image.getHeight() > 0 && blurRadius > 0)
    {
        // Radii above the blur's maximum are clamped, so very large blurs render alike.
        const int radius = juce::jlimit (minRenderedBlurRadius, StackBlur::maxRadius, blurRadius);
        switch (image.getFormat())
        {
            case juce::Image::SingleChannel: stackBlurSingleChannel (image, radius); break;
            case juce::Image::RGB:           stackBlurRGB (image, radius); break;
            case juce::Image::ARGB:          stackBlurARGB (image, radius); break;
            case juce::Image::UnknownFormat:
            default:                         break;
        }
    }
    return image;
}
