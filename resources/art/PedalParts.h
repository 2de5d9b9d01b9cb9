#pragma once

#include "ArtFonts.h"

/** Where the editor puts its controls (window pixels); the art is drawn to line up with them. */
namespace PedalLayout
{
constexpr float windowWidth = 512.0f, windowHeight = 528.0f;
constexpr float headerHeight = 64.0f;
const juce::Rectangle<float> wordmarkArea { 16.0f, 0.0f, 128.0f, 64.0f };
const juce::Rectangle<float> enclosure { 114.0f, 80.0f, 284.0f, 432.0f };
constexpr float enclosureCorner = 20.0f;

const juce::Point<float> sensitivityKnob { 190.0f, 152.0f }, outputKnob { 317.0f, 152.0f }, snapKnob { 255.0f, 232.0f };
constexpr float knobRadius = 34.0f;
constexpr float knobCapRadius = 25.0f;
constexpr float rotaryRangeDegrees = 144.0f;

const juce::Point<float> led { 256.0f, 320.0f };
constexpr float ledImageSize = 64.0f; // window pixels the LED image covers
const juce::Point<float> footswitch { 256.0f, 384.0f };
constexpr float footswitchSize = 48.0f;

const juce::Rectangle<float> inputStrip { 38.0f, 162.0f, 60.0f, 266.0f }, outputStrip { 414.0f, 162.0f, 60.0f, 266.0f };
const juce::Rectangle<float> inputMeter { 64.0f, 176.0f, 8.0f, 176.0f }, outputMeter { 440.0f, 176.0f, 8.0f, 176.0f };

const juce::Colour accent { 0xffd368ac };
const juce::Colour lightText { 0xfff2f0e9 };
} // namespace PedalLayout

/** The pieces of the pedal, each drawn in window pixels with pixelScale device pixels per window pixel. */
namespace PedalParts
{
void drawBackdrop (juce::Graphics& g, float pixelScale);
void drawHeader (juce::Graphics& g, const ArtFonts& fonts, float pixelScale);
void drawFaderStrip (juce::Graphics& g, juce::Rectangle<float> strip, juce::Rectangle<float> meter, float pixelScale);
void drawEnclosure (juce::Graphics& g, const ArtFonts& fonts, float pixelScale);
void drawKnobBody (juce::Graphics& g, juce::Point<float> centre, float pixelScale);
void drawKnobScale (juce::Graphics& g, juce::Point<float> centre);
void drawKnobLabel (juce::Graphics& g, const ArtFonts& fonts, juce::Point<float> centre, const juce::String& text, bool above);

/** The LED socket; lit adds the glowing lens and its halo. */
void drawLed (juce::Graphics& g, juce::Point<float> centre, bool lit, float pixelScale);

/** The footswitch, resting or pressed down. */
void drawFootswitch (juce::Graphics& g, juce::Point<float> centre, bool pressed, float pixelScale);

/** The white mark that turns with a pedal knob, pointing to 12 o'clock. */
void drawPointerMark (juce::Graphics& g, juce::Point<float> centre, float pixelScale);
} // namespace PedalParts
