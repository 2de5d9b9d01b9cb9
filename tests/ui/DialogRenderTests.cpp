// Renders each dialog over a plain stand-in window into the build folder's test-output/dialogs
// (the editor tests render them over the real window), so anyone can look at them.
#include "DialogTestSupport.h"
#include "HavrelDialogs.h"
#include "PresetCalloutContent.h"
#include "TransparentCalloutLookAndFeel.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using namespace HavrelDialog;

namespace
{
void save (juce::Component& window, const juce::String& name)
{
    const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    const auto file = dialogtest::outputDir().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    out.flush();
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file).isValid()) << name;
}
} // namespace

TEST (DialogRender, ConfirmAndPresetName)
{
    {
        dialogtest::TestDialogOwner window;
        showConfirm (&window, "Delete Preset", "Delete \"Night Drive\"? This cannot be undone.", "DELETE", "CANCEL", nullptr);
        save (window, "standin-confirm.png");
    }
    {
        dialogtest::TestDialogOwner window;
        showConfirm (&window, "Save Failed", "The preset could not be written.", "OK", "", nullptr);
        save (window, "standin-notice.png");
    }
    {
        dialogtest::TestDialogOwner window;
        showPresetName (&window, "Save Preset", "Enter a name for the new preset.", "Night Drive", nullptr);
        save (window, "standin-preset-name.png");
    }
}

TEST (DialogRender, CalloutList)
{
    using Item = PresetListItem;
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
    auto lnf = getSharedCalloutLookAndFeel();
    window.setLookAndFeel (lnf.get());
    PresetCalloutContent content (rows, nullptr, nullptr, nullptr, false, nullptr);
    content.setSize (406, content.getHeight());
    {
        juce::CallOutBox box (content, { 150, 8, 212, 30 }, &window);
        box.setArrowSize (0.0f);
        box.updatePosition ({ 150, 8, 212, 30 }, window.getLocalBounds());
        box.setTopLeftPosition (53, 44);
        content.setAnchorPosition ({ 53, 44 });
        auto& list = content.getList();
        list.mouseMove (uitest::mouseEvent (list, { 60.0f, 3 * 28 + 10.0f })); // hover "Whisper"
        save (window, "standin-callout-list.png");
    }
    window.setLookAndFeel (nullptr);
}
