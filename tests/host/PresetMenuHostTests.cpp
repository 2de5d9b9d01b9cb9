// The preset menu of hosted instances, driven by real pointer clicks through the X server.
#include "HostTestSupport.h"
#include "HostedEditorSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <functional>

namespace
{
// Editor geometry: the preset-name button, and the menu's rows (28 pixels, 4 below its top edge).
const juce::Point<int> presetNameButtonCentre { 256, 32 };
constexpr int menuLeft = 56, menuTop = 55, menuWidth = 406, menuRowHeight = 28, menuMargin = 4;
// The preset-name dialog (480 x 192, centred in the 512 x 528 editor) and its CONFIRM button.
const juce::Point<int> nameDialogConfirmCentre { 16 + 102 + 64, 168 + 148 + 16 };

juce::Point<int> menuRowCentre (int row)
{
    return { menuLeft + menuWidth / 2, menuTop + menuMargin + row * menuRowHeight + menuRowHeight / 2 };
}

using HostTest::pump;

bool waitFor (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (20);
    }
    return true;
}

/** A left click at a point of the hosted editor, as the X server delivers a user's. */
void clickEditorAt (juce::Point<int> editorPoint)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const int x = HostTest::EditorWindow::originX + editorPoint.x;
    const int y = HostTest::EditorWindow::originY + editorPoint.y;
    XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
    XFlush (display);
    pump (60);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XFlush (display);
    pump (30);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XFlush (display);
    XCloseDisplay (display);
    pump (300); // the menu fades in over 150 ms; dialogs and loads follow on the message loop
}

/** Opens the instance's editor in a host window, runs the steps, and closes it again. */
void withHostedEditor (juce::AudioPluginInstance& instance, const std::function<void()>& steps)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        HostTest::EditorWindow window (*editor);
        ASSERT_TRUE (window.waitForEmbeddedWindow());
        steps();
    }
    instance.editorBeingDeleted (editor.get());
    editor.reset();
    pump (50);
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

    // First instance: menu, "Glue Factory" (row 3); menu again, "Save Preset" (row 7 after the
    // factory group), CONFIRM the proposed name.
    withHostedEditor (*first, [&]
    {
        clickEditorAt (presetNameButtonCentre);
        clickEditorAt (menuRowCentre (3));
        clickEditorAt (presetNameButtonCentre);
        clickEditorAt (menuRowCentre (7));
        clickEditorAt (nameDialogConfirmCentre);
        EXPECT_TRUE (waitFor ([&] { return saved.existsAsFile(); }));
    });
    ASSERT_TRUE (saved.existsAsFile());

    const auto valuesOf = [] (juce::AudioPluginInstance& instance)
    {
        juce::StringArray values;
        for (auto* p : instance.getParameters())
            values.add (p->getName (64) + "=" + p->getCurrentValueAsText());
        return values.joinIntoString (", ");
    };
    const auto glueValues = valuesOf (*first);
    ASSERT_NE (valuesOf (*second), glueValues);

    // Second instance: its menu now has a USER group after the factory one; choosing its row loads it.
    withHostedEditor (*second, [&]
    {
        clickEditorAt (presetNameButtonCentre);
        clickEditorAt (menuRowCentre (7)); // 0 FACTORY, 1..5 its presets, 6 USER, 7 "My Preset"
        EXPECT_TRUE (waitFor ([&] { return valuesOf (*second) == glueValues; }, 1000));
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
