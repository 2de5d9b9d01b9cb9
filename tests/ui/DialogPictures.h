#pragma once

// Checks for pictures of dialogs over a window: which pixels are dimmed, where a panel lies and
// where text is drawn. Pictures are compared with the same window rendered without the dialog.
#include "DialogParts.h"
#include "EmbeddedFonts.h"
#include "PanelStyle.h"
#include "PresetCalloutContent.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace dialogpicture
{
using Rects = std::vector<juce::Rectangle<int>>;

inline juce::String describe (juce::Point<int> p, juce::Colour shown, juce::Colour expected)
{
    return "(" + juce::String (p.x) + ", " + juce::String (p.y) + ") shows " + shown.toDisplayString (true)
         + ", expected " + expected.toDisplayString (true);
}

/** Every pixel of the area, less the rectangles left out, within the tolerance of the expected
    picture; on failure tells how many differ and the first of them. */
inline ::testing::AssertionResult matches (const juce::Image& shown, const juce::Image& expected,
                                           juce::Rectangle<int> area, const Rects& leftOut = {}, int tolerance = 2)
{
    area = area.getIntersection (shown.getBounds()).getIntersection (expected.getBounds());
    const juce::Image::BitmapData s (shown, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);
    int compared = 0, differing = 0;
    juce::String first;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (std::any_of (leftOut.begin(), leftOut.end(), [x, y] (auto r) { return r.contains (x, y); }))
                continue;
            ++compared;
            const auto a = s.getPixelColour (x, y), b = e.getPixelColour (x, y);
            if (! uitest::coloursClose (a, b, tolerance) && differing++ == 0)
                first = describe ({ x, y }, a, b);
        }
    if (compared == 0)
        return ::testing::AssertionFailure() << "no pixel to compare in " << area.toString();
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " of " << compared << " pixels of " << area.toString()
                                         << " differ; first " << first;
}

/** Pixels bright enough to be the light text and strokes drawn on the dark panels. */
inline int brightPixels (const juce::Image& image, juce::Rectangle<int> area, float minBrightness = 0.6f)
{
    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += data.getPixelColour (x, y).getBrightness() >= minBrightness ? 1 : 0;
    return n;
}

/** An opaque picture under black of the given alpha, worked out per channel. */
inline juce::Image dimmed (const juce::Image& picture, juce::uint8 alpha)
{
    juce::Image out (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), false);
    const juce::Image::BitmapData in (picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData outData (out, juce::Image::BitmapData::writeOnly);
    const auto keep = (float) (255 - alpha) / 255.0f;
    const auto scale = [keep] (juce::uint8 c) { return (juce::uint8) juce::roundToInt ((float) c * keep); };
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto c = in.getPixelColour (x, y);
            outData.setPixelColour (x, y, juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha()));
        }
    return out;
}

/** The picture with a panel of the style painted over the bounds, as a panel component there paints. */
inline juce::Image withPanel (const juce::Image& under, juce::Rectangle<int> bounds, PanelStyle style)
{
    auto out = under.convertedToFormat (juce::Image::ARGB).createCopy();
    style.cornerRadius = 12.0f; // every panel of the dialogs rounds its corners by 12
    juce::Graphics g (out);
    g.setOrigin (bounds.getPosition());
    drawStyledPanel (g, bounds.withZeroOrigin().toFloat(), style);
    return out;
}

/** Enough light pixels for a short word in a 16-pixel font. */
constexpr int minTextPixels = 30;

/** Where a dialog draws its parts, in its own coordinates; empty rectangles for parts it lacks. */
struct DialogLayout
{
    juce::Rectangle<int> bounds; // in the window
    juce::Rectangle<int> header, message, field, confirm, cancel;
};

inline DialogLayout confirmLayout (juce::Rectangle<int> window, bool withCancel)
{
    return { { (window.getWidth() - 480) / 2, (window.getHeight() - 180) / 2, 480, 180 },
             { 12, 6, 456, 28 }, { 14, 46, 452, 68 }, {},
             withCancel ? juce::Rectangle<int> (102, 136, 128, 32) : juce::Rectangle<int> (176, 136, 128, 32),
             withCancel ? juce::Rectangle<int> (250, 136, 128, 32) : juce::Rectangle<int>() };
}

inline DialogLayout presetNameLayout (juce::Rectangle<int> window)
{
    return { { (window.getWidth() - 480) / 2, (window.getHeight() - 192) / 2, 480, 192 },
             { 12, 6, 456, 36 }, { 12, 74, 456, 16 }, { 24, 96, 432, 32 },
             { 102, 148, 128, 32 }, { 250, 148, 128, 32 } };
}

/** A dialog as it must look over a window: the window dimmed by half everywhere outside the panel,
    the dark panel wherever no part is drawn, the brand and the title in the header, text in the
    message, the field and each button, and the field and buttons filled dark. `windowAlone` is
    the same window rendered without the dialog. */
