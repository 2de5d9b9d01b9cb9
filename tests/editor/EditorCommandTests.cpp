// The shortcut keys, the command each maps to and what the commands do.
#include "GestureCounter.h"
#include "EditorTestSupport.h"
#include "EditorPresetTestSupport.h"
#include "EmbeddedDialogHost.h"
#include "InfoKeyListener.h"

using edtest::EditorFixture;

namespace
{
/** Records the commands its key listener hands over instead of running them. */
struct RecordingEditor : QuarvelAudioProcessorEditor
{
    using QuarvelAudioProcessorEditor::QuarvelAudioProcessorEditor;
    void handleCommandMessage (int commandId) override { commands.push_back (commandId); }
    std::vector<int> commands;
};

const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };

juce::KeyPress letter (char c, juce::ModifierKeys mods = {})
{
    return juce::KeyPress ((int) c, mods, (juce::juce_wchar) c);
}

bool press (QuarvelAudioProcessorEditor& e, const juce::KeyPress& key)
{
    return e.infoKeyListener->keyPressed (key, &e);
}

bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

using edtest::showFocused;

using testsupport::GestureCounter;
} // namespace

TEST_F (EditorFixture, EachShortcutKeyMapsToItsCommand)
{
    editor = std::make_unique<RecordingEditor> (*processor);
    auto& e = static_cast<RecordingEditor&> (*editor);

    struct Case { juce::KeyPress key; int command; };
    const Case cases[] = {
        { letter ('i'), EditorCommand::toggleAdvancedPanel },
        { letter ('I', shift), EditorCommand::toggleAdvancedPanel },
        { letter ('a'), EditorCommand::switchSlot },
        { letter ('A', shift), EditorCommand::switchSlot }, // letters ignore modifiers
        { letter ('b'), EditorCommand::toggleBypass },
        { letter ('c', juce::ModifierKeys::ctrlModifier), EditorCommand::copySlotToOther },
        { letter ('P'), EditorCommand::togglePresetMenu },
        { juce::KeyPress (juce::KeyPress::rightKey, shift, 0), EditorCommand::nextPreset },
        { juce::KeyPress (juce::KeyPress::leftKey, shift, 0), EditorCommand::previousPreset },
        // Not ours: passed on.
        { juce::KeyPress (juce::KeyPress::rightKey), 0 },
        { juce::KeyPress (juce::KeyPress::leftKey), 0 },
        { juce::KeyPress (juce::KeyPress::upKey, shift, 0), 0 },
        { letter ('d'), 0 },
        { letter ('x', shift), 0 },
        { juce::KeyPress (juce::KeyPress::spaceKey), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        e.commands.clear();
        EXPECT_EQ (press (e, c.key), c.command != 0);
        EXPECT_EQ (e.commands, c.command != 0 ? std::vector<int> { c.command } : std::vector<int> {});
    }

    // With the shortcut switch off every key passes through.
    processor->uiShortcutsEnabled.store (false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        EXPECT_FALSE (press (e, c.key));
    }
    EXPECT_TRUE (e.commands.empty());
}

TEST_F (EditorFixture, KeysGoToAFocusedTextField)
{
    if (! haveDisplay())
        GTEST_SKIP() << "keyboard focus needs a window (run under xvfb-run)";

    editor = std::make_unique<RecordingEditor> (*processor);
    auto& e = static_cast<RecordingEditor&> (*editor);
    // A component takes the focus only while its window has the X focus, which a window manager
    // hands over some time after the window appears.
    ASSERT_TRUE (showFocused (e));

    juce::TextEditor field;
    e.addAndMakeVisible (field);
    field.setBounds (10, 100, 200, 24);
    field.grabKeyboardFocus();
    ASSERT_TRUE (field.hasKeyboardFocus (false));

    for (auto key : { letter ('a'), letter ('b'), letter ('c'), letter ('i'), letter ('p'),
                      juce::KeyPress (juce::KeyPress::rightKey, shift, 0) })
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_FALSE (press (e, key));
    }
    EXPECT_TRUE (e.commands.empty());

    // Real key events reach the field, which takes the letters as text.
    if (auto* peer = e.getPeer())
        for (auto c : { 'a', 'b', 'c' })
            peer->handleKeyPress (letter (c));
    EXPECT_EQ (field.getText(), "abc");
    EXPECT_TRUE (e.commands.empty());

    // Once the field lets go of the focus the keys are shortcuts again.
    e.grabKeyboardFocus();
    EXPECT_TRUE (press (e, letter ('a')));
    EXPECT_EQ (e.commands, std::vector<int> { EditorCommand::switchSlot });
    e.removeChildComponent (&field);
}

