// Copy and paste of a slot's settings through the clipboard that every window of the module shares.
#include "SlotMenuTestSupport.h"

using slottest::SlotMenuFixture;

// Copying A and pasting into B carries A's live settings along with the window's key, edited flag
// and baseline for A. A itself and the live parameters stay as they were.
TEST_F (SlotMenuFixture, CopyAPasteBCarriesSettingsAndTheMirrorsKeyFlagAndBaseline)
{
    auto& e = open();
    set (ParamIDs::inputGain, 3.0f);
    set (ParamIDs::lpfHz, 9000.0f);
    const auto liveA = slotValues();
    const auto allBefore = allValues();

    // Name, flag and baseline come from the window's view of A, not from the processor's record.
    e.slotMirrors[0].presetKey = "  User/Kick ";
    e.slotMirrors[0].dirty = true;
    for (size_t i = 0; i < e.slotMirrors[0].baseline.size(); ++i)
        e.slotMirrors[0].baseline[i] = 0.05f * (float) i;
    const auto mirrorBaseline = e.slotMirrors[0].baseline;
    const auto nameA = presetName (0);

    ASSERT_TRUE (e.copySlotStateToClipboard (-3)); // below 0 means A
    ASSERT_TRUE (e.pasteStateIntoSlot (1));

    EXPECT_EQ (presetName (1), "User/Kick");
    EXPECT_TRUE (processor->dirty[1].load());
    EXPECT_TRUE (processor->hasBaseline[1].load());
    for (size_t i = 0; i < mirrorBaseline.size(); ++i)
        EXPECT_FLOAT_EQ (processor->baseline[1][i].load(), mirrorBaseline[i]) << i;
    EXPECT_EQ (e.slotMirrors[1].presetKey, "User/Kick");
    EXPECT_TRUE (e.slotMirrors[1].dirty);
    // B's stored input gain is A's live value of 3 dB.
    EXPECT_DOUBLE_EQ (slotValue (1, ParamIDs::inputGain), 3.0);

    // A is untouched, and switching to B brings A's settings back.
    EXPECT_EQ (allValues(), allBefore);
    EXPECT_EQ (presetName (0), nameA);
    // A moves to -1 dB after the copy. Switching to B still brings back A's values from the moment
    // of the copy.
    set (ParamIDs::inputGain, -1.0f);
    ASSERT_TRUE (processor->switchToSlotB());
    EXPECT_EQ (slotValues(), liveA);
}

// Pasting into the inactive slot only stores the settings, while pasting into the live slot sets
// the parameters at once. Bypass stays on in both cases.
TEST_F (SlotMenuFixture, PasteIntoTheActiveSlotAppliesAtOnceIntoTheInactiveOnlyOnSwitch)
{
    auto& e = open();
    const auto clip = blobWith ({ { ParamIDs::inputGain, -6.0 }, { ParamIDs::snapPedalSnap, 80.0 } });
    // The clipboard is filled directly with a clean state named "User/Pasted" that carries a
    // baseline.
    slottest::setClipboard (clip, "User/Pasted", false, true, std::vector<float> (13, 0.5f));
    set (ParamIDs::bypassOn, 1.0f);

    // Inactive B: nothing live changes until B is switched to.
    const auto before = allValues();
    ASSERT_TRUE (e.pasteStateIntoSlot (1));
    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (e.slotMirrors[1].presetKey, "User/Pasted");
    ASSERT_TRUE (processor->switchToSlotB());
    EXPECT_FLOAT_EQ (get (ParamIDs::inputGain), -6.0f);
    EXPECT_FLOAT_EQ (get (ParamIDs::snapPedalSnap), 80.0f);
    EXPECT_FLOAT_EQ (get (ParamIDs::bypassOn), 1.0f);

    // Active A (after switching back): live at once, bypass kept; twice gives the same, the clipboard stays.
    ASSERT_TRUE (processor->switchToSlotA());
    // Input moves to 2 dB first, so the paste visibly sets it back to -6 dB.
    set (ParamIDs::inputGain, 2.0f);
    // Two rounds show that a paste can be repeated and leaves the clipboard's bytes unchanged.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (e.pasteStateIntoSlot (0));
        EXPECT_FLOAT_EQ (get (ParamIDs::inputGain), -6.0f);
        EXPECT_FLOAT_EQ (get (ParamIDs::snapPedalSnap), 80.0f);
        EXPECT_FLOAT_EQ (get (ParamIDs::bypassOn), 1.0f);
        EXPECT_EQ (presetName (0), "User/Pasted");
        EXPECT_EQ (e.slotMirrors[0].presetKey, "User/Pasted");
        EXPECT_EQ (slottest::clipboardData(), clip);
    }
}

