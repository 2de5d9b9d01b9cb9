/*
 * Tests three pieces. First, cleanNegativeZeroText, which removes the minus from texts whose
 * number is zero. Second, InteractiveSlider as a rotary knob: it has no text box, and a drag's
 * travel (right plus up) counts 500 px per full range, or 4000 px with Shift. Switching Shift
 * mid-drag changes the rate from that point without a jump, and the value is always measured as a
 * share of the range. Third, ToggleImageButton: it picks the image for its toggle state, falls
 * back to the other image when one is missing, stretches it to its bounds, and in footswitch mode
 * shows it only while pressed.
 */
#include "InteractiveSlider.h"
#include "NegativeZeroText.h"
#include "ToggleImageButton.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

TEST (NegativeZeroText, CleansOnlyNegativeZeros)
{
    struct Case { const char* in; const char* out; };
    // Only a minus followed by zeros loses its sign, whether or not there is a point or comma and
    // whether or not a suffix follows. A nonzero digit such as in "-0.01", a missing leading digit
    // as in "-.0", a lone minus, "-inf" and the empty string are all left as they are.
    for (auto c : { Case { "-0", "0" }, Case { "-0.0", "0.0" }, Case { "-0,00", "0,00" },
                    Case { "-0.0 dB", "0.0 dB" }, Case { "-00", "00" }, Case { "-0.00 %", "0.00 %" },
                    Case { "-0.01", "-0.01" }, Case { "-0.0 dB1", "0.0 dB1" }, Case { "-.0", "-.0" },
                    Case { "-", "-" }, Case { "0", "0" }, Case { "12", "12" }, Case { "-12.0", "-12.0" },
                    Case { "-inf", "-inf" }, Case { "", "" }, Case { "-0.5 dB", "-0.5 dB" } })
    {
        SCOPED_TRACE (c.in);
        EXPECT_EQ (cleanNegativeZeroText (c.in), juce::String (c.out));
    }
}

//==============================================================================
namespace
{
struct KnobFixture : ::testing::Test
{
    InteractiveSlider knob;
    // Every drag starts at the centre of the 80 by 80 knob.
    const juce::Point<float> start { 40.0f, 40.0f };

    KnobFixture()
    {
        knob.setBounds (0, 0, 80, 80);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.0);
    }

    // Each step gives upward travel from the press, so a positive dy moves the pointer up (y = 40
    // - dy). The release happens at the press point with no modifiers.
    void drag (std::initializer_list<std::pair<float, juce::ModifierKeys>> steps, juce::ModifierKeys downMods = uitest::leftButton)
    {
        knob.mouseDown (uitest::mouseEvent (knob, start, downMods, start));
        for (auto [dy, mods] : steps)
        {
            const juce::Point<float> p { start.x, start.y - dy };
            knob.mouseDrag (uitest::mouseEvent (knob, p, mods, start, 1, true));
        }
        knob.mouseUp (uitest::mouseEvent (knob, start, {}, start));
    }
};
} // namespace

TEST_F (KnobFixture, HasNoTextBoxOfItsOwn)
{
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
}

