/*
 * Checks the panel look: the colours from the two style factories, the cached shadow images
 * InfoPanel paints under its glass, and drawStyledPanel's output pixel by pixel. shadowImageCache
 * is a shared map keyed by size, corner in hundredths, blur and colour. Tests clear it first, then
 * count entries or compare image addresses to prove each shadow is rendered once and reused. The
 * tests require drawPanelShadow to place a cached image at its margin, spread and vertical offset,
 * and to use only its alpha as a mask in the caller's brush.
 */
#include "InfoPanel.h"
#include "PanelStyle.h"
#include "ShadowCache.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Adds a transparent margin on every side and shifts the origin, so shadows that extend past the
// panel's bounds land inside the image.
juce::Image paintPanel (juce::Component& panel, int margin)
{
    juce::Image image (juce::Image::ARGB, panel.getWidth() + 2 * margin, panel.getHeight() + 2 * margin, true);
    juce::Graphics g (image);
    g.setOrigin (margin, margin);
    panel.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (PanelStyle, FactoriesGiveTheTwoLooks)
{
    const auto d = defaultPanelStyle();
    EXPECT_EQ (d.shadow1.colour.getARGB(), 0x7a000000u);
    EXPECT_EQ (d.shadow1.blurRadius, 52);
    EXPECT_EQ (d.shadow2.colour.getARGB(), 0x3b000000u);
    EXPECT_EQ (d.shadow2.blurRadius, 32);
    EXPECT_FLOAT_EQ (d.shadow2.spread, 4.0f);
    EXPECT_FLOAT_EQ (d.shadow2.offsetY, 5.0f);
    EXPECT_EQ (d.topColour.getARGB(), 0xde0f0f12u);
    EXPECT_EQ (d.bottomColour.getARGB(), 0xd1030305u);
    EXPECT_EQ (d.outlineColour.getARGB(), 0x33ffffffu);
    EXPECT_EQ (d.highlightColour.getARGB(), 0x1affffffu);
    EXPECT_EQ (d.shadeColour.getARGB(), 0x3d000000u);
    EXPECT_FLOAT_EQ (d.cornerRadius, 18.0f);

    const auto t = tintedPanelStyle (juce::Colour (0xff4c4c4c));
    EXPECT_EQ (t.shadow1.colour.getARGB(), 0x4c000000u);
    EXPECT_EQ (t.shadow2.colour.getARGB(), 0x246e6e6eu);
    EXPECT_EQ (t.topColour.getARGB(), 0xe6646464u);
    EXPECT_EQ (t.bottomColour.getARGB(), 0xd63d3d3du);
    EXPECT_EQ (t.outlineColour.getARGB(), 0x2effffffu);
    EXPECT_EQ (t.highlightColour.getARGB(), 0x08ffffffu);
    EXPECT_EQ (t.shadeColour.getARGB(), 0x2e000000u);

    // What they look like: dark glass, and glass in the accent's hue, both nearly opaque in the middle.
    const auto middleOf = [] (const PanelStyle& style)
    {
        juce::Image image (juce::Image::ARGB, 200, 160, true);
        juce::Graphics g (image);
        drawStyledPanel (g, { 20, 20, 160, 120 }, style);
        return image.getPixelAt (100, 80);
    };
    // (100, 80) is the centre of a 160 × 120 panel drawn at (20, 20). The default panel must be
    // dark and nearly opaque there; the tinted one must keep the accent's hue within 0.03 and have
    // saturation above 0.4.
    const auto dark = middleOf (d);
    EXPECT_GT (dark.getAlpha(), 200);
    EXPECT_LT (dark.getBrightness(), 0.1f);
    const auto tinted = middleOf (tintedPanelStyle (juce::Colour (0xff3050c0)));
    EXPECT_GT (tinted.getAlpha(), 200);
    EXPECT_NEAR (tinted.getHue(), juce::Colour (0xff3050c0).getHue(), 0.03f);
    EXPECT_GT (tinted.getSaturation(), 0.4f);
}

TEST (ShadowCache, InfoPanelMakesTwoEntriesOnceAndRepaintsAddNone)
{
    // The cache is shared, so it is cleared first to make the counts reflect only this test.
    auto& cache = shadowImageCache();
    cache.clear();

    InfoPanel panel;
    panel.setBounds (0, 0, 240, 288);
    paintPanel (panel, 0);

    ASSERT_EQ (cache.size(), 2u);
    // Keys hold width, height, corner × 100, blur and ARGB. The 240 × 288 panel grows to 256 × 304
    // for the outer shadow (8 px of spread per side) and to 248 × 296 for the inner one (4 px).
    // The 12 px corner becomes 1200.
    const ShadowCacheKey outer { 256, 304, 1200, 52, 0x7a000000 };
    const ShadowCacheKey inner { 248, 296, 1200, 32, 0x3b000000 };
    ASSERT_EQ (cache.count (outer), 1u);
    ASSERT_EQ (cache.count (inner), 1u);
    // Margins of 2b + 6 around each shadow.
    EXPECT_EQ (cache[outer].getBounds(), juce::Rectangle<int> (0, 0, 256 + 220, 304 + 220));
    // Blur 52 gives a 110 px margin per side, adding 220; blur 32 gives 70 px per side, adding
    // 140.
    EXPECT_EQ (cache[inner].getBounds(), juce::Rectangle<int> (0, 0, 248 + 140, 296 + 140));

    // The same pixel-data pointer after two more paints shows the image was reused, not rendered
    // again.
    const auto* firstImage = cache[outer].getPixelData();
    paintPanel (panel, 0);
    paintPanel (panel, 0);
    EXPECT_EQ (cache.size(), 2u);
    EXPECT_EQ (cache[outer].getPixelData(), firstImage);
}

TEST (ShadowCache, KeyRoundsTheCornerToHundredthsAndRaisesSmallValues)
{
    auto& cache = shadowImageCache();
    cache.clear();

    // 12.001 × 100 rounds to 1200, the same key as 12.0, so both calls return the same cached
    // reference.
    const auto& a = getCachedShadowImage (10, 10, 12.0f, juce::Colours::black, 4);
    const auto& b = getCachedShadowImage (10, 10, 12.001f, juce::Colours::black, 4);
    EXPECT_EQ (&a, &b);
    EXPECT_EQ (cache.size(), 1u);

    // Width 0 and height −5 are raised to 1, and blur 0 is raised to 2. The margin is then 2 × 2 +
    // 6 = 10, so the width is 21.
    const auto& tiny = getCachedShadowImage (0, -5, 3.0f, juce::Colours::black, 0);
    EXPECT_EQ (cache.count ({ 1, 1, 300, 2, (int) 0xff000000 }), 1u);
    EXPECT_EQ (tiny.getWidth(), 1 + 2 * 10);
}

TEST (ShadowCache, RenderedShadowIsSoftAndCentred)
{
    // A 40 × 20 shape with a 4 px corner, half-alpha black and blur 8 gets a 22 px margin, making
    // the image 84 px wide.
    const auto image = renderShadowImage (40, 20, 4.0f, juce::Colours::black.withAlpha (0.5f), 8);
    const int m = 2 * 8 + 6;
    ASSERT_EQ (image.getWidth(), 40 + 2 * m);
    // Deep inside: close to the colour's alpha; at the margin's edge: nothing; at the shape's edge: in between.
    EXPECT_NEAR (image.getPixelAt (m + 20, m + 10).getAlpha(), 128, 20);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    const auto edge = image.getPixelAt (m, m + 10).getAlpha();
    EXPECT_GT (edge, 20);
    EXPECT_LT (edge, 110);
}

TEST (PanelStyle, NothingIsDrawnOutsideThePanelOutline)
{
    InfoPanel panel;
    panel.setBounds (0, 0, 240, 288);
    // The outer shadow reaches at most 134 px past the panel (below it), so every shadow pixel
    // would land in this image if it were drawn unclipped.
    constexpr int margin = 140;
    const auto image = paintPanel (panel, margin);

    const juce::Rectangle<float> body (margin, margin, 240.0f, 288.0f);
    juce::Path outline;
    // The radius of 13 is the 12 px corner plus the allowed pixel.
    outline.addRoundedRectangle (body.expanded (1.0f), 13.0f); // one pixel of anti-aliasing allowed

    int strays = 0;
    // Counts non-transparent pixels whose centres fall outside the outline; the shadows must
    // therefore be clipped to the panel itself.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! outline.contains ((float) x + 0.5f, (float) y + 0.5f) && image.getPixelAt (x, y).getAlpha() != 0)
                ++strays;
    EXPECT_EQ (strays, 0);

    // Inside, the translucent glass and the shadows under it are drawn.
    EXPECT_GT (image.getPixelAt (margin + 120, margin + 144).getAlpha(), 200);
}

TEST (PanelStyle, InfoPanelUsesCornerRadiusTwelve)
{
    InfoPanel panel;
    panel.setBounds (0, 0, 100, 60);
    const auto image = paintPanel (panel, 0);
    // (4.5, 4.5) lies inside a 12 px corner but outside the default style's 18 px one.
    EXPECT_GT (image.getPixelAt (4, 4).getAlpha(), 100);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (PanelStyle, TinyAndTransparentPanelsAreSafe)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    // A 2 × 2 panel, an empty one, and one taller than the image must all draw without failing.
    for (auto bounds : { juce::Rectangle<float> (5, 5, 2, 2), juce::Rectangle<float> (5, 5, 0, 0), juce::Rectangle<float> (5, 5, 2, 40) })
        drawStyledPanel (g, bounds, defaultPanelStyle());

    // A fresh style is fully transparent: nothing at all appears.
    juce::Image clear (juce::Image::ARGB, 40, 40, true);
    juce::Graphics cg (clear);
    drawStyledPanel (cg, { 5, 5, 30, 30 }, PanelStyle());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (clear.getPixelAt (x, y).getAlpha(), 0);
}

TEST (PanelStyle, HighlightAndShadeBandsCoverTheirShareOfTheHeight)
{
    // Height 40: highlight 18.4 px from y 1.5; shade 20.8 px ending at y 38.5 (from 17.7).
    auto alphaColumn = [] (PanelStyle style)
    {
        // A zero corner keeps rounding from cutting into the sampled column at x 10.
        style.cornerRadius = 0.0f;
        juce::Image image (juce::Image::ARGB, 20, 40, true);
        juce::Graphics g (image);
        drawStyledPanel (g, { 0, 0, 20, 40 }, style);
        std::vector<int> column;
        for (int y = 0; y < 40; ++y)
            column.push_back (image.getPixelAt (10, y).getAlpha());
        return column;
    };

    PanelStyle highlight;
    highlight.highlightColour = juce::Colours::white;
    const auto h = alphaColumn (highlight);
    // Rows are sampled at their centres, y + 0.5. Row 10 expects 255 × (1 − 9 / 18.4) ≈ 130; row
    // 21 at 21.5 is past the band's end at 19.9, so it is 0.
    EXPECT_GT (h[2], 220);
    EXPECT_NEAR (h[10], 255.0 * (1.0 - (10.5 - 1.5) / 18.4), 12.0);
    EXPECT_EQ (h[21], 0);

    PanelStyle shade;
    shade.shadeColour = juce::Colours::black;
    const auto s = alphaColumn (shade);
    // Row 16 at 16.5 lies before the shade starts at 17.7, so it is 0. Row 28 expects 255 × 10.8 /
    // 20.8 ≈ 132, and row 39 at 39.5 lies past the band's end at 38.5.
    EXPECT_EQ (s[16], 0);
    EXPECT_NEAR (s[28], 255.0 * (28.5 - 17.7) / 20.8, 12.0);
    EXPECT_GT (s[37], 220);
    EXPECT_EQ (s[39], 0); // the band stops inside the outline's inset
}

TEST (ShadowCache, ShadowImagesAreDrawnAtTheirMarginOffsets)
{
    // InfoPanel's shadows for a panel at the origin: outer image at (-118, -102), inner at (-74, -69).
    struct Case { PanelShadow shadow; juce::Point<int> expectedTopLeft; };
    // Each expected corner is −(spread + margin) across, plus offsetY down. For the inner shadow
    // that is −(4 + 70) = −74 and −74 + 5 = −69. The hairline's blur of 1 is cached as 2, giving a
    // margin of 10 and no spread.
    const auto style = defaultPanelStyle();
    const PanelShadow hairline { juce::Colours::black, 1, 0.0f, 0.0f }; // cached with blur 2, margin 10
    for (auto c : { Case { style.shadow1, { -118, -102 } }, Case { style.shadow2, { -74, -69 } }, Case { hairline, { -10, -10 } } })
    {
        SCOPED_TRACE (c.shadow.blurRadius);
        constexpr int origin = 200;
        juce::Image image (juce::Image::ARGB, 700, 700, true);
        {
            juce::Graphics g (image);
            g.setOrigin (origin, origin);
            // The shadow fills with the caller's brush, so the brush is set to black before
            // drawing.
            g.setColour (juce::Colours::black);
            drawPanelShadow (g, { 0, 0, 240, 288 }, 12.0f, c.shadow.colour, c.shadow.blurRadius, c.shadow.spread, c.shadow.offsetY);
        }
        const auto& cached = getCachedShadowImage (juce::roundToInt (240 + 2 * c.shadow.spread), juce::roundToInt (288 + 2 * c.shadow.spread),
                                                   12.0f, c.shadow.colour, c.shadow.blurRadius);
        // Each drawn pixel must match, within 1, the cached image's pixel shifted by the expected
        // top-left corner.
        for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (-40, 100), juce::Point<int> (120, 300), juce::Point<int> (250, -20) })
        {
            const auto inImage = p - c.expectedTopLeft;
            EXPECT_NEAR (image.getPixelAt (origin + p.x, origin + p.y).getAlpha(), cached.getPixelAt (inImage.x, inImage.y).getAlpha(), 1)
                << p.toString();
        }
    }
}