// The menu's paste row puts the clipboard into the menu's slot and closes the menu. The copy-state
// row fills the clipboard.
TEST_F (SlotMenuFixture, PasteRowPastesThroughTheMenu)
{
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    auto& e = *editor;
    ASSERT_TRUE (e.copySlotStateToClipboard (0));
    giveSlotBItsOwnSettings();
    auto* menu = openMenu (1);
    ASSERT_NE (menu, nullptr);
    ASSERT_TRUE (menu->pasteStateButton.isEnabled());
    click (menu->pasteStateButton);
    EXPECT_EQ (presetName (1), presetName (0));
    EXPECT_DOUBLE_EQ (slotValue (1, ParamIDs::inputGain), slotValue (0, ParamIDs::inputGain));
    EXPECT_EQ (slotMenuBox(), nullptr);

    // And the copy row fills the clipboard from the menu's slot.
    menu = openMenu (0);
    ASSERT_NE (menu, nullptr);
    // Emptied first, so a pastable clipboard afterwards can only come from the row click.
    slottest::clearClipboard();
    click (menu->copyStateButton);
    EXPECT_TRUE (QuarvelAudioProcessorEditor::clipboardHasPastableState (*processor));
}

// Each unusable clipboard is refused by clipboardHasPastableState and by a paste into either slot,
// and nothing changes.
TEST_F (SlotMenuFixture, NothingPastesFromAnEmptyOrUnusableClipboard)
{
    // Without a display only the menu check is skipped; the rest still runs on a window opened off
    // screen.
    const bool onScreen = showOnScreen(); // the menu part needs a window on screen
    if (editor == nullptr)
        open();
    auto& e = *editor;
    giveSlotBItsOwnSettings();

    juce::MemoryBlock garbage ("not a state", 11);
    // Both large blocks have the same size. setSize with true fills the new space with zeros, so
    // the last block is a valid blob followed by zeros.
    juce::MemoryBlock oversized (1048577, true);
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER_PLUGIN"), foreign);
    const auto valid = blobWith ({});
    juce::MemoryBlock validButTooLong (valid);
    validButTooLong.setSize (1048577, true);

    struct Case { const char* what; juce::MemoryBlock data; };
    for (const auto& c : { Case { "empty", {} }, Case { "garbage", garbage }, Case { "oversized", oversized },
                           Case { "foreign tree", foreign }, Case { "valid but too long", validButTooLong } })
    {
        SCOPED_TRACE (c.what);
        // The clipboard claims a key, an edited flag and a baseline, so any paste that got through
        // would leave "User/Bad" or changed values behind.
        slottest::setClipboard (c.data, "User/Bad", true, true, std::vector<float> (13, 1.0f));
        const auto before = allValues();
        EXPECT_FALSE (QuarvelAudioProcessorEditor::clipboardHasPastableState (*processor));
        EXPECT_FALSE (e.pasteStateIntoSlot (0));
        EXPECT_FALSE (e.pasteStateIntoSlot (1));
        EXPECT_EQ (allValues(), before);
        EXPECT_EQ (presetName (1), "User/Kick");
        EXPECT_NE (presetName (0), "User/Bad");
        EXPECT_DOUBLE_EQ (slotValue (1, ParamIDs::inputGain), 3.0);

        if (onScreen)
        {
            auto* menu = openMenu (1);
            ASSERT_NE (menu, nullptr);
            EXPECT_FALSE (menu->pasteStateButton.isEnabled());
        }
    }
}

