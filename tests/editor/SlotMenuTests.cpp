// The editor's view of the A/B slots and the right-click slot menu.
#include "SlotMenuTestSupport.h"

using slottest::SlotMenuFixture;

namespace
{
// A plain copy of the window's view of one slot: its key, edited flag, baseline flag and baseline
// values. A single == then tells whether a call left that view exactly as it was.
struct Mirror
{
    juce::String key;
    bool dirty, hasBaseline;
    std::array<float, ParamIDs::numSlotParameters> baseline;
    // Compares all four fields. The baseline arrays are compared element by element with exact
    // float equality, so a recapture that moves any value by any amount shows up.
    bool operator== (const Mirror& o) const
    {
        return key == o.key && dirty == o.dirty && hasBaseline == o.hasBaseline && baseline == o.baseline;
    }
};

// Copies the four fields of a SlotMirror by aggregate initialisation, in the order of Mirror's
// members.
Mirror mirrorOf (const SlotMirror& m) { return { m.presetKey, m.dirty, m.hasBaseline, m.baseline }; }
} // namespace

// Opens A's menu and then B's, and checks where the box sits and how its four rows are laid out.
TEST_F (SlotMenuFixture, EachSlotsMenuShowsItsFourRowsInAnInvisibleBoxInTheWindow)
{
    // showOnScreen returns false when DISPLAY is unset, so a test that needs a focused window
    // skips instead of failing.
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    auto& e = *editor;
    struct Case { int slot; const char* copyRow; };
    // The copy row's text names the direction from the menu's own slot to the other slot.
    for (auto c : { Case { 0, "Copy A to B" }, Case { 1, "Copy B to A" } })
    {
        SCOPED_TRACE (c.slot);
        auto* menu = openMenu (c.slot);
        ASSERT_NE (menu, nullptr);
        auto* box = slotMenuBox();
        // The box is a child of the editor, uses the editor's call-out look and feel, lies wholly
        // inside the window and is modal.
        EXPECT_EQ (box->getParentComponent(), &e);
        EXPECT_EQ (&box->getLookAndFeel(), e.calloutLookAndFeel.get());
        EXPECT_TRUE (e.getLocalBounds().contains (box->getBounds()));
        EXPECT_TRUE (box->isCurrentlyModal());
        // 128 pixels is four rows of 32 stacked, so the rows start at y 0, 32, 64 and 96.
        EXPECT_EQ (menu->getLocalBounds(), juce::Rectangle<int> (0, 0, 160, 128));

        struct Row { BarButton& button; juce::String text; int y; bool top, bottom; };
        // Only the first row rounds its top corners and only the last row rounds its bottom
        // corners.
        const Row rows[] = { { menu->copyButton, c.copyRow, 0, true, false },
                             { menu->copyStateButton, "Copy state", 32, false, false },
                             { menu->pasteStateButton, "Paste state", 64, false, false },
                             { menu->resetButton, "Reset to default", 96, false, true } };
        for (const auto& r : rows)
        {
            SCOPED_TRACE (r.text);
            EXPECT_EQ (r.button.getButtonText(), r.text);
            EXPECT_EQ (r.button.getBounds(), juce::Rectangle<int> (0, r.y, 160, 32));
            EXPECT_TRUE (r.button.roundTopLeft == r.top && r.button.roundTopRight == r.top);
            EXPECT_TRUE (r.button.roundBottomLeft == r.bottom && r.button.roundBottomRight == r.bottom);
            // Every row is left-aligned with a text inset of 16 pixels.
            EXPECT_EQ (r.button.justification.getFlags(), juce::Justification::centredLeft);
            EXPECT_EQ (r.button.textInset, 16);
        }
        // Nothing copied yet: the paste row is the only one disabled.
        EXPECT_FALSE (menu->pasteStateButton.isEnabled());
        EXPECT_TRUE (menu->copyButton.isEnabled() && menu->copyStateButton.isEnabled() && menu->resetButton.isEnabled());
    }
}