TEST_F (EditorFixture, TheNameFieldTakesEveryKeyWhereverTheFocusWent)
{
    if (! haveDisplay())
        GTEST_SKIP() << "keyboard focus needs a window (run under xvfb-run)";

    auto& e = open();
    ASSERT_TRUE (showFocused (e));
    auto* peer = e.getPeer();
    edtest::setParameter (*processor, ParamIDs::inputGain, 0.8f); // A differs from B: a copy would show
    juce::MemoryBlock slotB;
    ASSERT_TRUE (processor->getSlotStateBlob (1, slotB));
    auto* bypass = processor->parameterState.getParameter (ParamIDs::bypassOn);

    auto field = [&e]() -> juce::TextEditor*
    {
        auto* host = dynamic_cast<HavrelDialog::EmbeddedDialogHost*> (e.topDialog.getComponent());
        return host != nullptr ? host->getTextField() : nullptr;
    };
    auto type = [peer] (const juce::String& text)
    {
        for (auto c : text)
            peer->handleKeyPress (letter ((char) c, juce::CharacterFunctions::isUpperCase (c) ? shift : juce::ModifierKeys()));
    };

    struct Case
    {
        const char* name;
        bool shortcutsOn;
        bool regained; // else the focus sits on a button of the window beneath
    };
    for (auto c : { Case { "Cab Pi 1", true, true }, Case { "Cab Pi 2", false, true },
                    Case { "Cab Pi 3", true, false }, Case { "Cab Pi 4", false, false } })
    {
        SCOPED_TRACE (c.name);
        processor->uiShortcutsEnabled.store (c.shortcutsOn);
        if (c.regained)
        {
            // What a click-to-focus window manager does around each click: the window loses the
            // X focus with the editor focused, the click opens the dialog, the focus comes back
            // and JUCE hands it to the editor, which had it before.
            e.grabKeyboardFocus();
            peer->handleFocusLoss();
            e.showSavePresetDialog();
            peer->handleFocusGain();
            EXPECT_TRUE (testsupport::pumpPostedMessages()); // as on screen: what the dialog posted has run before anyone types
            ASSERT_NE (field(), nullptr);
            EXPECT_TRUE (field()->hasKeyboardFocus (false)) << "the field takes the focus back";
        }
        else
        {
            e.showSavePresetDialog();
            EXPECT_TRUE (testsupport::pumpPostedMessages()); // before the focus moves away from it
            ASSERT_NE (field(), nullptr);
            e.presetNameButton.grabKeyboardFocus();
        }

        type (c.name);
        EXPECT_EQ (field()->getText(), c.name);
        EXPECT_TRUE (field()->hasKeyboardFocus (false));
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)); // the field's, not the dialog's
        EXPECT_TRUE (testsupport::pumpPostedMessages (2)); // had it ended the dialog: the result, then the removal
        EXPECT_EQ (e.dialogCount, 1);
        EXPECT_EQ (field()->getText(), c.name);

        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (edtest::pumpUntil ([&e] { return e.dialogCount == 0; }));
        EXPECT_TRUE (edtest::storeOf (*processor).userPresetFile (c.name).existsAsFile());
        EXPECT_EQ (e.slotMirrors[0].presetKey, juce::String ("User/") + c.name);

        // No letter acted: C, A, B, P and I.
        juce::MemoryBlock slotBNow;
        ASSERT_TRUE (processor->getSlotStateBlob (1, slotBNow));
        EXPECT_EQ (slotBNow, slotB);
        EXPECT_TRUE (processor->isStateA.load());
        EXPECT_LT (bypass->getValue(), 0.5f);
        EXPECT_EQ (e.presetMenuBox, nullptr);
        EXPECT_FALSE (e.advancedPanel.isVisible());
    }
}

