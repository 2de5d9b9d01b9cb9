/*
 * Tests IOVerticalSlider through a 60 by 266 fixture with a 16 px text height and a 0 to 1 range.
 * The fader's geometry puts the track from y 14 down to y 190 and the text box below it. Its hit
 * test ignores the text area. A plain click jumps to the value under the pointer, while a Shift
 * press starts a relative drag. The tests also follow the text through its states, driven by
 * tick(): the value is shown while dragging, held after release, faded out, and then the label
 * fades back in. Automation moves the thumb without leaving the label, and negative-zero text
 * loses its sign.
 */
#include "IOVerticalSlider.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct FaderFixture : ::testing::Test
{
    IOVerticalSlider fader { "IN" };

    FaderFixture()
    {
        fader.setBounds (0, 0, 60, 266);
        fader.setTextHeight (16);
        fader.setRange (0.0, 1.0);
        fader.setValue (0.0);
    }

    // Remembers the press point, because drags and the release report it as the mouse-down
    // position.
    void press (float y, juce::ModifierKeys mods = uitest::leftButton)
    {
        downAt = { 30.0f, y };
        fader.mouseDown (uitest::mouseEvent (fader, downAt, mods, downAt));
    }

    // Drags always keep the press point as their origin, so each drag position is measured as
    // total travel from the press.
    void dragTo (float y, juce::ModifierKeys mods = uitest::leftButton, float x = 30.0f)
    {
        fader.mouseDrag (uitest::mouseEvent (fader, { x, y }, mods, downAt, 1, true));
    }

    void release() { fader.mouseUp (uitest::mouseEvent (fader, downAt, {}, downAt)); }

    juce::Point<float> downAt;
};
} // namespace

