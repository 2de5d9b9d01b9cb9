/*
 * Provides the shared drawing steps for the pedal art: seeded grain, blurred shadows, vertical and
 * metallic gradients and text with a dark offset copy. drawSoftShadow fills a path into an
 * offscreen mask at device resolution, blurs its alpha with repeated box passes, then writes it
 * back tinted. Grain and shadows take pixelScale so their offscreen images match the target's
 * device pixels.
 */
#include "ArtPrimitives.h"

#include <cmath>
#include <vector>

namespace ArtPrimitives
{
namespace
{
// Three box passes approximate a Gaussian closely enough for shadows and glows.
constexpr int boxPasses = 3;

// Blurs one row or column in place, with indices past either end clamped to the edge sample. A
// running sum of 2*radius+1 samples slides along; results go to scratch first because writing into
// data directly would change samples the window still has to read.
void boxBlurLine (float* data, int count, int stride, int radius, std::vector<float>& scratch)
{
    scratch.resize ((size_t) count);
    // For example, radius 2 averages five samples, each weighted 1/5.
    const float norm = 1.0f / (float) (2 * radius + 1);
    auto at = [&] (int i) { return data[(size_t) juce::jlimit (0, count - 1, i) * (size_t) stride]; };

    float sum = 0.0f;
    for (int i = -radius; i <= radius; ++i)
        sum += at (i);

    for (int i = 0; i < count; ++i)
    {
        scratch[(size_t) i] = sum * norm;
        sum += at (i + radius + 1) - at (i - radius);
    }
    for (int i = 0; i < count; ++i)
        data[(size_t) i * (size_t) stride] = scratch[(size_t) i];
}

void blurPlane (std::vector<float>& plane, int w, int h, float sigma)
{
    // Box width for n passes that gives the requested standard deviation.
    const int radius = juce::jmax (1, (int) std::lround (std::sqrt (12.0f * sigma * sigma / boxPasses + 1.0f) * 0.5f));
    // Three passes over rows then columns; sigma 6 gives radius lround(sqrt(12*36/3+1)*0.5) = 6,
    // so each pass averages 13 samples.
    std::vector<float> scratch;
    for (int pass = 0; pass < boxPasses; ++pass)
    {
        for (int y = 0; y < h; ++y)
            boxBlurLine (plane.data() + (size_t) y * (size_t) w, w, 1, radius, scratch);
        for (int x = 0; x < w; ++x)
            boxBlurLine (plane.data() + x, h, w, radius, scratch);
    }
}
} // namespace

void drawGrain (juce::Graphics& g, juce::Rectangle<float> area, float strength, juce::int64 seed, float pixelScale)
{
    // Grain image size in device pixels, at least one each way, so each speck covers one device
    // pixel once stretched over area.
    const int w = juce::jmax (1, juce::roundToInt (area.getWidth() * pixelScale));
    const int h = juce::jmax (1, juce::roundToInt (area.getHeight() * pixelScale));
    juce::Image grain (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    // A fixed seed makes the specks identical on every run, which the stored-image check relies
    // on.
    juce::Random random (seed);

    {
        juce::Image::BitmapData pixels (grain, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Two uniform draws summed: most specks faint, a few stronger.
                const float v = (random.nextFloat() + random.nextFloat()) - 1.0f;
                // Strength 0.035 and |v| 0.5 give alpha lround(4.4625) = 4; positive v makes a
                // light speck, negative a dark one.
                const auto alpha = (juce::uint8) juce::jlimit (0, 255, (int) std::lround (std::abs (v) * strength * 255.0f));
                pixels.setPixelColour (x, y, juce::Colour (v > 0 ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
            }
    }

    g.drawImage (grain, area, juce::RectanglePlacement::stretchToFit);
}

void drawSoftShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour,
                     float blurRadius, juce::Point<float> offset, float pixelScale)
{
    // The margin leaves room for the blur to spread outside the shape without being cut off at the
    // mask edge.
    const float margin = blurRadius * 2.0f + 2.0f;
    const auto bounds = shape.getBounds().expanded (margin).getSmallestIntegerContainer().toFloat();
    const int w = juce::roundToInt (bounds.getWidth() * pixelScale);
    const int h = juce::roundToInt (bounds.getHeight() * pixelScale);
    if (w <= 0 || h <= 0)
        return;

    juce::Image mask (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics mg (mask);
        mg.addTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()).scaled (pixelScale));
        mg.setColour (juce::Colours::white);
        mg.fillPath (shape);
    }

    std::vector<float> plane ((size_t) w * (size_t) h);
    {
        juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                plane[(size_t) y * (size_t) w + (size_t) x] = pixels.getPixelColour (x, y).getFloatAlpha();
    }
    // Sigma in device pixels is half the scaled blur radius: blurRadius 6 at pixelScale 2 gives
    // sigma 6.
    blurPlane (plane, w, h, blurRadius * pixelScale * 0.5f);
    {
        juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.setPixelColour (x, y, colour.withMultipliedAlpha (juce::jlimit (0.0f, 1.0f, plane[(size_t) y * (size_t) w + (size_t) x])));
    }

    // The mask covers bounds in window units, so stretching it back over bounds moved by offset
    // lines it up with the caller's coordinates.
    g.drawImage (mask, bounds + offset, juce::RectanglePlacement::stretchToFit);
}

juce::ColourGradient verticalGradient (juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom)
{
    return juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom());
}

void drawPrintedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Colour colour, juce::Justification justification)
{
    g.setFont (font);
    // The dark copy 0.75 lower is drawn first so the coloured text covers all but its lower edge.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawText (text, area.translated (0.0f, 0.75f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

juce::ColourGradient brushedMetal (juce::Point<float> from, juce::Point<float> to, float brightness)
{
    auto grey = [brightness] (float level)
    {
        // Levels are scaled by brightness then clamped; 0.98 at brightness 0.62 gives 0.6076.
        return juce::Colour::greyLevel (juce::jlimit (0.0f, 1.0f, level * brightness));
    };
    juce::ColourGradient gradient (grey (0.92f), from, grey (0.36f), to, false);
    gradient.addColour (0.22, grey (0.70f));
    gradient.addColour (0.45, grey (0.98f));
    gradient.addColour (0.62, grey (0.55f));
    gradient.addColour (0.80, grey (0.78f));
    return gradient;
}
} // namespace ArtPrimitives
