/*
 * Lists each embedded image with its file name, size and render function, and renders each into a
 * software ARGB image drawn in window units scaled by two. The background composes the pedal parts
 * in painting order, while the smaller images each hold a single part, such as the pointer mark,
 * lit LED or pressed footswitch, centred in its own image.
 */
#include "PedalImages.h"

#include "PedalParts.h"

namespace
{
// Each image holds two device pixels per window pixel, like the window at 200 %.
constexpr float pixelScale = 2.0f;

// Callers draw in window units; the scale transform maps them onto the double-size image, so a
// 128-pixel image spans 64 window units.
juce::Image renderScaled (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    draw (g);
    return image;
}

juce::Image renderBackground (const ArtFonts& fonts)
{
    using namespace PedalLayout;
    // Later calls paint over earlier ones: the header comes last so its bottom shadow falls over
    // whatever lies beneath it.
    return renderScaled (1024, 1056, [&] (juce::Graphics& g)
    {
        PedalParts::drawBackdrop (g, pixelScale);
        PedalParts::drawFaderStrip (g, inputStrip, inputMeter, pixelScale);
        PedalParts::drawFaderStrip (g, outputStrip, outputMeter, pixelScale);
        PedalParts::drawEnclosure (g, fonts, pixelScale);

        struct Knob { juce::Point<float> centre; const char* label; bool labelAbove; };
        for (auto knob : { Knob { sensitivityKnob, "SENSITIVITY", true },
                           Knob { outputKnob, "OUTPUT", true },
                           Knob { snapKnob, "SNAP", false } })
        {
            PedalParts::drawKnobScale (g, knob.centre);
            PedalParts::drawKnobBody (g, knob.centre, pixelScale);
            PedalParts::drawKnobLabel (g, fonts, knob.centre, knob.label, knob.labelAbove);
        }

        PedalParts::drawLed (g, led, false, pixelScale);
        PedalParts::drawFootswitch (g, footswitch, false, pixelScale);
        PedalParts::drawHeader (g, fonts, pixelScale);
    });
}

juce::Image renderPointerKnob (const ArtFonts&)
{
    // The 160-pixel image spans 80 window units, so 40,40 is its centre, the point the preview
    // rotates it about.
    return renderScaled (160, 160, [] (juce::Graphics& g) { PedalParts::drawPointerMark (g, { 40.0f, 40.0f }, pixelScale); });
}

juce::Image renderWhiteKnob (const ArtFonts&)
{
    return renderScaled (128, 128, [] (juce::Graphics& g)
    {
        // A 60-unit disc inset 2 units in a 64-unit image.
        const juce::Rectangle<float> disc { 2.0f, 2.0f, 60.0f, 60.0f };
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xfff4f5f6), disc.getY(), juce::Colour (0xffcfd0d2), disc.getBottom()));
        g.fillEllipse (disc);
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.drawEllipse (disc.reduced (0.4f), 0.8f);
        g.setColour (juce::Colour (0xff2d2d2d));
        g.fillRoundedRectangle (30.2f, 7.0f, 3.6f, 16.0f, 1.8f);
    });
}

juce::Image renderLitLed (const ArtFonts&)
{
    return renderScaled (128, 128, [] (juce::Graphics& g) { PedalParts::drawLed (g, { 32.0f, 32.0f }, true, pixelScale); });
}

juce::Image renderPressedFootswitch (const ArtFonts&)
{
    return renderScaled (96, 96, [] (juce::Graphics& g) { PedalParts::drawFootswitch (g, { 24.0f, 24.0f }, true, pixelScale); });
}
} // namespace

std::vector<PedalImage> allPedalImages()
{
    // Widths and heights repeat those passed to renderScaled in each render function.
    return { { "PEDALS_BG.png", 1024, 1056, renderBackground },
             { "ZAV_PEDALS_OD_KNOB.png", 160, 160, renderPointerKnob },
             { "PEDALS_WHITE_KNOB.png", 128, 128, renderWhiteKnob },
             { "QEL_PEDALS_OD_LED.png", 128, 128, renderLitLed },
             { "ZAV_PEDALS_CMP_TOGGLE.png", 96, 96, renderPressedFootswitch } };
}