TEST_F (FaderFixture, GeometryAtTheEditorsSize)
{
    const auto g = fader.getGeometry();
    // These numbers add up to the height: the top inset 14, the track 176, the margin 16 and the
    // 60 px text area make 266. The text box starts at 14 + 176 = 190.
    EXPECT_EQ (g.thumbRadius, 14);
    EXPECT_EQ (g.top, 14);
    EXPECT_EQ (g.margin, 16);
    EXPECT_EQ (g.sliderH, 176);
    EXPECT_EQ (g.textBox, juce::Rectangle<int> (0, 190, 60, 60));

    // The look-and-feel reports the fader's own thumb radius and track bounds. For any other
    // slider, it must give the same answers as LookAndFeel_V4.
    IOVerticalSlider::IoInteractionLnf lnf;
    EXPECT_EQ (lnf.getSliderThumbRadius (fader), 14);
    EXPECT_EQ (lnf.getSliderLayout (fader).sliderBounds, juce::Rectangle<int> (0, 14, 60, 176));

    juce::Slider other (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    other.setBounds (0, 0, 60, 266);
    juce::LookAndFeel_V4 reference;
    EXPECT_EQ (lnf.getSliderThumbRadius (other), reference.getSliderThumbRadius (other));
    EXPECT_EQ (lnf.getSliderLayout (other).sliderBounds, reference.getSliderLayout (other).sliderBounds);
}

TEST_F (FaderFixture, GeometryStaysSaneWhenTiny)
{
    for (int h : { 0, 10, 60, 70 })
    {
        SCOPED_TRACE (h);
        // Even at heights down to 0, no part goes negative, and the parts still add up to the
        // given height.
        const auto g = IOVerticalSlider::Geometry::compute (60, h, 16);
        EXPECT_GE (g.sliderH, 0);
        EXPECT_GE (g.top, 0);
        EXPECT_EQ (g.textArea + g.top + g.sliderH + g.margin, h);
    }
}

TEST_F (FaderFixture, HitBandExcludesTheTextArea)
{
    struct Case { int x, y; bool hit; };
    // The hit band covers x 0 to 59 and y 0 to 203. It ends at 204, which is the track bottom at
    // 190 plus the 14 px thumb radius. Points below that, in the text area, are not hits.
    for (auto c : { Case { 0, 0, true }, Case { 59, 203, true }, Case { 30, 204, false }, Case { 30, 250, false },
                    Case { 60, 100, false }, Case { -1, 100, false }, Case { 30, -1, false } })
    {
        SCOPED_TRACE (testing::Message() << c.x << "," << c.y);
        EXPECT_EQ (fader.hitTest (c.x, c.y), c.hit);
    }
}

TEST_F (FaderFixture, ClickJumpsToTheTrackThatIsDrawn)
{
    struct Case { float y; double value; };
    // The track maps y 14 to 1 and y 190 to 0, so y 102 gives (190 - 102) / 176 = 0.5. Clicks
    // above or below the track clamp to the ends.
    for (auto c : { Case { 14.0f, 1.0 }, Case { 102.0f, 0.5 }, Case { 190.0f, 0.0 }, Case { 2.0f, 1.0 }, Case { 200.0f, 0.0 } })
    {
        SCOPED_TRACE (c.y);
        fader.setValue (0.25);
        press (c.y);
        EXPECT_NEAR (fader.getValue(), c.value, 1e-9);
        release();
    }
}

TEST_F (FaderFixture, ShiftClickStartsAFineRelativeDragAndShiftChangesTheRateWithoutAJump)
{
    int starts = 0, ends = 0;
    fader.onDragStart = [&] { ++starts; };
    fader.onDragEnd = [&] { ++ends; };

    fader.setValue (0.3);
    // A Shift press keeps the value where it is instead of jumping to the pointer.
    press (50.0f, uitest::shiftLeft);
    EXPECT_NEAR (fader.getValue(), 0.3, 1e-9) << "no jump";

    dragTo (50.0f - 200.0f, uitest::shiftLeft);
    // With Shift held, 4000 px span the whole range, so 200 px up adds 0.05 and gives 0.35.
    EXPECT_NEAR (fader.getValue(), 0.3 + 200.0 / 4000.0, 1e-9);

    dragTo (50.0f - 200.0f); // Shift let go: no jump...
    EXPECT_NEAR (fader.getValue(), 0.3 + 200.0 / 4000.0, 1e-6);
    dragTo (50.0f - 300.0f); // ...and 500 px for the whole range from there
    // Without Shift, 500 px span the range. The extra 100 px adds 0.2, counted from the point
    // where Shift was released, which gives 0.55.
    EXPECT_NEAR (fader.getValue(), 0.35 + 100.0 / 500.0, 1e-6);
    dragTo (50.0f - 200.0f, uitest::shiftLeft); // Shift again: fine from where it was pressed
    // Pressing Shift again makes the drag fine from the current point, so 100 px down takes off
    // 0.025 and leaves 0.525.
    EXPECT_NEAR (fader.getValue(), 0.55 - 100.0 / 4000.0, 1e-6);

    // Sideways travel never counts, before or after the rate changes.
    dragTo (50.0f - 200.0f, uitest::shiftLeft, 330.0f);
    // A drag 300 px to the side with no vertical change leaves the value alone.
    EXPECT_NEAR (fader.getValue(), 0.525, 1e-6);
    dragTo (50.0f - 300.0f, uitest::leftButton, -170.0f); // diagonal, Shift let go
    EXPECT_NEAR (fader.getValue(), 0.525 + 100.0 / 500.0, 1e-6);
    dragTo (50.0f - 200.0f, uitest::shiftLeft, 30.0f);
    EXPECT_NEAR (fader.getValue(), 0.725 - 100.0 / 4000.0, 1e-6);
    release();
    // The rate changes inside one gesture do not split it, so there is exactly one drag start and
    // one drag end.
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (ends, 1);

    EXPECT_TRUE (fader.getSliderSnapsToMousePosition()) << "the next plain click jumps again";
}

TEST_F (FaderFixture, TextShowsTheValueThenCrossFadesBackToTheLabel)
{
    fader.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " dB"; };
    EXPECT_EQ (fader.getDisplayText(), "IN");

    // A click at y 102 sets the value to 0.5, and the value formatter shows it as "0.5 dB" while
    // the fader is in the dragging state.
    press (102.0f);
    EXPECT_EQ (fader.getDisplayState(), IOVerticalSlider::dragging);
    EXPECT_EQ (fader.getDisplayText(), "0.5 dB");

    release();
    ASSERT_EQ (fader.getDisplayState(), IOVerticalSlider::holding);
    const auto t0 = fader.getStateStartMs();

    struct Step { juce::uint32 at; int state; float alpha; bool value; };
    // Times are measured from the moment of release. The value holds for 1500 ms and then fades
    // out linearly over 250 ms (alpha 0.5 at 1625). The label then fades in over the next 250 ms,
    // reaching idle at 2000. Later ticks leave the fader idle.
    const Step steps[] = {
        { 1499, IOVerticalSlider::holding, 1.0f, true },
        { 1500, IOVerticalSlider::valueFadingOut, 1.0f, true },
        { 1625, IOVerticalSlider::valueFadingOut, 0.5f, true },
        { 1750, IOVerticalSlider::labelFadingIn, 0.0f, false },
        { 1875, IOVerticalSlider::labelFadingIn, 0.5f, false },
        { 2000, IOVerticalSlider::idle, 1.0f, false },
        { 9000, IOVerticalSlider::idle, 1.0f, false },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.at);
        fader.tick (t0 + s.at);
        EXPECT_EQ (fader.getDisplayState(), s.state);
        EXPECT_NEAR (fader.getTextAlpha(), s.alpha, 1e-5f);
        EXPECT_EQ (fader.isShowingValue(), s.value);
    }
    EXPECT_EQ (fader.getDisplayText(), "IN");
}

