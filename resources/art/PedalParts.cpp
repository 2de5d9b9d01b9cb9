/*
 * Paints each physical part of the pedal image, from the backdrop and fader strips to the
 * enclosure, knobs, LED, footswitch and header band, at positions taken from PedalLayout. Each
 * part stacks layers in order: soft shadows first, then gradient fills, grain and outlines, then
 * highlights, so later layers sit on top. Functions that draw grain or shadows take pixelScale so
 * their offscreen images match the target's device pixels, and the same functions serve the
 * background and the separate state images, where lit and pressed switch their look.
 */
#include "PedalParts.h"

#include "ArtPrimitives.h"

#include <cmath>

using namespace PedalLayout;
using namespace ArtPrimitives;

namespace PedalParts
{
namespace
{
juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path p;
    p.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    return p;
}

juce::Rectangle<float> circleBounds (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f };
}

// Angles are clockwise from straight up, since y grows downward: angle 0 gives centre.y - radius,
// and a quarter turn gives centre.x + radius.
juce::Point<float> polar (juce::Point<float> centre, float radius, float angleFromTop)
{
    return { centre.x + radius * std::sin (angleFromTop), centre.y - radius * std::cos (angleFromTop) };
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float angle, float pixelScale)
{
    constexpr float radius = 4.5f;
    // The shadow sits one unit lower than the head and is drawn before it, so only its blurred rim
    // shows below.
    drawSoftShadow (g, circle (centre, radius), juce::Colours::black.withAlpha (0.6f), 2.0f, { 0.0f, 1.0f }, pixelScale);
    g.setGradientFill (brushedMetal (centre.translated (-radius, -radius), centre.translated (radius, radius), 0.62f));
    g.fillEllipse (circleBounds (centre, radius));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (circleBounds (centre, radius), 0.6f);

    // Cross slot, dark with a light lower edge.
    for (float a : { angle, angle + juce::MathConstants<float>::halfPi })
    {
        // Half-length of each slot arm, leaving 1.2 units clear of the rim.
        const auto d = juce::Point<float> (std::cos (a), std::sin (a)) * (radius - 1.2f);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawLine ({ (centre - d).translated (0.0f, 0.5f), (centre + d).translated (0.0f, 0.5f) }, 1.1f);
        g.setColour (juce::Colour (0xff16171a));
        g.drawLine ({ centre - d, centre + d }, 1.1f);
    }
}
} // namespace

void drawBackdrop (juce::Graphics& g, float pixelScale)
{
    const juce::Rectangle<float> window { 0.0f, 0.0f, windowWidth, windowHeight };
    g.setGradientFill (verticalGradient (window, juce::Colour (0xff202125), juce::Colour (0xff131416)));
    g.fillRect (window);

    // Vignette: darker towards the window's edges.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, window.getCentre(),
                                   juce::Colours::black.withAlpha (0.45f), { 0.0f, 0.0f }, true);
    // The radial gradient runs from clear at the window centre to 45% black at the distance of the
    // top-left corner, so the corners are darkest.
    g.setGradientFill (vignette);
    g.fillRect (window);

    // Seed 1; the header and enclosure use 2 and 3 so their grain patterns differ.
    drawGrain (g, window, 0.035f, 1, pixelScale);
}

