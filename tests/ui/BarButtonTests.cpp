/*
 * Tests BarButton's colour choice, painting, hover animation, mouse and key handling, and text
 * shortening. A table checks getCurrentColours across fill, hover, accent, contrast and flat-state
 * settings. The other tests render the button to images and sample pixels, drive the hover
 * animation with explicit millisecond timestamps instead of real time, and call the mouse handlers
 * directly. The fixture provides a visible 128 × 32 button. The last test writes a comparison PNG
 * to the test output folder.
 */
#include "BarButton.h"
#include "EmbeddedFonts.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Expected colours from the style table. The colour and paint tests compare the button's chosen
// fill and text against these.
const juce::Colour darkFill { 0xff2d2d2d }, flatFill { 0xff4c4c4c }, flatResting { 0xff383838 },
                   accent { 0xffd368ac }, accentHover { 0xffdc91c2 }, lightText { 0xfff2f0e9 },
                   darkText { 0xff1c1c1c }, knobWhite { 0xffe6e7e8 };

struct BarButtonFixture : ::testing::Test
{
    BarButton button { "B", juce::Font (15.0f) };

    BarButtonFixture() { button.setBounds (0, 0, 128, 32); button.setVisible (true); }
};
} // namespace

TEST (BarButtonColours, FollowTheStyleTable)
{
    struct Case
    {
        const char* name;
        std::function<void (BarButton&)> configure;
        float hover;
        juce::Colour fill, text;
    };

    // Reusable configurations. Later cases build on them with extra flags to test which rule takes
    // priority.
    const auto filledDefault = [] (BarButton& b) { b.setFilled (true); };
    const auto filledBright = [] (BarButton& b) { b.setFilled (true); b.setColours (knobWhite, juce::Colours::red); };
    const auto shortcutAccent = [] (BarButton& b)
    {
        b.setFilled (true);
        b.setAccentHover (true);
        b.setAutoContrastText (true);
        b.setColours (accent, juce::Colours::white);
        b.getProperties().set ("role", "shortcut");
    };
    const auto plainAccent = [] (BarButton& b)
    {
        b.setFilled (true);
        b.setAccentHover (true);
        b.setAutoContrastText (true);
        b.setColours (accent, juce::Colours::red);
    };

    // For example, "half way" expects darkFill blended 50 % toward flatFill, and a hover of 3.0
    // must give the same result as 1.0 because hover is clamped.
    const Case cases[] = {
        { "filled default at rest", filledDefault, 0.0f, darkFill, juce::Colours::white },
        { "filled default hovered", filledDefault, 1.0f, flatFill, juce::Colours::white },
        { "filled default half way", filledDefault, 0.5f, darkFill.interpolatedWith (flatFill, 0.5f), juce::Colours::white },
        { "hover amount is clamped", filledDefault, 3.0f, flatFill, juce::Colours::white },
        { "bright custom fill hovers to white", filledBright, 1.0f, juce::Colours::white, juce::Colours::red },
        { "force light beats custom text", [&] (BarButton& b) { filledBright (b); b.forceLightText = true; },
          0.0f, knobWhite, juce::Colours::white },
        { "auto contrast on a bright fill", [&] (BarButton& b) { filledBright (b); b.setAutoContrastText (true); },
          0.0f, knobWhite, juce::Colours::black },
        { "auto contrast on a dark fill", [&] (BarButton& b) { filledDefault (b); b.setAutoContrastText (true); },
          0.0f, darkFill, juce::Colours::white },
        { "shortcut accent hovers lighter and keeps its text", shortcutAccent, 1.0f, accentHover, juce::Colours::white },
        { "accent without the role keeps its fill, auto contrast applies", plainAccent, 1.0f, accent,
          juce::Colours::white },
        { "flat at rest", [] (BarButton&) {}, 1.0f, flatFill, darkText },
        { "flat animated fill at rest", [] (BarButton& b) { b.animatedFlatFill = true; }, 0.0f, flatResting, darkText },
        { "flat animated fill hovered", [] (BarButton& b) { b.animatedFlatFill = true; }, 1.0f, flatFill, darkText },
        { "flat disabled ignores hover and light rules",
          [] (BarButton& b) { b.animatedFlatFill = true; b.forceLightText = true; b.setEnabled (false); },
          1.0f, flatResting, darkText },
        { "flat toggled", [] (BarButton& b) { b.setToggleState (true, juce::dontSendNotification); }, 0.0f, flatFill, lightText },
        { "flat active", [] (BarButton& b) { b.setActive (true); }, 0.0f, flatFill, lightText },
        { "flat forced light", [] (BarButton& b) { b.forceLightText = true; }, 0.0f, flatFill, lightText },
    };

    // A fresh button per case keeps settings from leaking between cases. hoverAmount is set
    // directly after configuring, bypassing the animation.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BarButton button ("B", juce::Font (15.0f));
        c.configure (button);
        button.hoverAmount = c.hover;
        const auto colours = button.getCurrentColours();
        // Fill allows a tolerance of 1 per channel because it may be interpolated; text colour
        // must match exactly.
        EXPECT_TRUE (uitest::coloursClose (colours.fill, c.fill, 1)) << colours.fill.toDisplayString (true).toStdString();
        EXPECT_EQ (colours.text, c.text) << colours.text.toDisplayString (true).toStdString();
    }
}