TEST_F (FaderFixture, PressDuringTheFadeReturnsToFullValue)
{
    press (102.0f);
    release();
    fader.tick (fader.getStateStartMs() + 1500);
    // The first tick enters the fade-out and restarts the state clock. This tick therefore lands
    // 200 ms into the fade, with the alpha still below 1.
    fader.tick (fader.getStateStartMs() + 200);
    ASSERT_LT (fader.getTextAlpha(), 1.0f);

    // A new press during the fade goes straight back to dragging, at full alpha and with the value
    // text shown.
    press (60.0f);
    EXPECT_EQ (fader.getDisplayState(), IOVerticalSlider::dragging);
    EXPECT_EQ (fader.getTextAlpha(), 1.0f);
    EXPECT_TRUE (fader.isShowingValue());
}

TEST_F (FaderFixture, AutomationMovesTheThumbButKeepsTheLabel)
{
    fader.setVisible (true);
    // Changing the value without a mouse gesture leaves the display idle, so the label "IN" stays.
    fader.setValue (1.0);
    EXPECT_EQ (fader.getDisplayState(), IOVerticalSlider::idle);
    EXPECT_EQ (fader.getDisplayText(), "IN");

    auto image = uitest::render (fader, juce::Colours::black);
    // At value 1 the thumb is drawn at the top of the track (y 14), and at value 0 it is drawn at
    // the bottom (y 190).
    EXPECT_EQ (image.getPixelAt (30, 14), juce::Colours::white) << "thumb at the top";
    EXPECT_NE (image.getPixelAt (30, 190), juce::Colours::white);

    fader.setValue (0.0);
    image = uitest::render (fader, juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (30, 190), juce::Colours::white) << "thumb at the bottom";
}

TEST_F (FaderFixture, NegativeZeroValueTextLosesItsSign)
{
    fader.setRange (-1.0, 1.0);
    fader.textFromValueFunction = [] (double) { return juce::String ("-0.0 dB"); };
    press (102.0f);
    // Even when the value formatter produces "-0.0 dB", the shown text drops the minus sign.
    EXPECT_EQ (fader.getDisplayText(), "0.0 dB");
}
