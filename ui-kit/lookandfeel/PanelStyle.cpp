/*
 * Builds glass-panel styles and paints them. drawStyledPanel clips to the rounded outline, then
 * draws both shadows, a vertical gradient body, a highlight band fading down from the top, a shade
 * band darkening toward the bottom and finally the outline. drawPanelShadow takes its image from
 * the shadow cache and shifts it back by the margin the cache added, so shadowMarginFor must agree
 * with renderShadowImage.
 */
#include "PanelStyle.h"

#include "ShadowCache.h"

namespace
{
// Fractions of the panel height the top highlight and bottom shade bands cover.
constexpr float highlightBandFraction = 0.46f;
constexpr float shadeBandFraction = 0.52f;
// The bands sit inside the outline.
constexpr float bandInset = 1.5f;
// The shadow cache never blurs with less than this.
constexpr int minShadowBlurRadius = 2;
} // namespace

int shadowMarginFor (int blurRadius)
{
    // Example: blur 10 gives 2 * 10 + 6 = 26; the floor of 6 only takes effect for negative radii.
    return juce::jmax (2 * blurRadius + 6, 6);
}

PanelStyle defaultPanelStyle()
{
    PanelStyle s;
    // Each shadow lists colour, blur radius, spread on each side and downward offset, in
    // PanelShadow's field order.
    s.shadow1 = { juce::Colour (0x7a000000), 52, 8.0f, 16.0f };
    s.shadow2 = { juce::Colour (0x3b000000), 32, 4.0f, 5.0f };
    s.topColour = juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f);
    s.bottomColour = juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f);
    s.outlineColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.2f);
    s.highlightColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.1f);
    s.shadeColour = juce::Colours::black.withAlpha ((juce::uint8) 0x3d);
    s.cornerRadius = 18.0f;
    s.outlineThickness = 1.0f;
    return s;
}

PanelStyle tintedPanelStyle (juce::Colour accent)
{
    PanelStyle s;
    s.shadow1 = { juce::Colour (0x4c000000), 36, 5.0f, 10.0f };
    s.shadow2 = { accent.brighter (0.24f).withAlpha ((juce::uint8) 0x24), 24, 2.0f, 2.0f };
    s.topColour = accent.brighter (0.16f).withAlpha ((juce::uint8) 0xe6);
    s.bottomColour = accent.darker (0.24f).withAlpha ((juce::uint8) 0xd6);
    s.outlineColour = juce::Colours::white.withAlpha ((juce::uint8) 0x2e);
    s.highlightColour = juce::Colours::white.withAlpha ((juce::uint8) 0x08);
    s.shadeColour = juce::Colours::black.withAlpha ((juce::uint8) 0x2e);
    s.cornerRadius = 18.0f;
    s.outlineThickness = 1.0f;
    return s;
}

void drawPanelShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius,
                      juce::Colour colour, int blurRadius, float spread, float offsetY)
{
    if (colour.getAlpha() == 0)
        return;

    // The image covers the panel grown by the spread on every side, at least 1 by 1; for example,
    // a 200 by 100 panel with spread 8 asks for 216 by 116.
    const int w = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, bounds.getWidth() + 2.0f * spread)));
    const int h = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, bounds.getHeight() + 2.0f * spread)));
    const auto& image = getCachedShadowImage (w, h, cornerRadius, colour, blurRadius);

    // The cache renders blurs below 2 with radius 2: place the image by the margin it really has.
    const int margin = shadowMarginFor (juce::jmax (minShadowBlurRadius, blurRadius));
    // Example: a panel at x = 40 with spread 8 and blur 52 has a margin of 110, so the image
    // starts at 40 - 8 - 110 = -78.
    const int x = juce::roundToInt (bounds.getX() - spread) - margin;
    const int y = juce::roundToInt (bounds.getY() - spread + offsetY) - margin;

    // A mask: the image's alpha is filled with whatever brush the caller's paint has.
    g.drawImageAt (image, x, y, true);
}

void drawStyledPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style)
{
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const float r = style.cornerRadius;

    juce::Graphics::ScopedSaveState save (g);

    juce::Path outline;
    outline.addRoundedRectangle (bounds, r);
    // Clipping to the outline keeps shadows and bands inside the rounded corners, so the shadows
    // show only within the panel; the saved state removes the clip on return.
    g.reduceClipRegion (outline);

    for (const auto* shadow : { &style.shadow1, &style.shadow2 })
        drawPanelShadow (g, bounds, r, shadow->colour, shadow->blurRadius, shadow->spread, shadow->offsetY);

    g.setGradientFill (juce::ColourGradient (style.topColour, x, y, style.bottomColour, x, y + h, false));
    g.fillRoundedRectangle (bounds, r);

    const float ix = x + bandInset, iy = y + bandInset;
    const float iw = juce::jmax (0.0f, w - 2.0f * bandInset), ih = juce::jmax (0.0f, h - 2.0f * bandInset);
    const float cx = ix + iw * 0.5f;

    // Each band is capped at the inner height. Example: a 100-pixel panel has inner height 97, a
    // highlight from y 1.5 to 47.5 and a shade from 46.5 to 98.5.
    const float hh = juce::jmin (ih, h * highlightBandFraction);
    g.setGradientFill (juce::ColourGradient (style.highlightColour, cx, iy, style.highlightColour.withAlpha (0.0f), cx, iy + hh, false));
    g.fillRect (juce::Rectangle<float> (ix, iy, iw, hh));

    const float sh = juce::jmin (ih, h * shadeBandFraction);
    const float sy = iy + ih - sh;
    g.setGradientFill (juce::ColourGradient (style.shadeColour.withAlpha (0.0f), cx, sy, style.shadeColour, cx, sy + sh, false));
    g.fillRect (juce::Rectangle<float> (ix, sy, iw, sh));

    g.setColour (style.outlineColour);
    // The half-pixel inset keeps a 1-pixel stroke inside the clip, which would otherwise cut off
    // its outer half.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), r, style.outlineThickness);
}