inline void expectDialogPicture (const juce::Image& shown, const juce::Image& windowAlone, const DialogLayout& d)
{
    const auto dim = dimmed (windowAlone, 0x80);
    EXPECT_TRUE (matches (shown, dim, shown.getBounds(), { d.bounds })) << "dimmed by half outside the panel";

    Rects parts;
    for (auto r : { d.header, d.message, d.field, d.confirm, d.cancel })
        if (! r.isEmpty())
            parts.push_back (r + d.bounds.getPosition());
    EXPECT_TRUE (matches (shown, withPanel (dim, d.bounds, defaultPanelStyle()), d.bounds, parts, 3))
        << "the dark panel, and nothing drawn outside the parts";

    const auto brandWidth = HavrelDialog::getTextWidth (HavrelDialog::brandText, EmbeddedFonts::montserratBold (16.0f));
    const auto header = d.header + d.bounds.getPosition();
    EXPECT_GT (brightPixels (shown, header.withWidth (brandWidth)), minTextPixels) << "brand";
    EXPECT_GT (brightPixels (shown, header.withTrimmedLeft (brandWidth)), minTextPixels) << "title";
    EXPECT_GT (brightPixels (shown, d.message + d.bounds.getPosition()), minTextPixels) << "message";

    for (auto r : { d.field, d.confirm, d.cancel })
    {
        if (r.isEmpty())
            continue;
        r += d.bounds.getPosition();
        SCOPED_TRACE (r.toString());
        EXPECT_GT (brightPixels (shown, r), minTextPixels) << "text";
        // Left of the centred text, clear of the rounded corners.
        const auto inside = juce::Point<int> (r.getX() + 6, r.getCentreY());
        EXPECT_TRUE (uitest::coloursClose (shown.getPixelAt (inside.x, inside.y), juce::Colour (0xff2d2d2d), 2))
            << describe (inside, shown.getPixelAt (inside.x, inside.y), juce::Colour (0xff2d2d2d));
    }
}

/** The preset list with its panel at `panel` (window coordinates): the window untouched around it
    (except the `alsoChanged` areas), the tinted panel wherever no row draws, text on the headers,
    presets and actions, none on the separator or a disabled delete row, the current preset's row
    dark and the hovered row lit. `windowAlone` is the window rendered without the list. */
inline void expectCalloutPicture (const juce::Image& shown, const juce::Image& windowAlone, juce::Rectangle<int> panel,
                                  HavrelDialog::PresetCalloutContent& content, bool deleteEnabled,
                                  const Rects& alsoChanged = {})
{
    using Item = HavrelDialog::PresetListItem;
    constexpr int margin = 4, rowHeight = 28, textBandWidth = 260; // every label ends well before 260

    auto untouched = alsoChanged;
    untouched.push_back (panel);
    EXPECT_TRUE (matches (shown, windowAlone, shown.getBounds(), untouched)) << "nothing drawn or dimmed around the list";

    const auto expectedPanel = withPanel (windowAlone, panel, tintedPanelStyle (juce::Colour (0xff4c4c4c)));
    const auto& rows = content.getVisibleRows();
    const auto& list = content.getList();
    const auto viewY = list.getViewport()->getViewPositionY();
    const auto hover = juce::Colour (0xff8e8e8e).withAlpha ((juce::uint8) 0xd9);

    Rects drawn;
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto row = juce::Rectangle<int> (panel.getX() + margin, panel.getY() + margin + i * rowHeight - viewY,
                                               panel.getWidth() - 2 * margin, rowHeight);
        if (row.getY() < panel.getY() + margin || row.getBottom() > panel.getBottom() - margin)
            continue; // scrolled out of view
        SCOPED_TRACE ("row " + juce::String (i) + " " + rows[(size_t) i].label);
        const auto& item = rows[(size_t) i];
        const auto textBand = row.withWidth (textBandWidth), rest = row.withTrimmedLeft (textBandWidth);
        const auto restMiddle = rest.reduced (12, 0).withHeight (1).withCentre ({ rest.getCentreX(), row.getCentreY() });

        // A lit row: the given colour over the panel along the middle of the part right of the text.
        const auto expectRowLit = [&] (juce::Colour colour)
        {
            auto lit = expectedPanel.createCopy();
            for (int x = restMiddle.getX(); x < restMiddle.getRight(); ++x)
                lit.setPixelAt (x, restMiddle.getY(), lit.getPixelAt (x, restMiddle.getY()).overlaidWith (colour));
            EXPECT_TRUE (matches (shown, lit, restMiddle, {}, 3)) << "lit " << colour.toDisplayString (true);
            drawn.push_back (row);
        };

        switch (item.kind)
        {
            case Item::header:
                EXPECT_GT (brightPixels (shown, textBand), minTextPixels) << "group name";
                EXPECT_GT (brightPixels (shown, rest.withTrimmedLeft (rest.getWidth() - 40), 0.5f), 5) << "folder icon";
                drawn.push_back (row);
                break;
            case Item::separator:
                EXPECT_EQ (brightPixels (shown, row), 0);
                // A one-pixel black line across the middle, split over two pixel rows.
                EXPECT_LT (shown.getPixelAt (row.getCentreX(), row.getY() + 13).getBrightness(),
                           expectedPanel.getPixelAt (row.getCentreX(), row.getY() + 13).getBrightness() - 0.1f);
                drawn.push_back (row.withY (row.getY() + 12).withHeight (4));
                break;
            case Item::deleteAction:
                if (! deleteEnabled)
                {
                    EXPECT_EQ (brightPixels (shown, row), 0) << "disabled: dark text";
                    drawn.push_back (textBand);
                    break;
                }
                [[fallthrough]];
            default: // presets, Save, an enabled Delete
                EXPECT_GT (brightPixels (shown, textBand), minTextPixels) << "label";
                if (item.kind == Item::preset && item.isCurrent)
                    expectRowLit (juce::Colour (0xff1c1c1c));
                else if (i == list.getHoveredRow())
                    expectRowLit (hover);
                else
                    drawn.push_back (textBand);
                break;
        }
    }
    EXPECT_TRUE (matches (shown, expectedPanel, panel, drawn, 3)) << "the tinted panel wherever no row draws";
}
} // namespace dialogpicture
