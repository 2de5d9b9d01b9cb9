/*
 * Checks how the processor writes its two-slot host state and reads it back through
 * setStateInformation: each test saves a state, edits its XML through the test helpers, and
 * restores it into the fixture's processor or into a fresh one. The root element's attributes
 * carry the live slot, the shortcut flag, the preset names, the edited and baseline flags and the
 * normalised baselines. Its STATE_A and STATE_B children carry each slot's parameter blob as text.
 * Tests cover exact round trips, how attribute text is parsed or defaulted, falling back to the
 * other slot when the wanted one cannot be read, refusing states that would apply nothing, size
 * limits, and the first prepare filling only an empty slot.
 */
#include "SlotTestSupport.h"

using namespace ParamIDs;

namespace
{
/** Slot A at +3 dB input, slot B at -3 dB, B live unless asked otherwise. */
struct HostStateFixture : SlotFixture
{
    // Gives the slots different input gains so the input gain alone shows which slot a restore
    // applied: +3 dB in A and -3 dB in B.
    void makeDistinctSlots (bool leaveBActive = true)
    {
        set (inputGain, 3.0f);
        ASSERT_TRUE (processor.switchToSlotB());
        set (inputGain, -3.0f);
        // With leaveBActive false, switching back makes A live while B keeps its -3 dB, so a saved
        // state then wants A.
        if (! leaveBActive)
        {
            ASSERT_TRUE (processor.switchToSlotA());
        }
    }

    // Feeds a saved block to any processor as a host would; the size is narrowed to int because
    // setStateInformation takes an int.
    void restore (QuarvelAudioProcessor& target, const juce::MemoryBlock& state)
    {
        target.setStateInformation (state.getData(), (int) state.getSize());
    }

    // Static and given the processor, so instances created inside a test can be read too; the 0..1
    // value is mapped back to dB, e.g. 0.55 of the -30..30 range gives 3 dB.
    static float inputGainOf (QuarvelAudioProcessor& p)
    {
        auto* gain = p.parameterState.getParameter (inputGain);
        return gain->convertFrom0to1 (gain->getValue());
    }
};
} // namespace

TEST_F (HostStateFixture, WritesTheStateElementWithAllAttributesAndBothSlots)
{
    processor.setSlotPresetNames ("User/One", "Factory/Glue Factory");
    // Capturing A's baseline makes slotHasBaselineA read 1 and fills slotBaselineA01 with the
    // current settings.
    processor.captureSlotBaseline (0);
    const auto xml = stateXml (saveState());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QUARVELStateV1");

    // Names must come in exactly this order; an extra, missing or reordered attribute fails the
    // count or the name check below.
    const juce::StringArray expectedOrder { "isStateA", "uiShortcutsEnabled", "slotPresetA", "slotPresetB",
                                            "slotDirtyA", "slotDirtyB", "slotHasBaselineA", "slotHasBaselineB",
                                            "slotBaselineA01", "slotBaselineB01", "pluginVersion" };
    ASSERT_EQ (xml->getNumAttributes(), expectedOrder.size());
    for (int i = 0; i < expectedOrder.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expectedOrder[i]);

    // The flag is written as the text 1, not true.
    EXPECT_EQ (xml->getStringAttribute ("isStateA"), "1");
    EXPECT_EQ (xml->getStringAttribute ("slotPresetB"), "Factory/Glue Factory");
    EXPECT_EQ (xml->getStringAttribute ("slotHasBaselineA"), "1");
    EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), juce::String (JucePlugin_VersionString));

    // The baseline is one comma-separated list holding the 13 slot parameters as 0..1 values with
    // nine decimals; index 0 is inputGain, and its 0 dB default sits at 0.5 of -30..30.
    const auto baselineA = juce::StringArray::fromTokens (xml->getStringAttribute ("slotBaselineA01"), ",", "");
    ASSERT_EQ (baselineA.size(), 13);
    EXPECT_EQ (baselineA[11], "1.000000000"); // globalMix at its default of 100 %
    EXPECT_EQ (baselineA[0], "0.500000000");  // inputGain 0 dB at mid travel

    // Slot blobs are children in fixed order, A first.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "STATE_A");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "STATE_B");
}

