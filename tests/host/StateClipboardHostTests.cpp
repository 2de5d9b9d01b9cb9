// Copy state in one hosted instance's window and paste state in another's: the two instances of the
// bundle share one clipboard because the host loads the module once. The plug-in's components live
// in its own JUCE copy, out of the host's reach, so the test works the windows as a user does: real
// X pointer events on the embedded windows, and the menu found on screen.
#include "HostTestSupport.h"
#include "HostedEditorSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr unsigned int rightButton = 3; // X's number

using HostTest::pump;
using HostTest::waitUntil;

using HostTest::pluginElement;
using HostTest::withPluginElement;
using HostTest::stateOf;
using HostTest::changedArea;
using HostTest::processOneBlock;

juce::String parameterText (juce::AudioPluginInstance& instance, const char* name, const char* group)
{
    auto* p = HostTest::findParameter (instance, name, group);
    return p != nullptr ? p->getText (p->getValue(), 16) : juce::String ("missing");
}

/** One hosted instance with its editor in a host window at a given screen position. */
struct HostedWindow
{
    HostedWindow (juce::AudioPluginInstance& p, juce::Point<int> origin) : instance (p)
    {
        editor.reset (instance.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        window = std::make_unique<HostTest::EditorWindow> (*editor, origin);
    }

    ~HostedWindow()
    {
        window.reset();
        if (editor != nullptr)
            instance.editorBeingDeleted (editor.get());
        editor.reset();
        pump (50);
    }

    juce::Point<int> screen (juce::Point<int> inEditor) const { return window->getScreenPosition() + inEditor; }
    juce::Image capture() const { return HostTest::captureScreen (window->getScreenBounds()); }
    juce::Image settledCapture() const { return HostTest::settledCapture (window->getScreenBounds()); }

    /** Right-clicks the A button and returns the on-screen centres of the menu's four rows once
        it holds still (none when no menu showed up). */
    juce::Array<juce::Point<int>> openSlotAMenu (const juce::String& pngPrefix)
    {
        const juce::Point<int> slotACentre { 382 + 17, 15 + 17 }; // the "A" button, 34 x 34 at (382, 15)
        HostTest::XInput::moveTo (screen (slotACentre));
        noMenu = settledCapture(); // its hover has settled
        // The click gives the plug-in the X focus: a call-out box of a plug-in without it closes
        // itself.
        EXPECT_TRUE (HostTest::XInput::clickToFocus (*window, screen (slotACentre), rightButton));
        EXPECT_TRUE (waitUntil ([&] { return menuShows (capture()); })) << "no menu";
        const auto menu = settledCapture(); // faded in
        HostTest::writeEditorPng (menu, pngPrefix + "-menu.png");

        juce::Array<juce::Point<int>> rows;
        if (! menuShows (menu))
            return rows;
        // Four rows of 32 px from the menu's top-left corner; aim a little right of the row's text start.
        const auto changed = changedArea (noMenu, menu, searchArea);
        for (int i = 0; i < 4; ++i)
            rows.add (screen ({ changed.getX() + 24, changed.getY() + 16 + 32 * i }));
        return rows;
    }

    /** Clicks a row of the open menu and waits for the menu to go. */
    void chooseRow (juce::Point<int> row)
    {
        HostTest::XInput::click (row);
        EXPECT_TRUE (waitUntil ([this] { return ! menuShows (capture()); })) << "the menu stayed";
    }

    /** Whether a shot differs from the one before the menu over at least a menu's top rows. */
    bool menuShows (const juce::Image& shot) const
    {
        const auto changed = changedArea (noMenu, shot, searchArea);
        return changed.getWidth() >= 100 && changed.getHeight() >= 64;
    }

    // Where a menu under "A" can be: below the top bar (its hover and flashes animate) and clear
    // of the faders and the meters, which move on their own; the menu's top rows are there.
    const juce::Rectangle<int> searchArea { 200, 50, 312, 120 };
    juce::Image noMenu;

    juce::AudioPluginInstance& instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostTest::EditorWindow> window;
};
} // namespace

