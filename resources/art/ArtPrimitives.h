#pragma once

#include <juce_graphics/juce_graphics.h>

/** Small drawing helpers shared by the pedal parts; all coordinates are window pixels. */
namespace ArtPrimitives
{
/** Fine grain: a layer of random light and dark specks, drawn inside the current clip. */
void drawGrain (juce::Graphics& g, juce::Rectangle<float> area, float strength, juce::int64 seed, float pixelScale);

/** A blurred copy of the path's shape in the given colour, offset and spread. */
void drawSoftShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour,
                     float blurRadius, juce::Point<float> offset, float pixelScale);

/** A gradient fill that runs from one colour to another along the given angle (0 = top to bottom). */
juce::ColourGradient verticalGradient (juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom);

/** Text drawn once dark and offset, once light: engraved or printed on the enclosure. */
void drawPrintedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Colour colour, juce::Justification justification);

/** Metal with a light from above: a linear gradient with several bands. */
juce::ColourGradient brushedMetal (juce::Point<float> from, juce::Point<float> to, float brightness);
} // namespace ArtPrimitives