// The paste row reads the clipboard once, when the menu is built, and does not follow it
// afterwards.
TEST_F (SlotMenuFixture, PasteRowIsDecidedWhenTheMenuOpens)
{
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    auto& e = *editor;
    auto* menu = openMenu (1);
    ASSERT_NE (menu, nullptr);
    EXPECT_FALSE (menu->pasteStateButton.isEnabled());

    // A copy made meanwhile does not enable the open menu's row; the next menu has it.
    ASSERT_TRUE (e.copySlotStateToClipboard (0));
    EXPECT_FALSE (menu->pasteStateButton.isEnabled());
    // Opening B's menu again replaces the first menu, and the new one sees the copy.
    menu = openMenu (1);
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (menu->pasteStateButton.isEnabled());
}

// A click on the disabled paste row must leave the box open and modal. It must also change no live
// value, no name and no stored slot value.
TEST_F (SlotMenuFixture, DisabledPasteRowNeitherPastesNorCloses)
{
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    // Gives B a name and a stored input gain of 3 dB, which a wrongly handled paste would
    // overwrite.
    giveSlotBItsOwnSettings();
    const auto before = allValues();
    // Declared empty and filled once the menu is open, so it follows the box and turns null if the
    // click deletes it.
    juce::Component::SafePointer<juce::CallOutBox> box;
    auto* menu = openMenu (1);
    ASSERT_NE (menu, nullptr);
    box = slotMenuBox();

    clickExpectingNothing (menu->pasteStateButton);
    EXPECT_NE (box.getComponent(), nullptr);
    EXPECT_TRUE (box->isCurrentlyModal());
    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (presetName (1), "User/Kick");
    EXPECT_EQ (slotValue (1, ParamIDs::inputGain), 3.0);
}