// A clipboard without a baseline clears B's baseline. B comes out unedited even though the
// clipboard's flag says edited.
TEST_F (SlotMenuFixture, ClipboardWithoutBaselineGivesTheSlotNoBaselineAndACleanFlag)
{
    auto& e = open();
    giveSlotBItsOwnSettings();
    ASSERT_TRUE (processor->hasBaseline[1].load());
    slottest::setClipboard (blobWith ({ { ParamIDs::globalMix, 40.0 } }), "", true, false, {});

    ASSERT_TRUE (e.pasteStateIntoSlot (7)); // above 1 means B
    EXPECT_FALSE (processor->hasBaseline[1].load());
    EXPECT_FALSE (processor->dirty[1].load());
    EXPECT_EQ (presetName (1), "Factory/Default"); // an empty key pastes as the default's
    EXPECT_DOUBLE_EQ (slotValue (1, ParamIDs::globalMix), 40.0);
}

// Copying the empty B of an unprepared processor fails and leaves the clipboard's data and key in
// place.
TEST (StateClipboard, CopyingASlotWithoutSettingsKeepsTheClipboard)
{
    QuarvelAudioProcessor processor; // never prepared: B is still empty
    auto editor = std::make_unique<QuarvelAudioProcessorEditor> (processor);
    const juce::MemoryBlock earlier ("earlier", 7);
    slottest::setClipboard (earlier, "User/Earlier", true, false, {});

    EXPECT_FALSE (editor->copySlotStateToClipboard (1));
    EXPECT_EQ (slottest::clipboardData(), earlier);
    {
        auto& c = getStateClipboard();
        // The clipboard's lock is held while reading its key, just as setClipboard holds it while
        // writing.
        const juce::ScopedLock sl (c.lock);
        EXPECT_EQ (c.presetKey, "User/Earlier");
    }

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    // A plain TEST has no fixture to clear the process-wide clipboard, so it is cleared here.
    slottest::clearClipboard();
}

// Two processor and editor pairs in one process: a copy made in the first window can be pasted in
// the second.
TEST (StateClipboard, IsSharedByTheWindowsOfSeveralInstances)
{
    struct Instance
    {
        // Prepared first; an unprepared processor holds no settings in slot B.
        Instance()
        {
            processor.prepareToPlay (48000.0, 512);
            editor = std::make_unique<QuarvelAudioProcessorEditor> (processor);
        }
        ~Instance()
        {
            // Detaches the editor from its processor before deleting it.
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }
        QuarvelAudioProcessor processor;
        std::unique_ptr<QuarvelAudioProcessorEditor> editor;
    };
    slottest::clearClipboard();
    Instance first, second;

    auto* gain = first.processor.parameterState.getParameter (ParamIDs::outputGain);
    gain->setValueNotifyingHost (gain->convertTo0to1 (-7.0f));
    first.processor.setSlotPresetName (0, "User/Shared");
    // The window's view of A picks up the new name and the edited state before the copy.
    first.editor->refreshSlotView (0);
    ASSERT_TRUE (first.editor->slotMirrors[0].dirty);
    ASSERT_TRUE (first.editor->copySlotStateToClipboard (0));

    EXPECT_TRUE (QuarvelAudioProcessorEditor::clipboardHasPastableState (second.processor));
    ASSERT_TRUE (second.editor->pasteStateIntoSlot (0));
    auto* secondGain = second.processor.parameterState.getParameter (ParamIDs::outputGain);
    EXPECT_FLOAT_EQ (secondGain->convertFrom0to1 (secondGain->getValue()), -7.0f);
    EXPECT_EQ (second.editor->slotMirrors[0].presetKey, "User/Shared");
    // The second instance's A receives the name and the edited flag along with the gain.
    EXPECT_TRUE (second.processor.dirty[0].load());
    slottest::clearClipboard();
}