TEST_F (HostStateFixture, SaveAndRestoreInAFreshInstanceRoundTripsEverything)
{
    // Makes the state differ from a default instance in every saved part: B live at -3 dB, B's
    // baseline taken before the output gain moves to 2 dB so B counts as edited, A given explicit
    // metadata, shortcuts off.
    makeDistinctSlots();
    processor.setSlotPresetNames ("User/Alpha", "User/Beta");
    processor.captureSlotBaseline (1);
    set (outputGain, 2.0f); // B edited
    processor.setSlotMeta (0, "User/Alpha", true, true, { 0.1f, 0.2f, 0.3f });
    processor.uiShortcutsEnabled = false;
    const auto state = saveState();

    QuarvelAudioProcessor fresh;
    auto* freshBypass = fresh.parameterState.getParameter (bypassOn);
    // Bypass is switched on before the restore; the check below shows the restore leaves it on.
    freshBypass->setValueNotifyingHost (1.0f);
    restore (fresh, state);

    EXPECT_FALSE (fresh.isStateA.load());
    EXPECT_NEAR (inputGainOf (fresh), -3.0f, 0.001f);
    EXPECT_EQ (freshBypass->getValue(), 1.0f);
    EXPECT_FALSE (fresh.uiShortcutsEnabled.load());
    // Flags and baselines must match the source instance slot by slot.
    for (int slot = 0; slot < 2; ++slot)
    {
        SCOPED_TRACE (slot);
        EXPECT_EQ (fresh.dirty[slot].load(), processor.dirty[slot].load());
        EXPECT_EQ (fresh.hasBaseline[slot].load(), processor.hasBaseline[slot].load());
        for (int i = 0; i < ParamIDs::numSlotParameters; ++i)
            EXPECT_FLOAT_EQ (fresh.baseline[slot][i].load(), processor.baseline[slot][i].load());
    }
    // B was edited after its baseline, so this shows the loop above did not just compare two
    // all-false sets.
    EXPECT_TRUE (fresh.dirty[1].load());
    juce::String a, b;
    fresh.getSlotPresetNames (a, b);
    EXPECT_EQ (a, "User/Alpha");
    EXPECT_EQ (b, "User/Beta");

    // Slot A's settings came along and the restored state saves back to the same bytes.
    EXPECT_EQ (saveState(), state) << "original instance unchanged by saving twice";
    juce::MemoryBlock again;
    fresh.getStateInformation (again);
    EXPECT_EQ (again, state);
    // The inactive slot's blob also came along: switching to A on the fresh instance brings back
    // +3 dB.
    ASSERT_TRUE (fresh.switchToSlotA());
    EXPECT_NEAR (inputGainOf (fresh), 3.0f, 0.001f);
}

TEST_F (HostStateFixture, IsStateATextChoosesTheSlot)
{
    // B is live in the saved state, so a text that selects A is told apart from one that selects B
    // by the gain alone.
    makeDistinctSlots();
    const auto saved = stateXml (saveState());

    struct Case { const char* text; bool slotA; };
    // true, 1 and yes with a leading space choose A; 0, false and no choose B; a missing attribute
    // chooses A.
    for (auto c : { Case { "true", true }, Case { "1", true }, Case { " yes", true }, Case { "0", false },
                    Case { "false", false }, Case { "no", false }, Case { nullptr, true } })
    {
        SCOPED_TRACE (c.text == nullptr ? "missing" : c.text);
        // Each case edits its own copy of the saved XML.
        auto xml = *saved;
        if (c.text == nullptr)
            xml.removeAttribute ("isStateA");
        else
            xml.setAttribute ("isStateA", c.text);

        QuarvelAudioProcessor fresh;
        restore (fresh, binaryOf (xml));
        EXPECT_EQ (fresh.isStateA.load(), c.slotA);
        EXPECT_NEAR (inputGainOf (fresh), c.slotA ? 3.0f : -3.0f, 0.001f);
    }
}