TEST_F (EditorFixture, SwitchSlotAlternatesAndMovesTheActiveMark)
{
    auto& e = open();
    processor->setSlotPresetNames ("User/Warm", "User/Bright");
    e.refreshSlotView (0);
    e.refreshSlotView (1);

    struct Step { bool aLive; const char* name; };
    for (auto step : { Step { false, " Bright " }, Step { true, " Warm " }, Step { false, " Bright " } })
    {
        ASSERT_TRUE (press (e, letter ('a')));
        EXPECT_EQ (processor->isStateA.load(), step.aLive);
        EXPECT_EQ (e.slotAButton.active, step.aLive);
        EXPECT_EQ (e.slotBButton.active, ! step.aLive);
        EXPECT_EQ (e.activeSlot, step.aLive ? 0 : 1);
        EXPECT_EQ (e.presetNameButton.getButtonText(), step.name);
    }
}

TEST_F (EditorFixture, RefusedSwitchLeavesTheViewAlone)
{
    // Before the first prepare slot B is empty and the processor refuses to switch to it.
    processor = std::make_unique<QuarvelAudioProcessor>();
    auto& e = open();
    const auto nameBefore = e.presetNameButton.getButtonText();

    for (auto action : { 0, 1 })
    {
        SCOPED_TRACE (action == 0 ? "key A" : "button B");
        if (action == 0)
            press (e, letter ('a'));
        else
            e.buttonClicked (&e.slotBButton);

        EXPECT_TRUE (processor->isStateA.load());
        EXPECT_TRUE (e.slotAButton.active);
        EXPECT_FALSE (e.slotBButton.active);
        EXPECT_EQ (e.activeSlot, 0);
        EXPECT_EQ (e.presetNameButton.getButtonText(), nameBefore);
    }
}

TEST_F (EditorFixture, BypassKeyTogglesThroughOneGesturePerPress)
{
    auto& e = open();
    auto* bypass = processor->parameterState.getParameter (ParamIDs::bypassOn);
    GestureCounter gestures (bypass);

    for (float expected : { 1.0f, 0.0f, 1.0f })
    {
        ASSERT_TRUE (press (e, letter ('b')));
        EXPECT_EQ (bypass->getValue(), expected);
    }
    EXPECT_EQ (gestures.begins, 3);
    EXPECT_EQ (gestures.ends, 3);

    // The mirror shows it on the next sync: LED off, dimmer on.
    e.syncUiWithParameters();
    EXPECT_FALSE (e.bypassLed.isVisible());
}

TEST_F (EditorFixture, CopyKeyCopiesTheLiveSlotIntoTheOtherAndFlashesIt)
{
    auto& e = open();
    edtest::setParameter (*processor, ParamIDs::inputGain, 0.8f);
    processor->setSlotPresetName (0, "User/Loud");

    ASSERT_TRUE (press (e, letter ('c')));

    juce::ValueTree treeB;
    ASSERT_TRUE (processor->getSlotStateTree (1, treeB));
    juce::MemoryBlock a, b;
    ASSERT_TRUE (processor->getSlotStateBlob (0, a));
    ASSERT_TRUE (processor->getSlotStateBlob (1, b));
    EXPECT_EQ (a, b);
    EXPECT_EQ (e.slotMirrors[1].presetKey, "User/Loud");

    // The flash sits on the button of the slot that was written.
    EXPECT_TRUE (e.buttonFlash.isVisible());
    EXPECT_EQ (e.buttonFlash.getBounds(), e.slotBButton.getBounds());
}

