/*
 * Tests the plugin's look-and-feel classes by painting components into images and checking the
 * pixels. snapshot() paints a component and its children at 1:1 into a clear ARGB image.
 * inkCentre() finds where the drawn marks sit. KnobSlider attaches a given look-and-feel to a
 * rotary slider and detaches it on destruction. The tests check how the pointer knob is fitted and
 * turned, the text property that selects the white knob, the disc-and-dot geometry of the small
 * knob, how the hitbox highlight follows the hover fade, and the lifetime of the shared callout
 * look-and-feel.
 */
#include "HavrelHitboxLNF.h"
#include "HavrelPanelToggleHitboxButton.h"
#include "HavrelWhiteSmallKnobVectorLNF.h"
#include "PhatLookAndFeel.h"
#include "TransparentCalloutLookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::Image snapshot (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// Alpha-weighted centre of the ink of an image.
juce::Point<float> inkCentre (const juce::Image& image)
{
    // Each pixel is weighted by its alpha at its centre (x + 0.5, y + 0.5). A single opaque pixel
    // at (3, 4) gives (3.5, 4.5), and an image with no ink gives (0, 0).
    double sx = 0, sy = 0, sw = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const double a = image.getPixelAt (x, y).getFloatAlpha();
            sx += a * (x + 0.5);
            sy += a * (y + 0.5);
            sw += a;
        }
    return sw > 0 ? juce::Point<float> ((float) (sx / sw), (float) (sy / sw)) : juce::Point<float>();
}

struct KnobSlider : juce::Slider
{
    explicit KnobSlider (juce::LookAndFeel& lnf)
        : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
    {
        setLookAndFeel (&lnf);
        setRange (0.0, 1.0);
    }
    // Detaching here means the slider never holds a look-and-feel after the slider is destroyed.
    ~KnobSlider() override { setLookAndFeel (nullptr); }
};
} // namespace

TEST (PhatLookAndFeel, PointerImageIsFittedCentredAndTurnedInANonSquareSlider)
{
    PhatLookAndFeel lnf;
    const auto& pointer = lnf.getPointerKnobImage();
    // The drawing math below assumes a 160 px square pointer image, with its centre at (80, 80).
    ASSERT_EQ (pointer.getBounds(), juce::Rectangle<int> (0, 0, 160, 160));
    const auto markInImage = inkCentre (pointer);

    KnobSlider slider (lnf);
    slider.setBounds (0, 0, 200, 100);
    // The slider's rotary parameters give the start and end angles, which are used to predict
    // where the mark should be.
    const auto params = slider.getRotaryParameters();

    for (double value : { 0.0, 0.5, 1.0 })
    {
        SCOPED_TRACE (value);
        slider.setValue (value, juce::dontSendNotification);
        const auto image = snapshot (slider);

        // Scale 100/160, centred: 50 px left over on each side stay empty.
        for (int y = 0; y < 100; ++y)
            for (int x : { 0, 49, 151, 199 })
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);

        // The mark should turn about the image centre by start + value * (end - start). The 160 px
        // image is then scaled to the 100 px slider height and shifted 50 px right to centre it in
        // the 200 px width.
        const float angle = params.startAngleRadians + (float) value * (params.endAngleRadians - params.startAngleRadians);
        const auto expected = markInImage.transformedBy (juce::AffineTransform::rotation (angle, 80.0f, 80.0f)
                                                             .scaled (100.0f / 160.0f)
                                                             .translated (50.0f, 0.0f));
        EXPECT_LT (inkCentre (image).getDistanceFrom (expected), 1.0f);
    }
}

TEST (PhatLookAndFeel, OnlyPedalsWhiteChoosesTheWhiteKnob)
{
    PhatLookAndFeel lnf;
    ASSERT_TRUE (lnf.getWhiteKnobImage().isValid());
    KnobSlider slider (lnf);
    slider.setBounds (0, 0, 64, 64);

    auto opaqueCount = [&]
    {
        const auto image = snapshot (slider);
        int n = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                n += image.getPixelAt (x, y).getAlpha() > 200 ? 1 : 0;
        return n;
    };

    const int pointerInk = opaqueCount();
    // The property value is compared case-sensitively: "Pedals_White" keeps the pointer image, and
    // only "pedals_white" selects the white knob. The white knob fills far more opaque pixels.
    slider.getProperties().set ("knob_image", "Pedals_White"); // case-sensitive: still the pointer
    EXPECT_EQ (opaqueCount(), pointerInk);
    slider.getProperties().set ("knob_image", "pedals_white");
    EXPECT_GT (opaqueCount(), pointerInk * 5); // a whole disc
}

