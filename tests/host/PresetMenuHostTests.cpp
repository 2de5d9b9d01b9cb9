// The preset menu of hosted instances, driven by real pointer clicks through the X server.
#include "HostTestSupport.h"
#include "HostedEditorSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Editor geometry: the preset-name button, and the menu's rows (28 pixels, 4 below its top edge).
const juce::Point<int> presetNameButtonCentre { 256, 32 };
constexpr int menuLeft = 56, menuTop = 55, menuWidth = 406, menuRowHeight = 28, menuMargin = 4;
// The preset-name dialog (480 x 192, centred in the 512 x 528 editor): its CONFIRM button, and its
// name field, which has the focus once the dialog shows.
const juce::Point<int> nameDialogConfirmCentre { 16 + 102 + 64, 168 + 148 + 16 };
const juce::Rectangle<int> nameField { 16 + 24, 168 + 96, 432, 32 };

juce::Point<int> menuRowCentre (int row)
{
    return { menuLeft + menuWidth / 2, menuTop + menuMargin + row * menuRowHeight + menuRowHeight / 2 };
}

using HostTest::differingPixels;
using HostTest::withHostedEditor;
using HostTest::waitUntil;

const juce::Rectangle<int> editorOnScreen { HostTest::EditorWindow::originX, HostTest::EditorWindow::originY, 512, 528 };
// Editor areas where the menu appears, and where only a dialog's dim over the window changes.
const juce::Rectangle<int> menuArea { menuLeft, menuTop + 8, menuWidth, 200 };
const juce::Rectangle<int> belowTheMenu { 0, 440, 512, 80 };

/** A left click at a point of the hosted editor, as the X server delivers a user's. */
void clickEditorAt (juce::Point<int> editorPoint)
{
    HostTest::XInput::click (editorOnScreen.getPosition() + editorPoint);
}

/** Clicks a point once the editor has settled, waits until an area of it has changed (a menu or
    a dialog has appeared), then until it holds still where it ends up, ready for the next click:
    all but the caret of a field that came with the focus, which blinks for as long as it has it. */
void clickAndWaitForChange (juce::Point<int> editorPoint, juce::Rectangle<int> area, const char* what,
                            juce::Rectangle<int> focusedField = {})
{
    const auto before = HostTest::settledCapture (editorOnScreen);
    clickEditorAt (editorPoint);
    ASSERT_TRUE (waitUntil ([&] { return differingPixels (before, HostTest::captureScreen (editorOnScreen), area, 4) > 200; }))
        << what << " did not appear";
    juce::Rectangle<int> caret;
    if (! focusedField.isEmpty())
    {
        caret = HostTest::findCaret (focusedField + editorOnScreen.getPosition());
        ASSERT_FALSE (caret.isEmpty());
    }
    HostTest::settledCapture (editorOnScreen, caret);
}
} // namespace

TEST (HostedPresetMenu, AUserPresetSavedInOneInstanceIsListedInAnotherInstancesMenu)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    const auto saved = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                           .getChildFile (".config/Havrel-QUARVEL/QUARVEL/Presets/User/My Preset.havrel");
    saved.deleteFile();

    auto first = HostTest::load();
    auto second = HostTest::load(); // already running before the save, at the default preset
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    const auto valuesOf = [] (juce::AudioPluginInstance& instance)
    {
        juce::StringArray values;
        for (auto* p : instance.getParameters())
            values.add (p->getName (64) + "=" + p->getCurrentValueAsText());
        return values.joinIntoString (", ");
    };

    // First instance: menu, "Glue Factory" (row 3); menu again, "Save Preset" (row 7 after the
    // factory group), CONFIRM the proposed name.
    withHostedEditor (*first, [&] (HostTest::EditorWindow&)
    {
        const auto atStart = valuesOf (*first);
        ASSERT_NO_FATAL_FAILURE (clickAndWaitForChange (presetNameButtonCentre, menuArea, "the preset menu"));
        clickEditorAt (menuRowCentre (3));
        EXPECT_TRUE (waitUntil ([&] { return valuesOf (*first) != atStart; })) << "Glue Factory did not load";
        ASSERT_NO_FATAL_FAILURE (clickAndWaitForChange (presetNameButtonCentre, menuArea, "the preset menu"));
        ASSERT_NO_FATAL_FAILURE (clickAndWaitForChange (menuRowCentre (7), belowTheMenu, "the name dialog", nameField));
        clickEditorAt (nameDialogConfirmCentre);
        EXPECT_TRUE (waitUntil ([&] { return saved.existsAsFile(); }));
    });
    ASSERT_TRUE (saved.existsAsFile());

    const auto glueValues = valuesOf (*first);
    ASSERT_NE (valuesOf (*second), glueValues);

    // Second instance: its menu now has a USER group after the factory one; choosing its row loads it.
    withHostedEditor (*second, [&] (HostTest::EditorWindow&)
    {
        ASSERT_NO_FATAL_FAILURE (clickAndWaitForChange (presetNameButtonCentre, menuArea, "the preset menu"));
        clickEditorAt (menuRowCentre (7)); // 0 FACTORY, 1..5 its presets, 6 USER, 7 "My Preset"
        EXPECT_TRUE (waitUntil ([&] { return valuesOf (*second) == glueValues; }));
    });
    EXPECT_EQ (valuesOf (*second), glueValues);

    juce::MemoryBlock state;
    second->getStateInformation (state);
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (wrapper, nullptr);
    juce::MemoryBlock ours;
    ours.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText().trim());
    auto xml = juce::AudioProcessor::getXmlFromBinary (ours.getData(), (int) ours.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("slotPresetA"), "User/My Preset");

    saved.deleteFile();
}
