// The shortcut keys, the command each maps to and what the commands do.
#include "GestureCounter.h"
#include "EditorTestSupport.h"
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
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "keyboard focus needs a window (run under xvfb-run)";

    editor = std::make_unique<RecordingEditor> (*processor);
    auto& e = static_cast<RecordingEditor&> (*editor);
    e.addToDesktop (0);
    e.setVisible (true);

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

TEST_F (EditorFixture, PresetStepKeysActAsTheArrowButtons)
{
    auto& e = open();
    for (auto [key, button] : { std::pair { juce::KeyPress (juce::KeyPress::rightKey, shift, 0), &e.nextPresetButton },
                                std::pair { juce::KeyPress (juce::KeyPress::leftKey, shift, 0), &e.prevPresetButton } })
    {
        e.buttonFlash.setVisible (false);
        ASSERT_TRUE (press (e, key));
        EXPECT_TRUE (e.buttonFlash.isVisible());
        EXPECT_EQ (e.buttonFlash.getBounds(), button->getBounds());
        EXPECT_TRUE (e.presetListValid); // the list was built for the step
    }
}