TEST (HostedStateClipboard, CopyInOneInstancePasteInAnotherCarriesSettingsNameAndEditedFlag)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto source = HostTest::load();
    auto target = HostTest::load();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);
    source->prepareToPlay (48000.0, 512);
    target->prepareToPlay (48000.0, 512);

    // The source's slot A: input +3 dB and snap 80, named "User/Alpha", edited against its baseline.
    HostTest::setNormalised (*HostTest::findParameter (*source, "Input", "General"),
                             HostTest::findParameter (*source, "Input", "General")->getValueForText ("3"));
    HostTest::setNormalised (*HostTest::findParameter (*source, "Snap", "Pedal"),
                             HostTest::findParameter (*source, "Snap", "Pedal")->getValueForText ("80"));
    processOneBlock (*source);
    const auto initial = stateOf (*source);
    auto ours = pluginElement (initial);
    ASSERT_NE (ours, nullptr);
    ours->setAttribute ("slotPresetA", "User/Alpha");
    ours->setAttribute ("slotDirtyA", "1");
    ours->setAttribute ("slotHasBaselineA", "1");
    ours->setAttribute ("slotBaselineA01", "0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1,0,0.25,0.75");
    const auto prepared = withPluginElement (initial, *ours);
    source->setStateInformation (prepared.getData(), (int) prepared.getSize());
    processOneBlock (*source);
    const auto sourceOurs = pluginElement (stateOf (*source));
    ASSERT_NE (sourceOurs, nullptr);
    ASSERT_EQ (sourceOurs->getStringAttribute ("slotPresetA"), "User/Alpha");
    ASSERT_EQ (sourceOurs->getStringAttribute ("slotDirtyA"), "1");

    const auto targetBefore = pluginElement (stateOf (*target));
    ASSERT_NE (targetBefore, nullptr);
    ASSERT_NE (targetBefore->getStringAttribute ("slotPresetA"), "User/Alpha");
    ASSERT_EQ (parameterText (*target, "Input", "General"), "0.00");

    // One window after the other, at a spot away from the other hosted-window tests'.
    const juce::Point<int> origin { 700, 300 };
    {
        // Source: right-click "A", then "Copy state" (the second row).
        HostedWindow sourceWindow (*source, origin);
        ASSERT_NE (sourceWindow.editor, nullptr);
        ASSERT_TRUE (sourceWindow.window->waitForEmbeddedWindow());
        const auto rows = sourceWindow.openSlotAMenu ("clipboard-source");
        ASSERT_EQ (rows.size(), 4);
        sourceWindow.chooseRow (rows[1]);
    }
    EXPECT_EQ (parameterText (*target, "Input", "General"), "0.00"); // a copy changes no instance
    {
        // Target: right-click "A", then "Paste state" (the third row).
        HostedWindow targetWindow (*target, origin);
        ASSERT_NE (targetWindow.editor, nullptr);
        ASSERT_TRUE (targetWindow.window->waitForEmbeddedWindow());
        const auto rows = targetWindow.openSlotAMenu ("clipboard-target");
        ASSERT_EQ (rows.size(), 4);
        targetWindow.chooseRow (rows[2]);
        ASSERT_TRUE (waitUntil ([&] { return parameterText (*target, "Input", "General") == "3.00"; }))
            << "the paste never arrived in the target";
        HostTest::XInput::moveTo ({ 0, 1000 });
        HostTest::writeEditorPng (targetWindow.settledCapture(), "clipboard-target-pasted.png");
    }

    // A is the target's live slot: the settings are on its parameters at once.
    EXPECT_EQ (parameterText (*target, "Input", "General"), "3.00");
    EXPECT_EQ (parameterText (*target, "Snap", "Pedal"), "80.00");
    const auto targetAfter = pluginElement (stateOf (*target));
    ASSERT_NE (targetAfter, nullptr);
    EXPECT_EQ (targetAfter->getStringAttribute ("slotPresetA"), "User/Alpha");
    EXPECT_EQ (targetAfter->getStringAttribute ("slotDirtyA"), "1");
    EXPECT_EQ (targetAfter->getStringAttribute ("slotHasBaselineA"), "1");
    EXPECT_EQ (targetAfter->getStringAttribute ("slotBaselineA01"), sourceOurs->getStringAttribute ("slotBaselineA01"));
    EXPECT_EQ (targetAfter->getChildByName ("STATE_A")->getAllSubText(), sourceOurs->getChildByName ("STATE_A")->getAllSubText());
    // Slot B of the target is untouched.
    EXPECT_EQ (targetAfter->getStringAttribute ("slotPresetB"), targetBefore->getStringAttribute ("slotPresetB"));

    source->releaseResources();
    target->releaseResources();
}