TEST_F (HostStateFixture, MissingOrBrokenWantedSlotFallsBackToTheOther)
{
    // B is live, so the state asks for B and the test breaks B in one of two ways.
    makeDistinctSlots();
    const auto saved = stateXml (saveState());

    for (auto breakIt : { 0, 1 })
    {
        SCOPED_TRACE (breakIt == 0 ? "STATE_B removed" : "STATE_B garbage");
        auto xml = *saved;
        if (breakIt == 0)
            xml.removeChildElement (xml.getChildByName ("STATE_B"), true);
        else
            xml.getChildByName ("STATE_B")->getFirstChildElement()->setText ("12.AAAAAAAAAAAAAAAAAA");

        // Giving B a baseline but not A means any baseline A holds after the restore was captured
        // at restore time.
        xml.setAttribute ("slotHasBaselineA", 0); // only the slot that is applied lacks one
        xml.setAttribute ("slotHasBaselineB", 1);

        QuarvelAudioProcessor fresh;
        restore (fresh, binaryOf (xml));
        EXPECT_TRUE (fresh.isStateA.load());
        EXPECT_NEAR (inputGainOf (fresh), 3.0f, 0.001f);
        // B's blob is rejected and the switch to B is refused, so A stays live.
        EXPECT_FALSE (fresh.isValidStateBlob (fresh.stateBlob[1]));
        EXPECT_FALSE (fresh.switchToSlotB());

        // The slot it fell back to takes the restored settings as its baseline: an edit shows.
        EXPECT_TRUE (fresh.hasBaseline[0].load());
        EXPECT_FALSE (fresh.dirty[0].load());
        auto* gain = fresh.parameterState.getParameter (inputGain);
        // 6 dB differs from the restored 3 dB, so A's captured baseline must now flag the slot as
        // edited.
        gain->setValueNotifyingHost (gain->convertTo0to1 (6.0f));
        EXPECT_TRUE (fresh.dirty[0].load());
    }
}