// The copy row in B's menu writes B's settings into A, which is the live slot here. The live
// parameters take B's values, and A's name and edited flag follow B's.
TEST_F (SlotMenuFixture, CopyBToAFromBsMenuPutsBOnTheLiveParametersAndInAsView)
{
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    auto& e = *editor;
    giveSlotBItsOwnSettings();
    // Bypass is switched on before the copy and read after it; a value of 1 shows that the copy
    // leaves bypass as it was.
    set (ParamIDs::bypassOn, 1.0f);
    ASSERT_EQ (e.activeSlot, 0);

    auto* menu = openMenu (1);
    ASSERT_NE (menu, nullptr);
    // Taken before the click, so the pointer can show afterwards that the box was deleted.
    juce::Component::SafePointer<juce::CallOutBox> box (slotMenuBox());
    click (menu->copyButton);

    EXPECT_FLOAT_EQ (get (ParamIDs::inputGain), 3.0f);
    EXPECT_FLOAT_EQ (get (ParamIDs::snapPedalSnap), 80.0f);
    EXPECT_FLOAT_EQ (get (ParamIDs::bypassOn), 1.0f);
    EXPECT_EQ (presetName (0), "User/Kick");
    EXPECT_TRUE (processor->dirty[0].load());
    EXPECT_EQ (e.slotMirrors[0].presetKey, "User/Kick");
    EXPECT_TRUE (e.slotMirrors[0].dirty);
    EXPECT_EQ (presetName (1), "User/Kick"); // the source keeps its own

    // The row click closed the menu.
    EXPECT_EQ (box.getComponent(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

// The copy row in A's menu writes the live settings into B, not A's stored snapshot, together with
// A's key and edited flag.
TEST_F (SlotMenuFixture, CopyAToBTakesTheLiveSettingsAndTheSwitchShowsThem)
{
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    auto& e = *editor;
    // A's stored snapshot dates from the prepare; the live settings have moved on since.
    set (ParamIDs::inputGain, -4.0f);
    set (ParamIDs::hpfHz, 250.0f);
    // The live values just before the copy; B must give these back when it is switched to.
    const auto live = slotValues();

    auto* menu = openMenu (0);
    ASSERT_NE (menu, nullptr);
    click (menu->copyButton);

    EXPECT_DOUBLE_EQ (slotValue (1, ParamIDs::inputGain), -4.0);
    EXPECT_EQ (e.slotMirrors[1].presetKey, e.slotMirrors[0].presetKey);
    EXPECT_EQ (e.slotMirrors[1].dirty, processor->dirty[0].load());

    set (ParamIDs::inputGain, 0.0f); // A moves on again; B keeps the copy
    ASSERT_TRUE (processor->switchToSlotB());
    // After the switch the slot values match the copy, so input gain is back at -4 dB rather than
    // the 0 dB just set in A.
    EXPECT_EQ (slotValues(), live);
}

// Resets B twice, first while A is live and then with B live. The stored settings, name and flags
// return to their defaults both times, and only the active round touches the live parameters.
TEST_F (SlotMenuFixture, ResetOfTheInactiveAndTheActiveSlot)
{
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    auto& e = *editor;
    // Set once and checked after both resets, since a reset leaves bypass on.
    set (ParamIDs::bypassOn, 1.0f);
    for (bool active : { false, true })
    {
        SCOPED_TRACE (active ? "active slot" : "inactive slot");
        // Called again in each round, because the first round's reset wiped B's own settings.
        giveSlotBItsOwnSettings();
        if (active)
        {
            ASSERT_TRUE (processor->switchToSlotB());
        }
        // Moves the live state away from the defaults. This makes both the active round's reset
        // and the inactive round's lack of change visible.
        set (ParamIDs::outputGain, -2.0f);
        // Lets the window's view of B take up the processor's state before the menu opens.
        e.refreshSlotView (1);
        const auto before = allValues();

        auto* menu = openMenu (1);
        ASSERT_NE (menu, nullptr);
        click (menu->resetButton);

        auto& input = param (ParamIDs::inputGain);
        // The stored value is in real units, so it is compared with the parameter's normalised
        // default converted back.
        EXPECT_DOUBLE_EQ (slotValue (1, ParamIDs::inputGain), input.convertFrom0to1 (input.getDefaultValue()));
        EXPECT_EQ (presetName (1), "Factory/Default");
        EXPECT_EQ (e.slotMirrors[1].presetKey, "Factory/Default");
        EXPECT_FALSE (e.slotMirrors[1].dirty);
        EXPECT_FALSE (processor->dirty[1].load());
        EXPECT_FLOAT_EQ (get (ParamIDs::bypassOn), 1.0f);
        if (active)
        {
            // In the active round every slot parameter sits at its normalised default. The
            // inactive round leaves every live value as it was.
            for (auto* id : ParamIDs::slotOrder)
                EXPECT_FLOAT_EQ (param (id).getValue(), param (id).getDefaultValue()) << id;
        }
        else
        {
            EXPECT_EQ (allValues(), before);
        }
    }
}

// Right click on B while A's menu is open: the click outside hides A's box and takes it out of
// the modal state, then reaches B, whose menu replaces A's while A's box still exists, not showing.
// That box must be closed and unhooked too, or it would call into the editor after the window closed.
TEST_F (SlotMenuFixture, AMenuReplacedByARightClickOnTheOtherSlotIsClosedAndUnhooked)
{
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    auto& e = *editor;
    ASSERT_NE (openMenu (0), nullptr);
    juce::Component::SafePointer<juce::CallOutBox> first (slotMenuBox());
    ASSERT_TRUE (first->isShowing());

    first->inputAttemptWhenModal(); // what JUCE does with a click outside a modal box
    ASSERT_FALSE (first->isShowing());
    e.showSlotMenu (1, e.slotBButton); // the right click then reaches B
    auto* second = slotMenuBox();
    ASSERT_NE (second, nullptr);
    ASSERT_NE (second, first.getComponent());
    ASSERT_NE (first.getComponent(), nullptr);
    // A box the editor has closed no longer uses the editor's call-out look and feel. This check
    // therefore tells a closed box from one still hooked to the window.
    EXPECT_NE (&first->getLookAndFeel(), e.calloutLookAndFeel.get()) << "the replaced box was not closed";

    // The window closes before the hidden box is deleted: nothing may call back (AddressSanitizer
    // reports a call into the deleted editor).
    close();
    // The hidden box is deleted only after the window has closed. The pump waits for that, and
    // afterwards no modal component is left.
    EXPECT_TRUE (edtest::pumpUntil ([&first] { return first == nullptr; })) << "the replaced box stays";
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

// Opening B's menu while A's menu is showing deletes A's box. B's box stays as the only modal
// component until the window closes.
TEST_F (SlotMenuFixture, AMenuReplacedWhileShowingIsClosed)
{
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    ASSERT_NE (openMenu (0), nullptr);
    juce::Component::SafePointer<juce::CallOutBox> first (slotMenuBox());
    ASSERT_NE (openMenu (1), nullptr);
    juce::Component::SafePointer<juce::CallOutBox> second (slotMenuBox());
    EXPECT_TRUE (edtest::pumpUntil ([&first] { return first == nullptr; })) << "the replaced box stays";
    EXPECT_NE (second.getComponent(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);
    close();
    EXPECT_TRUE (edtest::pumpUntil ([&second] { return second == nullptr; })) << "the box stays after the window closed";
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

// Opening a slot menu drops the editor's reference to an open preset menu. It also places its own
// box below an embedded dialog.
TEST_F (SlotMenuFixture, MenuClosesThePresetMenuAndStaysBelowAnOpenDialog)
{
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    auto& e = *editor;
    // Any component set as presetMenuBox counts as an open preset menu; the test only checks that
    // the reference is cleared.
    juce::Component stalePresetMenu;
    e.presetMenuBox = &stalePresetMenu;
    std::unique_ptr<juce::Component> dialog = std::make_unique<juce::Component>();
    // The raw pointer is kept so the dialog can still be found among the editor's children once
    // pushEmbeddedDialog has taken the unique_ptr.
    auto* dialogPtr = dialog.get();
    e.pushEmbeddedDialog (dialog);

    ASSERT_NE (openMenu (0), nullptr);
    EXPECT_EQ (e.presetMenuBox.getComponent(), nullptr);
    // The dialog stays the last and topmost child, and the slot box sits below it.
    EXPECT_EQ (e.getIndexOfChildComponent (dialogPtr), e.getNumChildComponents() - 1);
    EXPECT_LT (e.getIndexOfChildComponent (slotMenuBox()), e.getIndexOfChildComponent (dialogPtr));
}

// While closing is set, showSlotMenu creates no box and makes nothing modal.
TEST_F (SlotMenuFixture, NoMenuWhileTheWindowCloses)
{
    auto& e = open();
    e.closing = true;
    e.showSlotMenu (0, e.slotAButton);
    EXPECT_EQ (e.slotMenuBox.getComponent(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    // The flag is cleared so teardown closes the window the usual way.
    e.closing = false;
}

// Every call that takes a slot ignores indices outside 0 and 1. Reads return false, and neither
// mirror nor B's baseline flag in the processor changes.
TEST_F (SlotMenuFixture, SlotViewIgnoresSlotsOutOfRange)
{
    auto& e = open();
    // The live values now differ from what the mirrors hold, so any call that wrongly read or
    // captured would alter a mirror.
    set (ParamIDs::inputGain, 5.0f);
    const Mirror before[] = { mirrorOf (e.slotMirrors[0]), mirrorOf (e.slotMirrors[1]) };
    const bool processorHadBaselineB = processor->hasBaseline[1].load();

    EXPECT_FALSE (e.readSlotFromProcessor (2));
    EXPECT_FALSE (e.readSlotFromProcessor (-1));
    e.refreshSlotView (2);
    e.showSlot (-1);
    e.recaptureSlotBaseline (5);

    EXPECT_TRUE (mirrorOf (e.slotMirrors[0]) == before[0]);
    EXPECT_TRUE (mirrorOf (e.slotMirrors[1]) == before[1]);
    EXPECT_EQ (processor->hasBaseline[1].load(), processorHadBaselineB);
}

// B has no baseline in the processor, so reading B builds the mirror's baseline from the live
// values. showSlot captures into the processor only when the mirror has no baseline.
TEST_F (SlotMenuFixture, ReadingASlotWithoutBaselineTakesTheLiveValues)
{
    auto& e = open();
    ASSERT_FALSE (processor->hasBaseline[1].load()); // only A was given one, by the default preset
    // Moves the live state off the default, so the mirror's baseline can be shown to come from the
    // live values.
    set (ParamIDs::inputGain, 5.0f);
    ASSERT_TRUE (e.readSlotFromProcessor (1));
    EXPECT_TRUE (e.slotMirrors[1].hasBaseline);
    const auto live = slotValues();
    for (size_t i = 0; i < live.size(); ++i)
        EXPECT_EQ (e.slotMirrors[1].baseline[i], live[i]) << ParamIDs::slotOrder[i];

    // showSlot leaves a slot alone whose mirror has a baseline; without one it captures.
    e.showSlot (1);
    EXPECT_FALSE (processor->hasBaseline[1].load());
    // With the mirror's flag cleared, the next showSlot captures, and both the processor and the
    // mirror end up with a baseline.
    e.slotMirrors[1].hasBaseline = false;
    e.showSlot (1);
    EXPECT_TRUE (processor->hasBaseline[1].load());
    EXPECT_TRUE (e.slotMirrors[1].hasBaseline);
}

// Recapturing turns the current live values into A's baseline and clears the edited flag in both
// the processor and the mirror.
TEST_F (SlotMenuFixture, RecapturingReBasesTheSlotOnTheLiveValues)
{
    auto& e = open();
    // Setting snap to 70 first marks A as edited, so a cleared flag shows that the recapture
    // cleared it.
    set (ParamIDs::snapPedalSnap, 70.0f);
    ASSERT_TRUE (processor->dirty[0].load());
    e.recaptureSlotBaseline (0);
    EXPECT_FALSE (processor->dirty[0].load());
    EXPECT_FALSE (e.slotMirrors[0].dirty);
    const auto live = slotValues();
    for (size_t i = 0; i < live.size(); ++i)
        EXPECT_EQ (e.slotMirrors[0].baseline[i], live[i]) << ParamIDs::slotOrder[i];
}

// An unprepared processor holds no settings in B. Reading B therefore fails and leaves the
// mirror's old key and baseline flag, but refreshSlotView still copies the processor's flags,
// which are both false.
TEST (SlotView, ASlotWithoutSettingsKeepsItsMirrorAndRefreshTakesTheProcessorFlags)
{
    QuarvelAudioProcessor processor; // never prepared: slot B holds no settings yet
    auto editor = std::make_unique<QuarvelAudioProcessorEditor> (processor);
    editor->slotMirrors[1].presetKey = "User/Old";
    editor->slotMirrors[1].hasBaseline = true;
    EXPECT_FALSE (editor->readSlotFromProcessor (1));
    EXPECT_EQ (editor->slotMirrors[1].presetKey, "User/Old");
    EXPECT_TRUE (editor->slotMirrors[1].hasBaseline);

    editor->refreshSlotView (1);
    EXPECT_FALSE (editor->slotMirrors[1].hasBaseline);
    EXPECT_FALSE (editor->slotMirrors[1].dirty);

    // Detaches the editor from the processor before deleting it, so the processor keeps no pointer
    // to a deleted editor.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_TRUE (testsupport::pumpPostedMessages()); // what the window posted finds it gone
}

// Hosts restore their state with the window open (undo, their own presets, project recall).
TEST_F (SlotMenuFixture, AHostRestoreWithTheWindowOpenShowsTheLiveSlotAndThePresetStepLoadsIntoIt)
{
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    // shownName is the preset button text for an edited live slot: "User/Kick" shows as " Kick * "
    // and "User/Alpha" as " Alpha * ".
    struct Case { int live; const char* shownName; };
    for (auto c : { Case { 1, " Kick * " }, Case { 0, " Alpha * " } })
    {
        SCOPED_TRACE (c.live);
        // The slot that is not live: 0 in the B round and 1 in the A round.
        const int other = 1 - c.live;
        auto& e = open(); // a new window each round, on the processor the last round left
        // Shows the new window and waits for its focus; the editor is already open, so nothing
        // opens again.
        ASSERT_TRUE (showOnScreen());

        // Saved: A "User/Alpha" edited, B "User/Kick" with its own settings and baseline, edited;
        // the case's slot live.
        processor->switchToSlotA();
        // A gets a name and a baseline taken at 0 dB input, then its input moves to -4 dB, so A
        // differs from its baseline and is marked edited.
        processor->setSlotPresetName (0, "User/Alpha");
        set (ParamIDs::inputGain, 0.0f);
        processor->captureSlotBaseline (0);
        set (ParamIDs::inputGain, -4.0f);
        giveSlotBItsOwnSettings();
        if (c.live == 1)
        {
            ASSERT_TRUE (processor->switchToSlotB());
        }
        ASSERT_TRUE (processor->dirty[0].load() && processor->dirty[1].load());
        juce::MemoryBlock saved;
        // The state the host restores further down.
        processor->getStateInformation (saved);

        // The window moves to the other slot and edits it; then the host restores.
        e.buttonClicked (other == 0 ? &e.slotAButton : &e.slotBButton);
        set (ParamIDs::snapPedalSnap, 20.0f);
        // Waits until the window has caught up with the processor.
        ASSERT_TRUE (edtest::pumpUntilRefreshed (e, *processor));
        ASSERT_EQ (e.activeSlot, other);

        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        ASSERT_TRUE (edtest::pumpUntilRefreshed (e, *processor));

        // What shows is the live slot: its mark, its name and its edited flag.
        ASSERT_EQ (processor->isStateA.load(), c.live == 0);
        EXPECT_EQ (e.activeSlot, c.live);
        EXPECT_EQ (e.slotAButton.active, c.live == 0);
        EXPECT_EQ (e.slotBButton.active, c.live == 1);
        EXPECT_EQ (e.presetNameButton.getButtonText(), juce::String (c.shownName));
        // Every field of each mirror must equal the processor's record for that slot.
        for (int slot : { 0, 1 })
        {
            SCOPED_TRACE (slot);
            const auto& m = e.slotMirrors[(size_t) slot];
            EXPECT_EQ (m.presetKey, presetName (slot));
            EXPECT_EQ (m.dirty, processor->dirty[slot].load());
            EXPECT_EQ (m.hasBaseline, processor->hasBaseline[slot].load());
            const auto base = processorBaseline (slot);
            // std::equal walks the length of the processor's baseline against the mirror's array.
            EXPECT_TRUE (std::equal (base.begin(), base.end(), m.baseline.begin()));
        }

        // The next preset goes into the live slot; the other keeps its name, settings, baseline and flag.
        const auto otherName = presetName (other);
        const auto otherBaseline = processorBaseline (other);
        juce::MemoryBlock otherSettings;
        ASSERT_TRUE (processor->getSlotStateBlob (other, otherSettings));
        // The next-preset button loads into the live slot.
        e.buttonClicked (&e.nextPresetButton);
        ASSERT_TRUE (edtest::pumpUntilRefreshed (e, *processor));

        // The live slot now has a different name, which the mirror matches, and the freshly loaded
        // preset is not marked edited.
        EXPECT_NE (presetName (c.live), c.live == 0 ? "User/Alpha" : "User/Kick");
        EXPECT_EQ (presetName (c.live), e.slotMirrors[(size_t) c.live].presetKey);
        EXPECT_FALSE (processor->dirty[c.live].load());
        // The other slot's name, baseline, edited flag and stored settings bytes all stay as they
        // were.
        EXPECT_EQ (presetName (other), otherName);
        EXPECT_EQ (processorBaseline (other), otherBaseline);
        EXPECT_TRUE (processor->dirty[other].load());
        juce::MemoryBlock otherAfter;
        ASSERT_TRUE (processor->getSlotStateBlob (other, otherAfter));
        EXPECT_EQ (otherAfter, otherSettings);
        EXPECT_EQ (e.slotMirrors[(size_t) other].presetKey, otherName);

        // Closing the window and draining posted messages leaves no callbacks behind for the next
        // round's window.
        close();
        EXPECT_TRUE (testsupport::pumpPostedMessages());
    }
}