TEST (PanelStyle, TintedShadowIsAMaskInTheCallersBrushNotInItsOwnColour)
{
    // The tinted style's inner shadow carries the accent's colour, but only its alpha shows: the
    // shadow fills with whatever brush the caller's paint has (opaque black by JUCE's default).
    auto style = tintedPanelStyle (juce::Colours::red);
    ASSERT_GT (style.shadow2.colour.getRed(), 200);
    ASSERT_EQ (style.shadow2.colour.getGreen(), style.shadow2.colour.getBlue());
    // Clearing every other layer leaves the inner shadow drawn alone.
    style.shadow1.colour = style.topColour = style.bottomColour = style.outlineColour = juce::Colours::transparentBlack;
    style.highlightColour = style.shadeColour = juce::Colours::transparentBlack; // the inner shadow alone

    struct Case { const char* brush; std::optional<juce::Colour> colour; juce::Colour expected; };
    for (const auto& c : { Case { "JUCE's default", std::nullopt, juce::Colours::black },
                           Case { "green", juce::Colours::lime, juce::Colours::lime } })
    {
        SCOPED_TRACE (c.brush);
        juce::Image image (juce::Image::ARGB, 160, 140, true);
        {
            juce::Graphics g (image);
            if (c.colour.has_value())
                g.setColour (*c.colour);
            drawStyledPanel (g, { 20, 20, 120, 100 }, style);
        }
        const auto centre = image.getPixelAt (80, 70);
        // Alpha must come from the shadow's colour, while red, green and blue must come from the
        // brush.
        EXPECT_NEAR (centre.getAlpha(), style.shadow2.colour.getAlpha(), 4); // the mask is full in the middle
        EXPECT_NEAR (centre.getRed(), c.expected.getRed(), 12);
        EXPECT_NEAR (centre.getGreen(), c.expected.getGreen(), 12);
        EXPECT_NEAR (centre.getBlue(), c.expected.getBlue(), 12);
    }
}