void drawHeader (juce::Graphics& g, const ArtFonts& fonts, float pixelScale)
{
    const juce::Rectangle<float> band { 0.0f, 0.0f, windowWidth, headerHeight };
    g.setGradientFill (verticalGradient (band, juce::Colour (0xff2b2c30), juce::Colour (0xff222327)));
    g.fillRect (band);
    drawGrain (g, band, 0.02f, 2, pixelScale);

    // A soft shadow under the band, then a crisp edge.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.5f), headerHeight,
                                                       juce::Colours::transparentBlack, headerHeight + 10.0f));
    // A 10-unit band below the header fading from half-black to clear.
    g.fillRect (0.0f, headerHeight, windowWidth, 10.0f);
    g.setColour (juce::Colour (0xff0b0b0d));
    // A dark one-unit line on the band's bottom row and a faint light one on its top row.
    g.fillRect (0.0f, headerHeight - 1.0f, windowWidth, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRect (0.0f, 0.0f, windowWidth, 1.0f);

    // Wordmark and maker's name, left-aligned inside the hit box that opens the info panel.
    const float left = wordmarkArea.getX() + 12.0f;
    // The wordmark is drawn twice, dark one unit lower and then light, as drawPrintedText does,
    // but placed bottom-left in a fixed box.
    g.setFont (fonts.black (25.0f, 0.06f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawText ("QUARVEL", juce::Rectangle<float> (left, 12.0f, 112.0f, 28.0f).translated (0.0f, 1.0f), juce::Justification::bottomLeft, false);
    g.setColour (lightText);
    g.drawText ("QUARVEL", juce::Rectangle<float> (left, 12.0f, 112.0f, 28.0f), juce::Justification::bottomLeft, false);

    g.setColour (accent);
    // A short accent bar beside the maker's name.
    g.fillRoundedRectangle (left + 1.0f, 44.5f, 10.0f, 2.0f, 1.0f);
    g.setFont (fonts.medium (8.0f, 0.32f));
    g.setColour (juce::Colour (0xff9a9aa2));
    g.drawText ("HAVREL AUDIO", juce::Rectangle<float> (left + 16.0f, 40.0f, 100.0f, 11.0f), juce::Justification::centredLeft, false);
}

void drawFaderStrip (juce::Graphics& g, juce::Rectangle<float> strip, juce::Rectangle<float> meter, float pixelScale)
{
    // The panel extends 4 units past the strip on each side and 8 above and below.
    const auto panel = strip.expanded (4.0f, 8.0f);
    juce::Path panelPath;
    panelPath.addRoundedRectangle (panel, 12.0f);

    drawSoftShadow (g, panelPath, juce::Colours::black.withAlpha (0.35f), 6.0f, { 0.0f, 2.0f }, pixelScale);
    g.setGradientFill (verticalGradient (panel, juce::Colour (0xff18191c), juce::Colour (0xff141517)));
    g.fillPath (panelPath);

    {
        // Inner shadow along the top edge: the strip is set into the case.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (panelPath);
        juce::Path outside;
        outside.addRectangle (panel.expanded (20.0f));
        outside.addRoundedRectangle (panel, 12.0f);
        // Even-odd filling leaves the rounded panel as a hole in a larger rectangle; with the clip
        // set to the panel, only this surround's shadow, moved down 2.5, falls inside, darkening
        // the top edge.
        outside.setUsingNonZeroWinding (false);
        drawSoftShadow (g, outside, juce::Colours::black.withAlpha (0.75f), 5.0f, { 0.0f, 2.5f }, pixelScale);
    }
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // Light rim half a unit lower, then the dark outline over it.
    g.drawRoundedRectangle (panel.translated (0.0f, 0.5f).reduced (0.5f), 12.0f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (panel.reduced (0.5f), 12.0f, 1.0f);

    // The groove the meter sits in.
    const auto groove = meter.expanded (2.5f);
    g.setColour (juce::Colour (0xff0a0a0b));
    g.fillRoundedRectangle (groove, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (groove.translated (0.0f, 0.5f), 5.0f, 0.8f);

    // Scale ticks beside the travel, clear of the thumb.
    const float tickX = meter.getRight() + 12.0f;
    // Nine ticks from the meter's top to bottom at eighths of its height; even indices are longer
    // and brighter, giving five major and four minor.
    for (int i = 0; i <= 8; ++i)
    {
        const float y = meter.getY() + meter.getHeight() * (float) i / 8.0f;
        const bool major = i % 2 == 0;
        g.setColour (juce::Colours::white.withAlpha (major ? 0.32f : 0.16f));
        g.fillRect (juce::Rectangle<float> (tickX, y - 0.5f, major ? 6.0f : 3.5f, 1.0f));
    }
}

void drawEnclosure (juce::Graphics& g, const ArtFonts& fonts, float pixelScale)
{
    juce::Path body;
    body.addRoundedRectangle (enclosure, enclosureCorner);

    // A wide shadow further down and a tight one close under the body give depth.
    drawSoftShadow (g, body, juce::Colours::black.withAlpha (0.85f), 18.0f, { 0.0f, 10.0f }, pixelScale);
    drawSoftShadow (g, body, juce::Colours::black.withAlpha (0.6f), 4.0f, { 0.0f, 2.0f }, pixelScale);

    // Powder-coated case: a dark warm grey lit from above.
    g.setGradientFill (verticalGradient (enclosure, juce::Colour (0xff34343a), juce::Colour (0xff1f1f23)));
    g.fillPath (body);

    {
        juce::Graphics::ScopedSaveState save (g);
        // Grain and sheen are clipped to the rounded body so they stay off the area outside its
        // corners.
        g.reduceClipRegion (body);
        drawGrain (g, enclosure, 0.07f, 3, pixelScale);

        // Sheen across the upper half.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.07f), enclosure.getCentreX(), enclosure.getY(),
                                    juce::Colours::transparentWhite, enclosure.getCentreX(), enclosure.getY() + 220.0f, false);
        // The sheen fades out 220 units below the enclosure's top.
        g.setGradientFill (sheen);
        g.fillRect (enclosure);
    }

    // Rounded edge: light on top, dark at the bottom.
    juce::ColourGradient edge (juce::Colours::white.withAlpha (0.22f), 0.0f, enclosure.getY(),
                               juce::Colours::black.withAlpha (0.5f), 0.0f, enclosure.getBottom(), false);
    // Extra stops keep the stroke bright only near the top and dark near the bottom.
    edge.addColour (0.12, juce::Colours::white.withAlpha (0.06f));
    edge.addColour (0.85, juce::Colours::black.withAlpha (0.2f));
    g.setGradientFill (edge);
    g.strokePath (body, juce::PathStrokeType (1.6f));
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    // Outer dark outline half a unit outside the body, its corner radius grown to match.
    g.drawRoundedRectangle (enclosure.expanded (0.5f), enclosureCorner + 0.5f, 1.0f);

    // Screen-printed panel line between the controls and the stomp section.
    const float panelTop = enclosure.getY() + 14.0f;
    // The height makes the bottom edge land at y 292 whatever panelTop is: panelTop + (278 -
    // panelTop + 14).
    const auto printed = juce::Rectangle<float> (enclosure.getX() + 14.0f, panelTop, enclosure.getWidth() - 28.0f, 278.0f - panelTop + 14.0f);
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.drawRoundedRectangle (printed, 10.0f, 1.0f);

    // Model name under the footswitch.
    const float nameTop = footswitch.y + footswitchSize * 0.5f + 22.0f;
    // The name's box starts 22 units below the footswitch's lower edge; the accent bar is centred
    // 36 below that and the subtitle starts 42 below.
    drawPrintedText (g, "SNAP", fonts.black (30.0f, 0.14f), { enclosure.getX(), nameTop, enclosure.getWidth(), 30.0f },
                     lightText, juce::Justification::centred);
    g.setColour (accent);
    g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, 26.0f, 2.0f).withCentre ({ enclosure.getCentreX(), nameTop + 36.0f }), 1.0f);
    drawPrintedText (g, juce::String (juce::CharPointer_UTF8 ("COMPRESSOR  \xc2\xb7  SATURATOR")), fonts.medium (7.5f, 0.28f),
                     { enclosure.getX(), nameTop + 42.0f, enclosure.getWidth(), 10.0f },
                     juce::Colour (0xffa3a3ab), juce::Justification::centred);

    const float inset = 13.0f;
    // Screws go top-left, top-right, bottom-left, bottom-right at 13 units in, with slot angles
    // 0.35, 0.85, 1.35 and 1.85 radians so no two look alike.
    int i = 0;
    for (auto p : { enclosure.getTopLeft().translated (inset, inset), enclosure.getTopRight().translated (-inset, inset),
                    enclosure.getBottomLeft().translated (inset, -inset), enclosure.getBottomRight().translated (-inset, -inset) })
        drawScrew (g, p, 0.35f + 0.5f * (float) i++, pixelScale);
}

void drawKnobScale (juce::Graphics& g, juce::Point<float> centre)
{
    constexpr int ticks = 11;
    const float range = juce::degreesToRadians (rotaryRangeDegrees);
    for (int i = 0; i < ticks; ++i)
    {
        // Ticks step evenly from -range to +range, 2*range/10 apart, with the middle tick (i 5)
        // straight up at angle 0.
        const float angle = -range + 2.0f * range * (float) i / (float) (ticks - 1);
        const bool end = i == 0 || i == ticks - 1;
        // The two end ticks reach 9.5 units past the knob edge instead of 7 and are drawn thicker
        // and brighter.
        const float inner = knobRadius + 4.0f, outer = knobRadius + (end ? 9.5f : 7.0f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // Dark copy 0.7 lower first, then the light tick over it.
        g.drawLine ({ polar (centre, inner, angle).translated (0.0f, 0.7f), polar (centre, outer, angle).translated (0.0f, 0.7f) }, end ? 1.8f : 1.3f);
        g.setColour (lightText.withAlpha (end ? 0.85f : 0.55f));
        g.drawLine ({ polar (centre, inner, angle), polar (centre, outer, angle) }, end ? 1.8f : 1.3f);
    }
}

void drawKnobLabel (juce::Graphics& g, const ArtFonts& fonts, juce::Point<float> centre, const juce::String& text, bool above)
{
    // Above: the label box starts 26 units above the knob's top edge; below: 13 units under its
    // bottom edge.
    const float y = above ? centre.y - knobRadius - 26.0f : centre.y + knobRadius + 13.0f;
    drawPrintedText (g, text, fonts.bold (8.5f, 0.22f), { centre.x - 60.0f, y, 120.0f, 11.0f },
                     lightText.withAlpha (0.9f), juce::Justification::centred);
}

void drawKnobBody (juce::Graphics& g, juce::Point<float> centre, float pixelScale)
{
    const auto skirt = circle (centre, knobRadius);
    // A broad, far shadow and a tight near one, both drawn before the skirt.
    drawSoftShadow (g, skirt, juce::Colours::black.withAlpha (0.8f), 9.0f, { 0.0f, 6.0f }, pixelScale);
    drawSoftShadow (g, skirt, juce::Colours::black.withAlpha (0.7f), 2.0f, { 0.0f, 1.5f }, pixelScale);

    // Knurled skirt: fine ridges lit from above.
    g.setGradientFill (verticalGradient (circleBounds (centre, knobRadius), juce::Colour (0xff2a2a2f), juce::Colour (0xff0e0e10)));
    g.fillPath (skirt);
    constexpr int ridges = 96;
    for (int i = 0; i < ridges; ++i)
    {
        const float angle = juce::MathConstants<float>::twoPi * (float) i / (float) ridges;
        // With angle 0 at the top, light is 1 there, 0.5 at the sides and 0 at the bottom, so
        // ridge alpha is 0.2, 0.08 and 0.04.
        const float light = 0.5f + 0.5f * std::cos (angle); // 1 at the top
        g.setColour (juce::Colours::white.withAlpha (0.04f + 0.16f * light * light));
        // Ridges start at knobCapRadius + 2, under the bevel disc drawn next, so only their outer
        // part shows.
        g.drawLine ({ polar (centre, knobCapRadius + 2.0f, angle), polar (centre, knobRadius - 0.8f, angle) }, 0.7f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (circleBounds (centre, knobRadius - 0.3f), 0.8f);

    // Bevel between skirt and cap.
    const auto bevel = circleBounds (centre, knobCapRadius + 2.5f);
    g.setGradientFill (verticalGradient (bevel, juce::Colour (0xff5a5a62), juce::Colour (0xff08080a)));
    g.fillEllipse (bevel);

    // Cap: dark satin metal with a soft sweep of light.
    const auto cap = circleBounds (centre, knobCapRadius);
    g.setGradientFill (verticalGradient (cap, juce::Colour (0xff303036), juce::Colour (0xff1a1a1e)));
    g.fillEllipse (cap);
    {
        juce::Graphics::ScopedSaveState save (g);
        // Clipped to the cap so the sweep and grain stop at its rim.
        g.reduceClipRegion (circle (centre, knobCapRadius));
        juce::ColourGradient sweep (juce::Colours::white.withAlpha (0.16f), centre.x - 8.0f, centre.y - 14.0f,
                                    juce::Colours::transparentWhite, centre.x + 6.0f, centre.y + 10.0f, true);
        g.setGradientFill (sweep);
        g.fillEllipse (cap);
        // The seed comes from the knob centre, so each knob gets its own repeatable grain.
        drawGrain (g, cap, 0.05f, (juce::int64) (centre.x * 131.0f + centre.y), pixelScale);
    }
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawEllipse (cap.reduced (0.4f), 0.6f);
}

void drawPointerMark (juce::Graphics& g, juce::Point<float> centre, float pixelScale)
{
    juce::Path mark;
    // A 3.2 by 15 bar starting 3 units inside the cap's top edge, above the centre.
    mark.addRoundedRectangle (centre.x - 1.6f, centre.y - knobCapRadius + 3.0f, 3.2f, 15.0f, 1.6f);
    drawSoftShadow (g, mark, juce::Colours::black.withAlpha (0.55f), 1.5f, { 0.0f, 0.6f }, pixelScale);
    g.setColour (juce::Colours::white);
    g.fillPath (mark);
}

void drawLed (juce::Graphics& g, juce::Point<float> centre, bool lit, float pixelScale)
{
    constexpr float bezelRadius = 9.0f, lensRadius = 5.6f;

    if (lit)
    {
        // Halo on the case around the lens.
        juce::ColourGradient halo (accent.withAlpha (0.55f), centre, accent.withAlpha (0.0f), centre.translated (ledImageSize * 0.5f - 1.0f, 0.0f), true);
        halo.addColour (0.25, accent.withAlpha (0.32f));
        halo.addColour (0.55, accent.withAlpha (0.08f));
        g.setGradientFill (halo);
        // The halo radius is half the LED image size less one, so it fades out just inside that
        // image.
        g.fillEllipse (circleBounds (centre, ledImageSize * 0.5f - 1.0f));
    }
    else
    {
        // Unlit, a shadow grounds the bezel; lit, the halo takes its place.
        drawSoftShadow (g, circle (centre, bezelRadius), juce::Colours::black.withAlpha (0.7f), 3.0f, { 0.0f, 1.5f }, pixelScale);
    }

    // Chrome bezel.
    g.setGradientFill (brushedMetal (centre.translated (-bezelRadius, -bezelRadius), centre.translated (bezelRadius, bezelRadius), 0.85f));
    g.fillEllipse (circleBounds (centre, bezelRadius));
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (circleBounds (centre, bezelRadius - 0.3f), 0.6f);
    g.setColour (juce::Colour (0xff101012));
    // Filled one unit wider than the lens, leaving a ring around it once the lens is drawn.
    g.fillEllipse (circleBounds (centre, lensRadius + 1.0f));

    const auto lens = circleBounds (centre, lensRadius);
    if (lit)
    {
        // Radial glow from a point just up-left of centre out to the darkened accent at lens
        // radius.
        juce::ColourGradient glow (juce::Colour (0xfffff2fa), centre.translated (-0.8f, -0.8f), accent.darker (0.2f), centre.translated (lensRadius, lensRadius), true);
        glow.addColour (0.35, juce::Colour (0xfff6b8dc));
        g.setGradientFill (glow);
        g.fillEllipse (lens);
    }
    else
    {
        juce::ColourGradient glass (juce::Colour (0xff4a1c34), centre.translated (0.0f, -lensRadius), juce::Colour (0xff1a0812), centre.translated (0.0f, lensRadius), false);
        g.setGradientFill (glass);
        g.fillEllipse (lens);
    }

    // Specular glint on the dome.
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.75f : 0.45f));
    // A small oval up-left of centre, brighter when lit.
    g.fillEllipse (centre.x - 3.2f, centre.y - 4.2f, 3.0f, 2.0f);
}

void drawFootswitch (juce::Graphics& g, juce::Point<float> centre, bool pressed, float pixelScale)
{
    const float nutRadius = footswitchSize * 0.5f - 1.0f;

    // Hex nut holding the switch to the case.
    juce::Path nut;
    for (int i = 0; i < 6; ++i)
    {
        // Vertices at 30 degrees plus multiples of 60 from the top put corners at left and right
        // and flat edges at top and bottom.
        const auto p = polar (centre, nutRadius, juce::MathConstants<float>::pi / 6.0f + (float) i * juce::MathConstants<float>::pi / 3.0f);
        // The first vertex starts the path; the rest join it.
        i == 0 ? nut.startNewSubPath (p) : nut.lineTo (p);
    }
    nut.closeSubPath();
    // Corners are rounded by 3 units after the hexagon is closed.
    nut = nut.createPathWithRoundedCorners (3.0f);

    // A pressed switch casts no shadow.
    if (! pressed)
        drawSoftShadow (g, nut, juce::Colours::black.withAlpha (0.8f), 5.0f, { 0.0f, 3.0f }, pixelScale);

    g.setGradientFill (brushedMetal (centre.translated (-nutRadius, -nutRadius), centre.translated (nutRadius * 0.6f, nutRadius), 0.8f));
    g.fillPath (nut);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (nut, juce::PathStrokeType (0.8f));

    // Washer ring.
    const float washer = 17.5f;
    g.setGradientFill (verticalGradient (circleBounds (centre, washer), juce::Colour (0xff2a2a2e), juce::Colour (0xff7d7e84)));
    g.fillEllipse (circleBounds (centre, washer));
    g.setColour (juce::Colour (0xff0c0c0e));
    // A 15-unit disc inside the 17.5-unit washer leaves a 2.5-unit ring visible.
    g.fillEllipse (circleBounds (centre, 15.0f));

    // Domed cap: when pressed it sits lower, smaller and darker, its glint moved down.
    const float capRadius = pressed ? 12.6f : 13.6f;
    // Pressed: radius 12.6 centred 0.8 below the switch centre; released: 13.6 centred 0.6 above.
    const auto capCentre = centre.translated (0.0f, pressed ? 0.8f : -0.6f);
    const auto cap = circleBounds (capCentre, capRadius);
    juce::ColourGradient dome (juce::Colour::greyLevel (pressed ? 0.72f : 0.97f), capCentre.translated (-4.0f, pressed ? -2.0f : -6.0f),
                               juce::Colour::greyLevel (pressed ? 0.16f : 0.3f), capCentre.translated (capRadius, capRadius), true);
    dome.addColour (0.45, juce::Colour::greyLevel (pressed ? 0.42f : 0.66f));
    g.setGradientFill (dome);
    g.fillEllipse (cap);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (cap.reduced (0.3f), 0.8f);
    if (pressed)
    {
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        // The extra quarter-black layer over the whole cap darkens the pressed state.
        g.fillEllipse (cap);
    }
    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.35f : 0.8f));
    // The glint sits 6 units above the cap centre when pressed and 8.5 when released.
    g.fillEllipse (capCentre.x - 6.0f, capCentre.y - (pressed ? 6.0f : 8.5f), 7.0f, 3.5f);
}
} // namespace PedalParts