TEST_F (EditorFixture, AdvancedPanelKeyTogglesPanelAndButton)
{
    auto& e = open();
    for (bool shown : { true, false, true })
    {
        ASSERT_TRUE (press (e, letter ('i')));
        EXPECT_EQ (e.advancedPanel.isVisible(), shown);
        EXPECT_EQ (e.advancedToggleButton.getToggleState(), shown);
        EXPECT_EQ (e.advancedToggleButton.getButtonText(), shown ? "-" : "+");
    }
}

TEST_F (EditorFixture, PresetStepKeysAndArrowButtonsLoadTheNeighbourAndWrap)
{
    auto& e = open();
    const auto right = juce::KeyPress (juce::KeyPress::rightKey, shift, 0);
    const auto left = juce::KeyPress (juce::KeyPress::leftKey, shift, 0);
    auto snap = [this] { return processor->parameterState.getRawParameterValue (ParamIDs::snapPedalSnap)->load(); };

    // The factory presets in list order, with their Snap: Default 50, Drumzilla Hug 28, Glue
    // Factory 64, Punchy Pancakes 38, Whisper Smasher 82.
    struct Case { int slot; const char* from; bool key; bool next; const char* to; float snapValue; };
    for (auto c : { Case { 0, "Factory/Default", false, true, "Factory/Drumzilla Hug", 28.0f },
                    Case { 0, "Factory/Drumzilla Hug", true, true, "Factory/Glue Factory", 64.0f },
                    Case { 0, "Factory/Whisper Smasher", false, true, "Factory/Default", 50.0f }, // after the last: the first
                    Case { 1, "Factory/Whisper Smasher", true, true, "Factory/Default", 50.0f },
                    Case { 0, "Factory/Default", false, false, "Factory/Whisper Smasher", 82.0f }, // before the first: the last
                    Case { 1, "Factory/Default", true, false, "Factory/Whisper Smasher", 82.0f },
                    Case { 1, "Factory/Punchy Pancakes", false, false, "Factory/Glue Factory", 64.0f },
                    Case { 0, "Factory/Glue Factory", true, false, "Factory/Drumzilla Hug", 28.0f } })
    {
        auto& button = c.next ? e.nextPresetButton : e.prevPresetButton;
        SCOPED_TRACE (juce::String (c.from) + (c.key ? (c.next ? " Shift+Right" : " Shift+Left") : " " + button.getButtonText())
                      + " in slot " + juce::String (c.slot));
        e.buttonClicked (c.slot == 0 ? &e.slotAButton : &e.slotBButton);
        e.loadPresetIntoActiveSlot (c.from);
        ASSERT_EQ (e.activeSlot, c.slot);
        juce::String otherBefore, unused;
        c.slot == 0 ? processor->getSlotPresetNames (unused, otherBefore) : processor->getSlotPresetNames (otherBefore, unused);

        const auto placementBefore = processor->parameterState.getRawParameterValue (ParamIDs::filterButton)->load();
        e.buttonFlash.setVisible (false);
        if (c.key)
        {
            ASSERT_TRUE (press (e, c.next ? right : left));
        }
        else
        {
            button.triggerClick(); // through the button's listener, as a click
            EXPECT_TRUE (testsupport::pumpPostedMessages());
        }

        EXPECT_EQ (e.slotMirrors[(size_t) c.slot].presetKey, c.to);
        juce::String nameA, nameB;
        processor->getSlotPresetNames (nameA, nameB);
        EXPECT_EQ (c.slot == 0 ? nameA : nameB, c.to);
        EXPECT_EQ (c.slot == 0 ? nameB : nameA, otherBefore) << "the other slot keeps its preset";
        EXPECT_FLOAT_EQ (snap(), c.snapValue);
        EXPECT_TRUE (e.buttonFlash.isVisible());
        // A preset that moves the filters flashes their button last (its attachment clicks it).
        if (processor->parameterState.getRawParameterValue (ParamIDs::filterButton)->load() == placementBefore)
        {
            EXPECT_EQ (e.buttonFlash.getBounds(), button.getBounds());
        }
    }
}