TEST_F (HostStateFixture, AStateWhoseSlotsCannotBeAppliedChangesNothing)
{
    // A lived-in instance: both slots differ and carry user presets, B is live and edited, A's
    // baseline differs from its settings, shortcuts are off. A fresh one would have nothing to lose.
    makeDistinctSlots();
    processor.setSlotPresetNames ("User/Alpha", "User/Beta");
    processor.captureSlotBaseline (1);
    set (outputGain, 2.0f);
    processor.setSlotMeta (0, "User/Alpha", true, true, { 0.1f, 0.2f, 0.3f });
    processor.uiShortcutsEnabled = false;
    // Pending refreshes are delivered before saving, so the ChangeCounter below sees only what the
    // restore causes.
    ASSERT_TRUE (pumpUntilRefreshesDelivered (processor));
    const auto before = saveState();

    // Everything else in the state differs from the instance, so any part applied shows.
    auto unusable = *stateXml (before);
    // Every attribute is set against the instance's current value, so any attribute the restore
    // took over would show in the checks or the saved bytes.
    unusable.setAttribute ("isStateA", 1);
    unusable.setAttribute ("uiShortcutsEnabled", 1);
    unusable.setAttribute ("slotPresetA", "User/Other");
    unusable.setAttribute ("slotPresetB", "User/Another");
    for (const char* flag : { "slotDirtyA", "slotDirtyB", "slotHasBaselineA", "slotHasBaselineB" })
        unusable.setAttribute (flag, unusable.getIntAttribute (flag) == 0 ? 1 : 0);
    // Baselines of two values and one value, both unlike the saved lists.
    unusable.setAttribute ("slotBaselineA01", "0.5,0.5");
    unusable.setAttribute ("slotBaselineB01", "0.25");

    // A valid encoded blob whose XML is not a parameter tree, so only the tree check can refuse
    // it.
    const auto notAParameterTree = juce::MemoryBlock ("<x/>", 4).toBase64Encoding();
    struct Case { const char* name; const char* textA; const char* textB; };
    // Ways both slots can fail together: declared byte counts out of range, children removed, zero
    // bytes, and readable blobs that are not parameter trees.
    const Case cases[] = {
        { "byte counts negative and of two billion", "-4.AAAA", "2000000000.AAAA" },
        { "both slots missing", nullptr, nullptr },
        { "both empty", "0.", "0." },
        { "neither a parameter tree", notAParameterTree.toRawUTF8(), notAParameterTree.toRawUTF8() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto xml = unusable;
        // A null text removes that child; otherwise the child's text is replaced.
        for (auto [child, text] : { std::pair { "STATE_A", c.textA }, std::pair { "STATE_B", c.textB } })
        {
            if (text == nullptr)
                xml.removeChildElement (xml.getChildByName (child), true);
            else
                xml.getChildByName (child)->getFirstChildElement()->setText (text);
        }

        // Counts change notifications from here on; pumping after the restore delivers any it
        // queued, so a count of 0 means none was sent.
        ChangeCounter changes (processor);
        restore (processor, binaryOf (xml));
        ASSERT_TRUE (pumpUntilRefreshesDelivered (processor));
        EXPECT_EQ (changes.count, 0) << "a refused state refreshed the editor";
        EXPECT_FALSE (processor.uiShortcutsEnabled.load());
        // Both edited flags survive even though the refused state had them flipped.
        EXPECT_TRUE (processor.dirty[0].load() && processor.dirty[1].load());
        EXPECT_EQ (presetName (0), "User/Alpha");
        // Byte-identical output shows no attribute and no slot was taken from the refused state.
        EXPECT_EQ (saveState(), before);
    }

    // The other slot's settings are still there to switch to.
    ASSERT_TRUE (processor.switchToSlotA());
    EXPECT_NEAR (get (inputGain), 3.0f, 0.001f);
    ASSERT_TRUE (processor.switchToSlotB());
    EXPECT_NEAR (get (inputGain), -3.0f, 0.001f);
    EXPECT_NEAR (get (outputGain), 2.0f, 0.001f);
}

TEST_F (HostStateFixture, EditedFlagsRestoreForTheInactiveSlotAndAreRecomputedForTheActive)
{
    makeDistinctSlots();
    // Both baselines are captured at the current settings, so live slot B matches its own
    // baseline.
    processor.captureSlotBaseline (0);
    processor.captureSlotBaseline (1);
    auto xml = *stateXml (saveState());
    // A leading space and plus sign still read as 1 for the inactive slot A.
    xml.setAttribute ("slotDirtyA", " +1");
    xml.setAttribute ("slotDirtyB", "1"); // B is live and matches its baseline

    QuarvelAudioProcessor fresh;
    restore (fresh, binaryOf (xml));
    // The inactive slot keeps the stored flag, while live B is recomputed as unedited despite the
    // stored 1.
    EXPECT_TRUE (fresh.dirty[0].load());
    EXPECT_FALSE (fresh.dirty[1].load());

    // Without a baseline the active slot captures one on restore.
    xml.setAttribute ("slotHasBaselineB", "0");
    xml.setAttribute ("slotDirtyA", "0x1"); // atoi reads 0
    QuarvelAudioProcessor other;
    restore (other, binaryOf (xml));
    EXPECT_FALSE (other.dirty[0].load());
    EXPECT_TRUE (other.hasBaseline[1].load());
    EXPECT_FLOAT_EQ (other.baseline[1][0].load(), other.parameterState.getParameter (inputGain)->getValue());
}

TEST_F (HostStateFixture, BaselineTextIsPaddedOrCutToThirteenValues)
{
    // Only slotBaselineB01 changes between cases, each restored into the same processor.
    auto xml = *stateXml (saveState());
    struct Case { const char* text; std::vector<float> expected; };
    // Five values are padded with zeros to 13; empty text gives all zeros; fifteen values are cut
    // after the 13th so the trailing 9s drop; empty and non-numeric items read 0 and 2 stays
    // beyond 0..1.
    const Case cases[] = {
        { "0.1,0.2,0.3,0.4,0.5", { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f } },
        { "", {} },
        { "1,1,1,1,1,1,1,1,1,1,1,1,0.25,9,9", { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.25f } },
        { "0.5,,x,2", { 0.5f, 0.0f, 0.0f, 2.0f } }, // stored as read, not clamped
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        xml.setAttribute ("slotBaselineB01", c.text);
        restore (processor, binaryOf (xml));
        for (size_t i = 0; i < (size_t) ParamIDs::numSlotParameters; ++i)
            EXPECT_FLOAT_EQ (processor.baseline[1][i].load(), i < c.expected.size() ? c.expected[i] : 0.0f) << i;
    }
}

TEST_F (HostStateFixture, MissingAttributesTakeTheirDefaults)
{
    makeDistinctSlots();
    processor.uiShortcutsEnabled = false;
    processor.setSlotPresetNames ("User/X", "User/Y");
    // B gets a preset name, an edited flag and a baseline first, so the defaults below show the
    // restore overwrites them.
    processor.setSlotMeta (1, "User/Y", true, true, { 0.5f });

    // Nothing but slot A's settings.
    const auto saved = stateXml (saveState());
    // Only the tag and slot A's child, with no attributes and no STATE_B.
    juce::XmlElement bare ("QUARVELStateV1");
    bare.addChildElement (new juce::XmlElement (*saved->getChildByName ("STATE_A")));
    restore (processor, binaryOf (bare));

    // Defaults: A live, shortcuts on, both preset names Factory/Default, B unedited with no
    // baseline and an empty blob.
    EXPECT_TRUE (processor.isStateA.load());
    EXPECT_NEAR (get (inputGain), 3.0f, 0.001f);
    EXPECT_TRUE (processor.uiShortcutsEnabled.load());
    EXPECT_EQ (presetName (0), "Factory/Default");
    EXPECT_EQ (presetName (1), "Factory/Default");
    EXPECT_FALSE (processor.dirty[1].load());
    EXPECT_FALSE (processor.hasBaseline[1].load());
    EXPECT_TRUE (processor.stateBlob[1].isEmpty());
}

TEST_F (HostStateFixture, HostDataSizeLimitsAtTheirEdges)
{
    makeDistinctSlots();
    // The saved state has B live at -3 dB, so a parsed state shows as -3 and a refused one leaves
    // the gain where it was set.
    const auto saved = saveState();
    set (inputGain, 0.0f);

    struct Case { size_t size; bool parsed; };
    // Data of exactly maxHostStateBytes is parsed; one byte more is refused.
    for (auto c : { Case { (size_t) StateSerialisation::maxHostStateBytes, true },
                    Case { (size_t) StateSerialisation::maxHostStateBytes + 1, false } })
    {
        SCOPED_TRACE ((juce::int64) c.size);
        auto padded = saved;
        padded.setSize (c.size, true); // the header's text length still rules the parse
        // Reset each time because a parsed case leaves -3 dB behind.
        set (inputGain, 0.0f);
        restore (processor, padded);
        EXPECT_NEAR (get (inputGain), c.parsed ? -3.0f : 0.0f, 0.001f);
    }

    // Zero-length data and a null pointer are both ignored, leaving the 0 dB from the last refused
    // case.
    processor.setStateInformation (saved.getData(), 0);
    processor.setStateInformation (nullptr, 100);
    EXPECT_NEAR (get (inputGain), 0.0f, 0.001f);
}

TEST_F (HostStateFixture, SlotTextLimitsAndByteCountChecks)
{
    // A live at +3 dB, B at -3 dB, so a refused A shows as a fallback to B.
    makeDistinctSlots (false);
    const auto saved = stateXml (saveState());
    const auto goodA = saved->getChildByName ("STATE_A")->getAllSubText();
    // Appends A characters until the text between the whitespace is exactly chars long; the
    // whitespace outside it is not counted against the limit.
    auto padTo = [&] (int chars) { return "\n " + goodA + juce::String::repeatedString ("A", chars - goodA.length()) + " \n"; };

    struct Case { const char* name; juce::String text; bool kept; };
    // Slot text is a decimal byte count, a dot and encoded data; A is kept only when the text is
    // within maxSlotTextChars and the count is positive, at most one mebibyte and no more than the
    // data supplies, while trailing data beyond the count is accepted.
    const Case cases[] = {
        { "as written", goodA, true },
        { "padded to the limit", padTo (StateSerialisation::maxSlotTextChars), true },
        { "one over the limit", padTo (StateSerialisation::maxSlotTextChars + 1), false },
        { "negative count", "-1.AAAA", false },
        { "huge count", "2000000000.AAAA", false },
        { "count beyond the text", "5.AAAA", false },
        { "count over one mebibyte", "1048577." + juce::String::repeatedString ("A", 1398104), false },
        { "zero count", "0.", false },
        { "no digits", ".AAAA", false },
        { "not a number", "12x.AAAAAAAAAAAAAAAAAA", false },
        { "no dot", "AAAAAAAA", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto xml = *saved;
        xml.getChildByName ("STATE_A")->getFirstChildElement()->setText (c.text);
        QuarvelAudioProcessor fresh;
        restore (fresh, binaryOf (xml));
        // A refused A leaves its blob empty and B is applied instead.
        EXPECT_EQ (fresh.stateBlob[0].isEmpty(), ! c.kept);
        EXPECT_EQ (fresh.isStateA.load(), c.kept); // otherwise B is applied
        EXPECT_NEAR (inputGainOf (fresh), c.kept ? 3.0f : -3.0f, 0.001f);
    }
}

TEST_F (HostStateFixture, StateSavedBeforeFirstPrepareKeepsTheEmptySlotEmpty)
{
    // An instance never prepared has never filled B, so B is written with a zero byte count while
    // A holds real data.
    QuarvelAudioProcessor unprepared;
    juce::MemoryBlock state;
    unprepared.getStateInformation (state);
    const auto xml = stateXml (state);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("STATE_B")->getAllSubText(), "0.");
    EXPECT_NE (xml->getChildByName ("STATE_A")->getAllSubText(), "0.");

    QuarvelAudioProcessor fresh;
    // Restoring keeps B empty and A live rather than treating the empty slot as an error.
    restore (fresh, state);
    EXPECT_TRUE (fresh.stateBlob[1].isEmpty());
    EXPECT_TRUE (fresh.isStateA.load());
}

TEST_F (HostStateFixture, RestoreBeforeTheFirstPrepareKeepsRestoredSlotsAndFillsOnlyAnEmptyOne)
{
    // Hosts restore a project's state before they prepare: the first prepare's fill must only
    // touch a slot the state left empty.
    makeDistinctSlots (false); // A +3 dB live, B -3 dB
    const auto bothFilled = saveState();
    auto xml = *stateXml (bothFilled);
    // Replaces B's text with a zero byte count, as an unprepared instance writes it.
    xml.getChildByName ("STATE_B")->deleteAllTextElements();
    xml.getChildByName ("STATE_B")->addTextElement ("0.");
    const auto onlyAFilled = binaryOf (xml);

    struct Case { const char* name; juce::MemoryBlock state; float expectedB; };
    // B reads -3 dB when its blob was restored, or +3 dB when the first prepare fills the empty B
    // from the live A.
    for (const auto& c : { Case { "both filled", bothFilled, -3.0f }, Case { "only A filled", onlyAFilled, 3.0f } })
    {
        SCOPED_TRACE (c.name);
        QuarvelAudioProcessor fresh;
        restore (fresh, c.state);
        ASSERT_TRUE (fresh.isStateA.load());
        const auto restoredA = fresh.stateBlob[0];

        // First prepare after the restore.
        fresh.prepareToPlay (48000.0, 512);
        // A's restored blob is left byte for byte.
        EXPECT_EQ (fresh.stateBlob[0], restoredA);
        EXPECT_NEAR (inputGainOf (fresh), 3.0f, 1e-3f);
        ASSERT_TRUE (fresh.switchToSlotB());
        EXPECT_NEAR (inputGainOf (fresh), c.expectedB, 1e-3f);
    }
}

TEST_F (HostStateFixture, StoredSlotMetadataIsNormalisedAway)
{
    makeDistinctSlots();
    auto xml = *stateXml (saveState());
    juce::MemoryBlock blobA;
    // A's blob is decoded into a tree, given isStateA and presetName properties, and re-encoded
    // into STATE_A.
    ASSERT_TRUE (processor.getSlotStateBlob (0, blobA));
    auto tree = treeOf (blobA);
    tree.setProperty ("isStateA", false, nullptr);
    tree.setProperty ("presetName", "User/Hidden", nullptr);
    xml.getChildByName ("STATE_A")->getFirstChildElement()->setText (blobOf (tree).toBase64Encoding());

    QuarvelAudioProcessor fresh;
    restore (fresh, binaryOf (xml));
    // The stored slot blob comes back without those properties.
    const auto stored = treeOf (fresh.stateBlob[0]);
    ASSERT_TRUE (stored.isValid());
    EXPECT_FALSE (stored.hasProperty ("isStateA"));
    EXPECT_FALSE (stored.hasProperty ("presetName"));
}

TEST_F (HostStateFixture, ForeignOrBrokenHostDataChangesNothing)
{
    makeDistinctSlots();
    auto xml = *stateXml (saveState());
    // A different tag version must be refused even though the rest is valid.
    xml.setTagName ("QUARVELStateV2");
    // 300000 nested opening tags that are never closed.
    const auto deep = juce::String::repeatedString ("<QUARVELStateV1>", 300000);
    const auto deepBinary = binaryXmlOfText (deep);

    const auto before = saveState();
    // Each input must leave the saved bytes exactly as before.
    for (const auto& data : { binaryOf (xml), juce::MemoryBlock ("garbage", 7), deepBinary })
    {
        restore (processor, data);
        EXPECT_EQ (saveState(), before);
    }
}