TEST_F (KnobFixture, FiveHundredPixelsSpanTheRangeFourThousandWithShift)
{
    struct Case { float dy; bool shift; double expected; };
    // Without Shift, 250 px gives 0.5 and 500 px gives 1. Longer drags clamp at 1. With Shift, 500
    // px gives 500 / 4000 = 0.125.
    for (auto c : { Case { 250.0f, false, 0.5 }, Case { 500.0f, false, 1.0 }, Case { 900.0f, false, 1.0 },
                    Case { 500.0f, true, 0.125 }, Case { 4000.0f, true, 1.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.dy << (c.shift ? " with shift" : ""));
        knob.setValue (0.0);
        const auto mods = c.shift ? uitest::shiftLeft : uitest::leftButton;
        drag ({ { c.dy, mods } }, mods);
        EXPECT_NEAR (knob.getValue(), c.expected, 1e-9);
    }
}

TEST_F (KnobFixture, ShiftChangesTheRateFromWhereItChangesInOneGesture)
{
    // Pointer travel from the press (right, up), Shift state, and the proportion of the range
    // expected: a knob counts right plus up, and the value never jumps.
    struct Step { float dx, dy; bool shift; double proportion; };
    // Travel counts dx + dy. For example, moving from (150, 300) to (350, 100) keeps the total at
    // 450, so the value stays at 0.2875.
    const Step steps[] = { { 0.0f, 100.0f, false, 0.2 },
                           { 0.0f, 100.0f, true, 0.2 },                      // Shift pressed: no jump
                           { 0.0f, 500.0f, true, 0.2 + 400.0 / 4000.0 },     // fine from there
                           { 0.0f, 500.0f, false, 0.3 },                     // Shift let go: no jump
                           { 0.0f, 600.0f, false, 0.3 + 100.0 / 500.0 },     // coarse from there
                           { 0.0f, 350.0f, true, 0.5 - 250.0 / 4000.0 },     // changed and moved in one event
                           { 200.0f, 350.0f, true, 0.4375 + 200.0 / 4000.0 }, // sideways, fine
                           { 200.0f, 350.0f, false, 0.4875 },                // let go while sideways: no jump
                           { 150.0f, 300.0f, false, 0.4875 - 100.0 / 500.0 }, // diagonal, coarse
                           { 350.0f, 100.0f, true, 0.2875 },                 // right and down alike: no change
                           { 550.0f, 100.0f, true, 0.2875 + 200.0 / 4000.0 },
                           { 500.0f, 50.0f, false, 0.3375 - 100.0 / 500.0 } }; // changed and moved both ways

    // The same gesture on a linear and on a skewed range: the rate is a share of the range, not of its values.
    struct Range { const char* name; double minimum, maximum, midPoint; };
    for (auto range : { Range { "linear", 0.0, 1.0, 0.5 }, Range { "skewed", 20.0, 20000.0, 1000.0 } })
    {
        SCOPED_TRACE (range.name);
        knob.setRange (range.minimum, range.maximum);
        // On the skewed range, the midpoint 1000 sits at half the knob's travel, so equal travel
        // no longer means equal changes in value.
        knob.setSkewFactorFromMidPoint (range.midPoint);
        knob.setValue (range.minimum);

        int starts = 0, ends = 0;
        knob.onDragStart = [&] { ++starts; };
        knob.onDragEnd = [&] { ++ends; };

        knob.mouseDown (uitest::mouseEvent (knob, start, uitest::leftButton, start));
        for (const auto& step : steps)
        {
            SCOPED_TRACE (testing::Message() << step.dx << ", " << step.dy << (step.shift ? " with shift" : ""));
            const juce::Point<float> p { start.x + step.dx, start.y - step.dy };
            knob.mouseDrag (uitest::mouseEvent (knob, p, step.shift ? uitest::shiftLeft : uitest::leftButton, start, 1, true));
            // The check compares the share of the range, not the raw value. The same expected
            // numbers therefore hold on both ranges.
            EXPECT_NEAR (knob.valueToProportionOfLength (knob.getValue()), step.proportion, 1e-6);
        }
        knob.mouseUp (uitest::mouseEvent (knob, start, {}, start));
        EXPECT_EQ (starts, 1);
        EXPECT_EQ (ends, 1);

        // A new drag is measured from its own press again.
        knob.setValue (range.minimum);
        // After the gesture, a new plain drag of 250 px from value 0 again gives exactly half the
        // range. This shows that the earlier rate changes left no offset behind.
        drag ({ { 250.0f, uitest::leftButton } });
        EXPECT_NEAR (knob.valueToProportionOfLength (knob.getValue()), 0.5, 1e-9);
    }
}

TEST_F (KnobFixture, DisabledKnobIgnoresDragsAndDoubleClicks)
{
    knob.setDoubleClickReturnValue (true, 0.75);
    knob.setEnabled (false);
    // While disabled, both the drag and the double-click leave the value at 0. Once enabled again,
    // a double-click returns to the set value 0.75.
    drag ({ { 250.0f, uitest::leftButton } });
    knob.mouseDoubleClick (uitest::mouseEvent (knob, start, uitest::leftButton, start, 2));
    EXPECT_EQ (knob.getValue(), 0.0);

    knob.setEnabled (true);
    knob.mouseDoubleClick (uitest::mouseEvent (knob, start, uitest::leftButton, start, 2));
    EXPECT_EQ (knob.getValue(), 0.75);
}

//==============================================================================
namespace
{
// An 8 by 8 image of one colour. Its colour at the button's centre or corner shows which image was
// drawn and whether it was stretched.
juce::Image solidImage (juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    image.clear (image.getBounds(), c);
    return image;
}
} // namespace

TEST (ToggleImageButton, TogglesOnClickAndTakesNoFocus)
{
    ToggleImageButton button ("bypassOn");
    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_FALSE (button.getWantsKeyboardFocus());
}

TEST (ToggleImageButton, DrawsTheImageOfItsStateOrTheOtherOne)
{
    ToggleImageButton button ("t");
    button.setBounds (0, 0, 48, 48);
    button.setVisible (true);

    // With no image set, the button draws nothing.
    EXPECT_EQ (uitest::render (button).getPixelAt (24, 24).getAlpha(), 0) << "no image: nothing drawn";

    button.setImage (solidImage (juce::Colours::red));
    for (bool on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);
        // After setImage alone, both toggle states show the same picture.
        EXPECT_EQ (uitest::render (button).getPixelAt (24, 24), juce::Colours::red) << on;
    }

    button.offImage = solidImage (juce::Colours::blue);
    button.setToggleState (false, juce::dontSendNotification);
    // The 8 px image is stretched over all 48 px, so the far corner still shows it, within a small
    // tolerance for resampling.
    EXPECT_TRUE (uitest::coloursClose (uitest::render (button).getPixelAt (47, 47), juce::Colours::blue, 3)) << "stretched to the corner";

    // Only an off image: shown in both states.
    button.onImage = {};
    // With the on image cleared, the off image is shown in the on state too.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (uitest::render (button).getPixelAt (24, 24), juce::Colours::blue);
}

TEST (ToggleImageButton, FootswitchShowsOnlyWhilePressedAt85Percent)
{
    ToggleImageButton button ("bypassOn");
    button.setBounds (0, 0, 48, 48);
    button.setVisible (true);
    button.setImage (solidImage (juce::Colours::white));
    button.setShowOnlyWhilePressed (true);

    // In footswitch mode nothing is drawn until the button is pressed.
    EXPECT_EQ (uitest::render (button).getPixelAt (24, 24).getAlpha(), 0);

    const juce::Point<float> inside { 24.0f, 24.0f };
    auto& component = static_cast<juce::Component&> (button); // Button's handlers are protected
    component.mouseDown (uitest::mouseEvent (button, inside, uitest::leftButton, inside));
    ASSERT_TRUE (button.isDown());
    // While held down, the image is drawn at 85% opacity, which is about 217 out of 255.
    EXPECT_NEAR (uitest::render (button).getPixelAt (24, 24).getAlpha(), juce::roundToInt (0.85f * 255.0f), 1);

    component.mouseUp (uitest::mouseEvent (button, inside, {}, inside));
    EXPECT_TRUE (button.getToggleState()) << "the click still toggles";
    // After the release the button has toggled on, but the image is hidden again.
    EXPECT_EQ (uitest::render (button).getPixelAt (24, 24).getAlpha(), 0);
}
