// Draws the window's look the way the editor will: background, pedal knobs turned by the
// pointer image, the lit LED and the side panels, and writes the pictures into the build folder.
#include "BinaryData.h"
#include "HavrelHitboxLNF.h"
#include "HavrelPanelToggleHitboxButton.h"
#include "HavrelWhiteSmallKnobVectorLNF.h"
#include "InfoPanel.h"
#include "PhatLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// Builds the editor's layout in one component: the background, three main knobs, the LED, the hit
// box and two panels that start hidden, with three small knobs inside the advanced panel. The
// tests render it into images instead of a window.
struct LookPreview : juce::Component
{
    PhatLookAndFeel lnf;
    HavrelHitboxLNF hitboxLnf;
    juce::Image background = juce::ImageCache::getFromMemory (BinaryData::PEDALS_BG_png, BinaryData::PEDALS_BG_pngSize);
    juce::Slider sensitivity, output, snap, hpf, mix, lpf;
    juce::ImageComponent led;
    InfoPanel infoPanel, advancedPanel;
    HavrelPanelToggleHitboxButton hitbox { "HavrelPanelToggleHitbox" };

    LookPreview()
    {
        setLookAndFeel (&lnf);
        // Each main knob runs from 0 to 1. With the ±144° sweep the tests assume, value v points
        // at (2v − 1) × 144°, so 0 gives −144°, 0.75 gives 72° and 0.5 points straight up. The 80
        // px bounds put the centres at (190, 152), (317, 152) and (255, 232), which are the
        // centres the first test probes.
        struct Knob { juce::Slider& slider; juce::Rectangle<int> bounds; double value; };
        for (auto k : { Knob { sensitivity, { 150, 112, 80, 80 }, 0.0 }, Knob { output, { 277, 112, 80, 80 }, 0.75 },
                        Knob { snap, { 215, 192, 80, 80 }, 0.5 } })
        {
            k.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            k.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            k.slider.setRange (0.0, 1.0);
            k.slider.setValue (k.value, juce::dontSendNotification);
            k.slider.setBounds (k.bounds);
            addAndMakeVisible (k.slider);
        }

        led.setImage (juce::ImageCache::getFromMemory (BinaryData::QEL_PEDALS_OD_LED_png, BinaryData::QEL_PEDALS_OD_LED_pngSize));
        // The LED's 64 px square is centred on (256, 320), the pixel the first test expects to be
        // bright.
        led.setBounds (224, 288, 64, 64);
        addAndMakeVisible (led);

        hitbox.setLookAndFeel (&hitboxLnf);
        hitbox.setBounds (16, 0, 128, 64);
        addAndMakeVisible (hitbox);

        infoPanel.setBounds (8, 72, 240, 288);
        advancedPanel.setBounds (256, 72, 240, 344);
        // addChildComponent adds the panels hidden, so a first render shows the closed look; the
        // second test makes them visible.
        addChildComponent (infoPanel);
        addChildComponent (advancedPanel);
        int x = 16;
        // The small knobs sit 72 px apart at x = 16, 88 and 160, in the advanced panel's own
        // coordinates.
        for (auto* knob : { &hpf, &mix, &lpf })
        {
            knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            knob->setLookAndFeel (&whiteSmallKnobLnf());
            knob->setBounds (x, 200, 64, 64);
            x += 72;
            advancedPanel.addAndMakeVisible (knob);
        }
        setSize (512, 528);
    }

    // Detaches every look-and-feel the constructor set, so no component still points at one while
    // the preview's members and the shared small-knob look are torn down.
    ~LookPreview() override
    {
        for (auto* knob : { &hpf, &mix, &lpf })
            knob->setLookAndFeel (nullptr);
        hitbox.setLookAndFeel (nullptr);
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        // fillDestination stretches the background over the whole 512 × 528 area, whatever size
        // the image itself has.
        g.drawImageTransformed (background, juce::RectanglePlacement (juce::RectanglePlacement::fillDestination)
                                                .getTransformToFit (background.getBounds().toFloat(), getLocalBounds().toFloat()));
    }

