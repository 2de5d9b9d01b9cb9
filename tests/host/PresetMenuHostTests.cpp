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
    pump (30);
}

const juce::Rectangle<int> editorOnScreen { HostTest::EditorWindow::originX, HostTest::EditorWindow::originY, 512, 528 };
// Editor areas where the menu appears, and where only a dialog's dim over the window changes.
const juce::Rectangle<int> menuArea { menuLeft, menuTop + 8, menuWidth, 200 };
const juce::Rectangle<int> belowTheMenu { 0, 440, 512, 80 };

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 4)
        for (int x = area.getX(); x < area.getRight(); x += 4)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

/** The editor as shown once fades and flashes have ended: two captures in a row agree. */
juce::Image settledEditor()
{
    auto last = HostTest::captureScreen (editorOnScreen);
    for (int i = 0; i < 50; ++i)
    {
        pump (120);
        auto now = HostTest::captureScreen (editorOnScreen);
        if (differingPixels (last, now, now.getBounds()) == 0)
            return now;
        last = now;
    }
    return last;
}

/** Clicks a point once the editor has settled, then waits until an area of it has changed: a
    menu or a dialog has appeared. A slow machine only takes longer. */
void clickAndWaitForChange (juce::Point<int> editorPoint, juce::Rectangle<int> area, const char* what)
{
    const auto before = settledEditor();
    clickEditorAt (editorPoint);
    EXPECT_TRUE (waitFor ([&] { return differingPixels (before, HostTest::captureScreen (editorOnScreen), area) > 200; }, 10000))
        << what << " did not appear";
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

    const auto valuesOf = [] (juce::AudioPluginInstance& instance)
    {
        juce::StringArray values;
        for (auto* p : instance.getParameters())
            values.add (p->getName (64) + "=" + p->getCurrentValueAsText());
        return values.joinIntoString (", ");
    };

    // First instance: menu, "Glue Factory" (row 3); menu again, "Save Preset" (row 7 after the
    // factory group), CONFIRM the proposed name.
    withHostedEditor (*first, [&]
    {
        const auto atStart = valuesOf (*first);
        clickAndWaitForChange (presetNameButtonCentre, menuArea, "the preset menu");
        clickEditorAt (menuRowCentre (3));
        EXPECT_TRUE (waitFor ([&] { return valuesOf (*first) != atStart; }, 10000)) << "Glue Factory did not load";
        clickAndWaitForChange (presetNameButtonCentre, menuArea, "the preset menu");
        clickAndWaitForChange (menuRowCentre (7), belowTheMenu, "the name dialog");
        settledEditor();
        clickEditorAt (nameDialogConfirmCentre);
        EXPECT_TRUE (waitFor ([&] { return saved.existsAsFile(); }, 10000));
    });
    ASSERT_TRUE (saved.existsAsFile());

    const auto glueValues = valuesOf (*first);
    ASSERT_NE (valuesOf (*second), glueValues);

    // Second instance: its menu now has a USER group after the factory one; choosing its row loads it.
    withHostedEditor (*second, [&]
    {
        clickAndWaitForChange (presetNameButtonCentre, menuArea, "the preset menu");
        clickEditorAt (menuRowCentre (7)); // 0 FACTORY, 1..5 its presets, 6 USER, 7 "My Preset"
        EXPECT_TRUE (waitFor ([&] { return valuesOf (*second) == glueValues; }, 10000));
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