TEST_F (BarButtonFixture, PaintsTheFillAndRoundsOnlyFlaggedCorners)
{
    button.setFilled (true);
    button.setButtonText ({});
    button.setVisible (true);

    // Samples the centre (64, 16) for the fill, and the top-left pixel, which a rounded corner
    // must leave fully transparent.
    auto image = uitest::render (button);
    EXPECT_TRUE (uitest::coloursClose (image.getPixelAt (64, 16), darkFill));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner leaves the corner clear";

    // With the first corner flag false, the top-left pixel fills while the top-right, still
    // rounded, stays clear.
    button.setRoundedCorners (false, true, true, true);
    image = uitest::render (button);
    EXPECT_TRUE (uitest::coloursClose (image.getPixelAt (0, 0), darkFill));
    EXPECT_EQ (image.getPixelAt (127, 0).getAlpha(), 0);

    // A radius of zero and a negative radius both give square corners, so the bottom-right pixel
    // is filled even though every corner is flagged.
    for (auto radius : { 0.0f, -3.0f })
    {
        button.setRoundedCorners (true, true, true, true);
        button.setCornerRadius (radius);
        image = uitest::render (button);
        EXPECT_TRUE (uitest::coloursClose (image.getPixelAt (127, 31), darkFill)) << radius;
    }

    // A large radius has no effect once no corner is flagged.
    button.setCornerRadius (12.0f);
    button.setRoundedCorners (false, false, false, false);
    image = uitest::render (button);
    EXPECT_TRUE (uitest::coloursClose (image.getPixelAt (0, 31), darkFill));
}

TEST_F (BarButtonFixture, FlatHoverOutlineFollowsTheHoverAmount)
{
    button.setVisible (true);
    button.setButtonText ({});
    button.hoverAmount = 1.0f;
    const auto lit = uitest::render (button).getPixelAt (64, 0);
    // With hover at full, the top-edge pixel must be clearly brighter than the flat fill, which
    // shows an outline is drawn there.
    EXPECT_GT (lit.getBrightness(), flatFill.getBrightness() + 0.2f) << "white outline on the top edge";

    button.setHoverOutlineEnabled (false);
    // Disabling the outline leaves the top edge at the flat fill colour, within a tolerance of 3.
    EXPECT_TRUE (uitest::coloursClose (uitest::render (button).getPixelAt (64, 0), flatFill, 3));

    button.setHoverOutlineEnabled (true);
    button.animatedFlatFill = true; // the fill itself shows hover, so no outline
    EXPECT_TRUE (uitest::coloursClose (uitest::render (button).getPixelAt (64, 0), flatFill, 3));
}

TEST_F (BarButtonFixture, TextAreaNeverGoesNegative)
{
    button.textInset = 16;
    // An inset of 16 on each side of the 128-wide button leaves x = 16, width 128 − 32 = 96.
    EXPECT_EQ (button.getTextArea(), juce::Rectangle<int> (16, 0, 96, 32));
    button.setSize (4, 32);
    // At width 4 the same inset would give 4 − 32 = −28, so the width is clamped to 0.
    EXPECT_EQ (button.getTextArea().getWidth(), 0);
}