    // Renders the whole component tree into an image sized to the scaled layout; scale 2 gives
    // 1024 × 1056. The transform makes every child paint at that scale, and passing false keeps
    // each component's alpha applied.
    juce::Image render (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (512 * scale), juce::roundToInt (528 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintEntireComponent (g, false);
        return image;
    }
};

void save (const juce::Image& image, const char* name)
{
    const auto dir = juce::File (QUARVEL_TEST_OUTPUT_DIR);
    dir.createDirectory();
    auto file = dir.getChildFile (name);
    // JUCE's FileOutputStream writes after any existing content, so the old picture is deleted
    // first to leave only the new PNG.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// Returns the brightest of the 3 × 3 pixels around the rounded point, so a probe one pixel off a
// thin mark still finds it.
float brightnessAround (const juce::Image& image, juce::Point<float> p)
{
    float brightest = 0.0f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            brightest = juce::jmax (brightest, image.getPixelAt (juce::roundToInt (p.x) + dx, juce::roundToInt (p.y) + dy).getPerceivedBrightness());
    return brightest;
}

// Angle 0 points straight up, and positive angles turn clockwise because y grows downward. For
// example, centre (190, 152), radius 15 and angle 0 give (190, 137).
juce::Point<float> onKnob (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}
} // namespace

TEST (LookRendering, KnobsOverTheBackgroundPointWhereTheirValuesSay)
{
    LookPreview preview;
    const auto image = preview.render (1.0f);
    save (image, "look-knobs.png");
    save (preview.render (2.0f), "look-knobs@2x.png");

    const float range = juce::degreesToRadians (144.0f);
    struct Case { juce::Point<float> centre; float angle; };
    for (auto c : { Case { { 190, 152 }, -range }, Case { { 317, 152 }, range * 0.5f }, Case { { 255, 232 }, 0.0f } })
    {
        SCOPED_TRACE (c.centre.toString());
        EXPECT_GT (brightnessAround (image, onKnob (c.centre, 15.0f, c.angle)), 0.9f);        // the white mark
        EXPECT_LT (brightnessAround (image, onKnob (c.centre, 15.0f, c.angle + juce::MathConstants<float>::pi)), 0.35f); // dark cap opposite
    }
    EXPECT_GT (image.getPixelAt (256, 320).getPerceivedBrightness(), 0.8f); // lit LED over its socket
}

TEST (LookRendering, PanelsDarkenOnlyTheirOwnArea)
{
    LookPreview preview;
    const auto closed = preview.render (1.0f);

    preview.infoPanel.setVisible (true);
    preview.advancedPanel.setVisible (true);
    // Forces the hit box's hover highlight fully on without waiting for a fade.
    preview.hitbox.getHoverFade().amount = 1.0f;
    const auto open = preview.render (1.0f);
    save (open, "look-panels.png");
    save (preview.render (2.0f), "look-panels@2x.png");

    // Under the glass the knobs go dark; outside the panels nothing changes.
    EXPECT_LT (open.getPixelAt (190 - 12, 152).getPerceivedBrightness() + 0.01f,
               juce::jmax (0.02f, closed.getPixelAt (190 - 12, 152).getPerceivedBrightness()) + 0.3f);
    // The sensitivity knob's pointer at −144° lies inside the info panel (x 8–248, y 72–360), so
    // the panel's glass must dim it below half brightness.
    EXPECT_LT (brightnessAround (open, onKnob ({ 190, 152 }, 15.0f, -juce::degreesToRadians (144.0f))), 0.5f);
    // Each point lies outside both panels and the hit box: left of them, right of them, below
    // them, or above the panels' top edge at y 72.
    for (auto p : { juce::Point<int> (4, 200), juce::Point<int> (505, 450), juce::Point<int> (256, 520), juce::Point<int> (300, 40) })
        EXPECT_EQ (open.getPixelAt (p.x, p.y), closed.getPixelAt (p.x, p.y)) << p.toString();

    // The wordmark still stands out from the band under the hit box's full dark highlight.
    float brightest = 0.0f;
    // Scans the hit box's 120 × 64 area for its brightest pixel, which stands for the wordmark;
    // (20, 6) samples the band beside it.
    for (int y = 0; y < 64; ++y)
        for (int x = 16; x < 136; ++x)
            brightest = juce::jmax (brightest, open.getPixelAt (x, y).getPerceivedBrightness());
    const float band = open.getPixelAt (20, 6).getPerceivedBrightness();
    EXPECT_GT (brightest - band, 0.12f);
    EXPECT_LT (band, closed.getPixelAt (20, 6).getPerceivedBrightness());
}
