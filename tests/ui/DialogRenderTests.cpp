// Renders each dialog over a plain stand-in window into the build folder's test-output/dialogs
// (the editor tests render them over the real window), so anyone can look at them, and checks
// them against the window without the dialog.
#include "DialogPictures.h"
#include "DialogTestSupport.h"
#include "HavrelDialogs.h"
#include "PresetCalloutContent.h"
#include "TransparentCalloutLookAndFeel.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using namespace HavrelDialog;

namespace
{
// Captures the window and its children at scale 1, clipped to its bounds, so image pixels line up
// with layout rectangles in component coordinates.
juce::Image snapshot (juce::Component& window)
{
    return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
}

// Writes the snapshot as a PNG into the dialogs output folder and returns the in-memory image, not
// the file read back.
juce::Image save (juce::Component& window, const juce::String& name)
{
    const auto image = snapshot (window);
    const auto file = dialogtest::outputDir().getChildFile (name);
    // JUCE's FileOutputStream writes after any existing content, so the old picture is deleted
    // first to get a fresh file instead of appended bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    // Flushed before reading back so the decode check sees the whole PNG; a file that fails to
    // decode is reported with its name.
    out.flush();
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file).isValid()) << name;
    return image;
}
} // namespace

TEST (DialogRender, ConfirmAndPresetName)
{
    // Matches the size TestDialogOwner sets itself to; each expected layout below is computed for
    // this rectangle.
    const juce::Rectangle<int> windowBounds (512, 528);
    struct Case
    {
        const char* file;
        std::function<void (juce::Component*)> show;
        dialogpicture::DialogLayout layout;
    };
    for (const auto& c : {
             // The notice case passes an empty cancel text and asks for the one-button layout;
             // every callback is null because no result is read here.
             Case { "standin-confirm.png",
                    [] (auto* w) { showConfirm (w, "Delete Preset", "Delete \"Night Drive\"? This cannot be undone.", "DELETE", "CANCEL", nullptr); },
                    dialogpicture::confirmLayout (windowBounds, true) },
             Case { "standin-notice.png",
                    [] (auto* w) { showConfirm (w, "Save Failed", "The preset could not be written.", "OK", "", nullptr); },
                    dialogpicture::confirmLayout (windowBounds, false) },
             Case { "standin-preset-name.png",
                    [] (auto* w) { showPresetName (w, "Save Preset", "Enter a name for the new preset.", "Night Drive", nullptr); },
                    dialogpicture::presetNameLayout (windowBounds) } })
    {
        SCOPED_TRACE (c.file);
        dialogtest::TestDialogOwner window;
        ASSERT_EQ (window.getLocalBounds(), windowBounds);
        // Taken before the dialog exists, so the picture check can compare the dialog against the
        // bare window.
        const auto alone = snapshot (window);
        c.show (&window);
        ASSERT_EQ (window.dialogCount, 1);
        dialogpicture::expectDialogPicture (save (window, c.file), alone, c.layout);
    }
}

TEST (DialogRender, CalloutList)
{
    using Item = PresetListItem;
    // The first flag is set only for Glue and the second only for rows under Factory; with the
    // separator and two action rows the list has twelve rows.
    std::vector<Item> rows { { Item::header, "Factory", "Factory", false, true } };
    for (auto name : { "Default", "Glue", "Whisper", "Punch", "Warm Bus" })
        rows.push_back ({ Item::preset, juce::String ("Factory/") + name, name, juce::String (name) == "Glue", true });
    rows.push_back ({ Item::header, "User", "User", false, false });
    for (auto name : { "Night Drive", "Vocal Lift" })
        rows.push_back ({ Item::preset, juce::String ("User/") + name, name, false, false });
    rows.push_back ({ Item::separator, {}, {}, false, false });
    rows.push_back ({ Item::saveAction, {}, {}, false, false });
    rows.push_back ({ Item::deleteAction, {}, {}, false, false });

    dialogtest::TestDialogOwner window;
    // lnf is declared after window and so is destroyed before it; the look-and-feel is cleared at
    // the end so the window never refers to it afterwards.
    auto lnf = getSharedCalloutLookAndFeel();
    window.setLookAndFeel (lnf.get());
    const auto alone = snapshot (window);
    PresetCalloutContent content (rows, nullptr, nullptr, nullptr, false, nullptr);
    content.setSize (406, content.getHeight());
    {
        // A zero arrow size, then a forced top-left position, pins the box at (53, 44) wherever
        // updatePosition put it; the content is told the same point.
        juce::CallOutBox box (content, { 150, 8, 212, 30 }, &window);
        box.setArrowSize (0.0f);
        box.updatePosition ({ 150, 8, 212, 30 }, window.getLocalBounds());
        box.setTopLeftPosition (53, 44);
        content.setAnchorPosition ({ 53, 44 });
        auto& list = content.getList();
        // Rows are 28 tall, so y = 3 * 28 + 10 = 94 falls in row 3: header, Default, Glue,
        // Whisper.
        list.mouseMove (uitest::mouseEvent (list, { 60.0f, 3 * 28 + 10.0f })); // hover "Whisper"
        ASSERT_EQ (list.getHoveredRow(), 3);
        const auto image = save (window, "standin-callout-list.png");
        // The expected area is the box position, the 406 width, and twelve 28-pixel rows plus 8.
        dialogpicture::expectCalloutPicture (image, alone, { 53, 44, 406, 28 * 12 + 8 }, content, false);
    }
    window.setLookAndFeel (nullptr);
}