TEST_F (BarButtonFixture, HoverBlendReachesTargetAfter150MsAndStops)
{
    const juce::uint32 t0 = 5000;
    button.animateHoverTo (1.0f, t0);
    EXPECT_TRUE (button.hoverAnimating);
    EXPECT_TRUE (button.isHoverTimerRunning());

    // Halfway through the 150 ms blend, at 75 ms, hover is exactly 0.5, so the blend is linear in
    // time.
    button.advanceHover (t0 + 75);
    EXPECT_NEAR (button.hoverAmount, 0.5f, 1e-6f);
    EXPECT_TRUE (button.isHoverTimerRunning());

    button.advanceHover (t0 + 149);
    EXPECT_LT (button.hoverAmount, 1.0f);

    // At exactly 150 ms hover lands on the target, and both the animating flag and the timer stop.
    button.advanceHover (t0 + 150);
    EXPECT_EQ (button.hoverAmount, 1.0f);
    EXPECT_FALSE (button.hoverAnimating);
    EXPECT_FALSE (button.isHoverTimerRunning());

    // Reversing mid-way starts from where it is.
    button.animateHoverTo (0.0f, t0 + 200);
    // Reversing from 1 at t0 + 200 reaches 0.5 after 75 ms, the same rate as the first blend,
    // starting from the current value.
    button.advanceHover (t0 + 275);
    EXPECT_NEAR (button.hoverAmount, 0.5f, 1e-6f);

    // A target of 7 is stored as 1, the top of the hover range.
    button.animateHoverTo (7.0f, t0 + 300);
    EXPECT_EQ (button.hoverTarget, 1.0f) << "target is clamped";

    // Resets hover to zero immediately and stops the timer.
    button.resetHover();
    EXPECT_EQ (button.hoverAmount, 0.0f);
    EXPECT_FALSE (button.isHoverTimerRunning());
}

TEST_F (BarButtonFixture, RightClickReportsWithoutClickingOrToggling)
{
    int rightClicks = 0, clicks = 0;
    button.setClickingTogglesState (true);
    button.onRightClick = [&] (const juce::MouseEvent&) { ++rightClicks; };
    button.onClick = [&] { ++clicks; };

    const juce::Point<float> inside { 10.0f, 10.0f };
    // The right-click callback fires on the press itself. The button does not go down, and the
    // pending flag marks that the next release belongs to this right click.
    button.mouseDown (uitest::mouseEvent (button, inside, uitest::rightButton, inside));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_TRUE (button.rightClickPending);
    EXPECT_EQ (button.hoverTarget, 1.0f) << "a right click lights the hover";
    EXPECT_FALSE (button.isDown());

    // That release only clears the flag: no onClick call and no toggle, even though clicking
    // toggles state.
    button.mouseUp (uitest::mouseEvent (button, inside, {}, inside));
    EXPECT_FALSE (button.rightClickPending);
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (rightClicks, 1);

    // A left click after it behaves normally.
    button.mouseDown (uitest::mouseEvent (button, inside, uitest::leftButton, inside));
    button.mouseUp (uitest::mouseEvent (button, inside, {}, inside));
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.getToggleState());
}

TEST_F (BarButtonFixture, MenuHoverLockKeepsTheHoverLit)
{
    const juce::Point<float> inside { 10.0f, 10.0f };
    // While the menuHoverLock property is set, the button stays lit even when the mouse leaves it.
    button.getProperties().set ("menuHoverLock", true);

    button.mouseExit (uitest::mouseEvent (button, inside));
    EXPECT_FALSE (button.hoverAnimating) << "leaving starts no fade while locked";

    // Even an explicit request to fade out is held at a target of 1 while locked.
    button.animateHoverTo (0.0f, 100);
    EXPECT_EQ (button.hoverTarget, 1.0f);

    // Clearing the property restores normal behaviour: leaving now sets the target to 0.
    button.getProperties().set ("menuHoverLock", false);
    button.mouseExit (uitest::mouseEvent (button, inside));
    EXPECT_EQ (button.hoverTarget, 0.0f);
}

TEST_F (BarButtonFixture, NeverConsumesKeys)
{
    // Return, space, a letter and escape must all go unconsumed, so they reach the components that
    // hold the key shortcuts.
    for (auto key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::spaceKey),
                      juce::KeyPress ('a'), juce::KeyPress (juce::KeyPress::escapeKey) })
        EXPECT_FALSE (button.keyPressed (key));
}