TEST (WhiteSmallKnob, DiscAndDotGeometry)
{
    KnobSlider slider (whiteSmallKnobLnf());
    slider.setBounds (0, 0, 64, 64);
    slider.setValue (0.5, juce::dontSendNotification);

    struct Angles { float start, end; };
    for (auto angles : { Angles { juce::MathConstants<float>::pi * 1.2f, juce::MathConstants<float>::pi * 2.8f },
                         Angles { 0.0f, juce::MathConstants<float>::pi } })
    {
        SCOPED_TRACE (angles.start);
        // Both angle pairs put the dot at the top at value 0.5. At the mid value, the drawing
        // therefore does not follow the slider's rotary parameters.
        slider.setRotaryParameters (angles.start, angles.end, true);
        const auto image = snapshot (slider);
        const juce::Colour disc (0xffe6e7e8), dot (0xff2d2d2d);

        // The disc fills the 64 px square, reaching y 1 and x 1 on the centre lines, while the
        // corner stays transparent.
        EXPECT_EQ (image.getPixelAt (32, 1), disc);          // diameter 64
        EXPECT_EQ (image.getPixelAt (1, 32), disc);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        // The dot's centre is 20 px above the centre, at (32, 12). Points 5 or 6 px away from it
        // are disc-coloured, which fits a dot radius of 4.
        EXPECT_EQ (image.getPixelAt (31, 11), dot);          // dot centre 20 px above the centre
        EXPECT_EQ (image.getPixelAt (32, 12), dot);
        EXPECT_EQ (image.getPixelAt (31, 6), disc);          // dot radius 4
        EXPECT_EQ (image.getPixelAt (31, 17), disc);
        EXPECT_EQ (image.getPixelAt (26, 11), disc);
    }

    // Clockwise as the value rises: at the top of the range the dot is right of centre.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.2f, juce::MathConstants<float>::pi * 2.8f, true);
    // At the top of the range, every dark opaque pixel lies right of x 32, so the dot turns
    // clockwise as the value rises.
    slider.setValue (1.0, juce::dontSendNotification);
    const auto ink = snapshot (slider);
    int darkRight = 0, darkLeft = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (ink.getPixelAt (x, y).getBrightness() < 0.3f && ink.getPixelAt (x, y).getAlpha() == 255)
                (x > 32 ? darkRight : darkLeft)++;
    EXPECT_GT (darkRight, 20);
    EXPECT_EQ (darkLeft, 0);
}

TEST (HitboxLookAndFeel, HighlightFollowsTheHoverFade)
{
    HavrelHitboxLNF lnf;
    HavrelPanelToggleHitboxButton button ("HavrelPanelToggleHitbox");
    button.setLookAndFeel (&lnf);
    button.setBounds (0, 0, 128, 64);

    struct Case { float amount; int alpha; };
    // The highlight alpha is 204 times the fade amount, so 0.5 gives 102. An amount of 0.001 gives
    // about 0.2, which rounds to nothing.
    for (auto c : { Case { 0.0f, 0 }, Case { 0.001f, 0 }, Case { 0.5f, 102 }, Case { 1.0f, 204 } })
    {
        SCOPED_TRACE (c.amount);
        button.getHoverFade().amount = c.amount;
        const auto image = snapshot (button);
        EXPECT_NEAR (image.getPixelAt (64, 32).getAlpha(), c.alpha, 1);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
        if (c.alpha > 0)
        {
            // The highlight colour is a grey, with red 0x1c and equal red and blue.
            EXPECT_NEAR (image.getPixelAt (64, 32).getRed(), 0x1c, 1);
            EXPECT_EQ (image.getPixelAt (64, 32).getRed(), image.getPixelAt (64, 32).getBlue());
        }
    }
    // The look-and-feel is detached before `lnf` is destroyed.
    button.setLookAndFeel (nullptr);

    // Any other button: lit only when highlighted or down.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    juce::TextButton other;
    other.setBounds (0, 0, 20, 20);
    // For a plain TextButton the background is transparent unless it is drawn highlighted. When
    // highlighted, it gets the same 204 alpha as a full hover.
    lnf.drawButtonBackground (g, other, {}, false, false);
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
    lnf.drawButtonBackground (g, other, {}, true, false);
    EXPECT_NEAR (image.getPixelAt (10, 10).getAlpha(), 204, 1);
}

TEST (CalloutLookAndFeel, SharedWhileHeldAndRenewedAfterwards)
{
    std::weak_ptr<TransparentCalloutLookAndFeel> first;
    {
        auto a = getSharedCalloutLookAndFeel();
        auto b = getSharedCalloutLookAndFeel();
        // Two calls made while a pointer is held return the same instance.
        EXPECT_EQ (a.get(), b.get());
        first = a;

        juce::Component parent;
        parent.setSize (200, 200);
        juce::Label content;
        content.setSize (10, 10);
        juce::CallOutBox box (content, { 90, 90, 4, 4 }, &parent);
        // The shared look-and-feel gives callout boxes no border.
        EXPECT_EQ (a->getCallOutBoxBorderSize (box), 0);
    }
    // Once every holder is gone, the instance is destroyed, which shows the getter keeps no owning
    // reference of its own. The next call builds a new one.
    EXPECT_TRUE (first.expired());
    auto next = getSharedCalloutLookAndFeel();
    EXPECT_NE (next, nullptr);
}
