#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// Window coordinates to background pixels: the background is the window at twice its size.
juce::Colour backgroundAt (const juce::Image& bg, float x, float y)
{
    return bg.getPixelAt (juce::roundToInt (x * 2.0f), juce::roundToInt (y * 2.0f));
}

float maxBrightnessIn (const juce::Image& image, juce::Rectangle<int> area)
{
    float brightest = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            brightest = juce::jmax (brightest, image.getPixelAt (x, y).getPerceivedBrightness());
    return brightest;
}
} // namespace

TEST (EmbeddedImages, EveryImageDecodesAtItsSizeWithAlpha)
{
    struct Case { const char* name; const char* data; int size; int w, h; };
    const Case cases[] {
        { "PEDALS_BG", BinaryData::PEDALS_BG_png, BinaryData::PEDALS_BG_pngSize, 1024, 1056 },
        { "ZAV_PEDALS_OD_KNOB", BinaryData::ZAV_PEDALS_OD_KNOB_png, BinaryData::ZAV_PEDALS_OD_KNOB_pngSize, 160, 160 },
        { "PEDALS_WHITE_KNOB", BinaryData::PEDALS_WHITE_KNOB_png, BinaryData::PEDALS_WHITE_KNOB_pngSize, 128, 128 },
        { "QEL_PEDALS_OD_LED", BinaryData::QEL_PEDALS_OD_LED_png, BinaryData::QEL_PEDALS_OD_LED_pngSize, 128, 128 },
        { "ZAV_PEDALS_CMP_TOGGLE", BinaryData::ZAV_PEDALS_CMP_TOGGLE_png, BinaryData::ZAV_PEDALS_CMP_TOGGLE_pngSize, 96, 96 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = decode (c.data, c.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.w);
        EXPECT_EQ (image.getHeight(), c.h);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

TEST (EmbeddedImages, PointerIsAWhiteMarkAboveTheCentreOnTransparent)
{
    const auto knob = decode (BinaryData::ZAV_PEDALS_OD_KNOB_png, BinaryData::ZAV_PEDALS_OD_KNOB_pngSize);
    EXPECT_EQ (knob.getPixelAt (80, 80).getAlpha(), 0);   // the centre shows the knob body beneath
    EXPECT_EQ (knob.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (knob.getPixelAt (80, 140).getAlpha(), 0);  // nothing below the centre
    const auto mark = knob.getPixelAt (80, 50);
    EXPECT_EQ (mark.getAlpha(), 255);
    EXPECT_GT (mark.getPerceivedBrightness(), 0.95f);
}

TEST (EmbeddedImages, LitLedGlowsAndPressedFootswitchFillsItsSquare)
{
    const auto led = decode (BinaryData::QEL_PEDALS_OD_LED_png, BinaryData::QEL_PEDALS_OD_LED_pngSize);
    EXPECT_GT (led.getPixelAt (64, 64).getPerceivedBrightness(), 0.8f);     // lit lens
    EXPECT_GT (led.getPixelAt (64, 100).getAlpha(), 0);                     // glow past the bezel
    EXPECT_LT (led.getPixelAt (64, 100).getAlpha(), 200);
    EXPECT_EQ (led.getPixelAt (0, 0).getAlpha(), 0);

    const auto toggle = decode (BinaryData::ZAV_PEDALS_CMP_TOGGLE_png, BinaryData::ZAV_PEDALS_CMP_TOGGLE_pngSize);
    EXPECT_EQ (toggle.getPixelAt (48, 48).getAlpha(), 255);
    EXPECT_EQ (toggle.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_EQ (toggle.getPixelAt (6, 48).getAlpha(), 255); // the nut spans the image: 48 window px across
    EXPECT_EQ (toggle.getPixelAt (89, 48).getAlpha(), 255);
}

TEST (EmbeddedImages, BackgroundLinesUpWithTheWindowLayout)
{
    const auto bg = decode (BinaryData::PEDALS_BG_png, BinaryData::PEDALS_BG_pngSize);
    ASSERT_TRUE (bg.isValid());

    EXPECT_EQ (backgroundAt (bg, 5, 300).getAlpha(), 255); // opaque all over

    // Light wordmark inside the hit box at the top left.
    EXPECT_GT (maxBrightnessIn (bg, { 2 * 16, 0, 2 * 128, 2 * 64 }), 0.85f);

    // Dark knob caps under the white mark, a dark unlit LED lens, a bright footswitch cap.
    for (auto centre : { juce::Point<float> (190, 152), juce::Point<float> (317, 152), juce::Point<float> (255, 232) })
        EXPECT_LT (backgroundAt (bg, centre.x, centre.y).getPerceivedBrightness(), 0.3f);
    EXPECT_LT (backgroundAt (bg, 256, 320).getPerceivedBrightness(), 0.35f);
    EXPECT_GT (backgroundAt (bg, 256, 380).getPerceivedBrightness(), 0.6f);

    // Fader strips plain and dark enough for white text, and the meter grooves dark.
    for (int stripX : { 38, 414 })
    {
        EXPECT_LT (maxBrightnessIn (bg, { 2 * stripX, 2 * 354, 2 * 60, 2 * 58 }), 0.2f); // below the lowest scale tick
        EXPECT_LT (maxBrightnessIn (bg, { 2 * (stripX + 26), 2 * 176, 2 * 8, 2 * 176 }), 0.12f);
    }

    // Header band clearly separated from the body below it.
    EXPECT_NE (backgroundAt (bg, 300, 62), backgroundAt (bg, 300, 66));
}