TEST (BarButtonText, ALongTextIsShortenedBeforeTheKeptSuffix)
{
    // Shaped like the preset-name button: its font, size, padding and edited mark.
    const auto font = EmbeddedFonts::montserratMedium (17.0f);
    const juce::String mark (" *");
    // For example, "Kick" edited becomes " Kick * " and unedited " Kick ".
    const auto padded = [&] (const juce::String& name, bool edited) { return " " + name + (edited ? mark : "") + " "; };

    auto makeButton = [&] (const juce::String& text, const juce::String& kept)
    {
        auto b = std::make_unique<BarButton> (text, font);
        b->setBounds (0, 0, 176, 34);
        b->forceLightText = true;
        b->keptSuffix = kept;
        return b;
    };

    // The width available for text, taken from an empty button with the same bounds and font. fits
    // allows one pixel of slack for rounding.
    const auto areaWidth = (float) makeButton ({}, mark)->getTextArea().getWidth();
    const auto fits = [&] (const juce::String& text) { return font.getStringWidthFloat (text) <= areaWidth + 1.0f; };

    const juce::String sixtyFour ("Late Night Vocal Bus Wide With Air On Top And Glue For The Choir");
    ASSERT_EQ (sixtyFour.length(), 64);

    // The longest start of it that fits with the mark, and one character more.
    int fitting = 0;
    // Grows the prefix one character at a time until the padded, edited text would overflow.
    // exactFit is that prefix with trailing spaces removed, and justOver is one character longer.
    while (fits (padded (sixtyFour.substring (0, fitting + 1), true)))
        ++fitting;
    const auto exactFit = sixtyFour.substring (0, fitting).trimEnd();
    const auto justOver = sixtyFour.substring (0, fitting + 1);
    ASSERT_FALSE (fits (padded (justOver, true)));

    struct Case { juce::String name; bool edited; };
    const Case cases[] = { { "Kick", false }, { "Kick", true }, { exactFit, false }, { exactFit, true },
                           { justOver, false }, { justOver, true }, { "Late Night Vocal Bus Wide", false },
                           { "Late Night Vocal Bus Wide", true }, { sixtyFour, false }, { sixtyFour, true } };

    // The advance width of "*", added to the last glyph's x to find where the mark ends.
    const auto starAdvance = font.getStringWidthFloat ("*");
    // A comparison sheet: for each case, the button without the kept suffix on the left and with
    // it on the right, 8 px apart, in 38 px rows.
    juce::Image sheet (juce::Image::ARGB, 2 * 176 + 8, (int) std::size (cases) * 38, true);
    juce::Graphics sheetGraphics (sheet);
    int row = 0;

    for (const auto& c : cases)
    {
        const auto text = padded (c.name, c.edited);
        SCOPED_TRACE (testing::Message() << "'" << text << "'");

        // Both buttons get the same padded text. Only the kept suffix differs, so any difference
        // between them comes from it.
        auto button = makeButton (text, mark);
        auto plain = makeButton (text, {});
        const auto drawn = uitest::renderDrawnText (*button, font, text, juce::Colours::black);
        const auto before = uitest::renderDrawnText (*plain, font, text, juce::Colours::black);
        sheetGraphics.drawImageAt (before.image, 0, row * 38);
        sheetGraphics.drawImageAt (drawn.image, 176 + 8, row * 38);
        ++row;

        const auto area = button->getTextArea().toFloat();
        ASSERT_FALSE (drawn.x.empty());
        EXPECT_GE (drawn.x.front(), area.getX());
        // Every drawn glyph must lie inside the text area. When the last glyph is the star, its
        // full advance must still end by the right edge, with one pixel of slack.
        EXPECT_LE (drawn.x.back() + (drawn.text.endsWith ("*") ? starAdvance : 0.0f), area.getRight() + 1.0f);

        // When the text fits, or there is no edited mark to keep, the kept suffix must change
        // nothing.
        if (fits (text) || ! c.edited)
        {
            // Drawn exactly as without a kept suffix: whole when it fits, else with JUCE's ellipsis.
            EXPECT_EQ (drawn.text, before.text);
            EXPECT_EQ (drawn.x, before.x);
            if (fits (text))
                EXPECT_EQ (drawn.text, text.removeCharacters (" "));
            else
                EXPECT_TRUE (drawn.text.endsWith ("...")) << drawn.text;
            continue;
        }

        // Too long and edited: the name takes the ellipsis, the mark stays whole and visible.
        EXPECT_TRUE (drawn.text.endsWith ("...*")) << drawn.text;
        // Every long case begins with "Late Night", so the shortened name still starts with its
        // first words.
        EXPECT_TRUE (drawn.text.startsWith ("LateNight")) << drawn.text;

        // Scans the columns under the star's advance, top to bottom, for a pixel bright enough to
        // show the mark was actually painted.
        const auto starLeft = juce::roundToInt (drawn.x.back());
        float brightest = 0.0f;
        for (int x = starLeft; x < starLeft + juce::roundToInt (starAdvance); ++x)
            for (int y = 0; y < drawn.image.getHeight(); ++y)
                brightest = juce::jmax (brightest, drawn.image.getPixelAt (x, y).getBrightness());
        EXPECT_GT (brightest, 0.7f) << "the mark's pixels are lit";
    }

    // The old file is deleted first because juce::FileOutputStream writes after the end of an
    // existing file.
    auto file = uitest::outputDir().getChildFile ("bar-button-kept-suffix.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
}
