#pragma once

#include <juce_graphics/juce_graphics.h>

/** One soft shadow of a panel. An alpha of 0 switches it off. */
struct PanelShadow
{
    juce::Colour colour { 0x00000000 };
    int blurRadius = 0;
    float spread = 0.0f;  // pixels added on each side of the panel
    float offsetY = 0.0f; // downward displacement
};

/** The look of a translucent glass panel: two shadows, a gradient body, a top highlight band,
    a bottom shade band and a thin outline. */
struct PanelStyle
{
    PanelShadow shadow1 { juce::Colour (0x00000000), 52, 8.0f, 16.0f };
    PanelShadow shadow2 { juce::Colour (0x00000000), 28, 2.0f, 3.0f };
    juce::Colour topColour { 0x00000000 };
    juce::Colour bottomColour { 0x00000000 };
    juce::Colour outlineColour { 0x00000000 };
    juce::Colour highlightColour { 0x00000000 };
    juce::Colour shadeColour { 0x00000000 };
    float cornerRadius = 18.0f;
    float outlineThickness = 1.0f;
};

/** The dark glass of the info panels and dialogs. */
PanelStyle defaultPanelStyle();

/** A panel tinted from an accent colour (the preset list pop-up). */
PanelStyle tintedPanelStyle (juce::Colour accent);

/** Draws the whole panel inside its own rounded outline; message thread only (uses the shadow cache). */
void drawStyledPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style);

/** Draws one shadow as a mask filled with the context's current brush. */
void drawPanelShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius,
                      juce::Colour colour, int blurRadius, float spread, float offsetY);

/** Pixels of margin around a shadow image for a blur radius. */
int shadowMarginFor (int blurRadius);
