/*
 * Exercises the processor's A/B slots: filling at first prepare, index clamping, switching,
 * copying, pasting and resetting, and how applyStateBlob checks and applies blobs. Tests set
 * parameters through the fixture and call slot operations. They then check live values, stored
 * blobs decoded back into trees, each slot's dirty flag, baseline and name, and the number of
 * change messages after the message loop is pumped. Several tests feed hostile or damaged XML and
 * expect a refusal within the shared event timeout, with parameters and flags left alone. A
 * standalone test checks showsSameValue against the texts the values display.
 */
#include "SlotTestSupport.h"

#include <thread>

using namespace ParamIDs;

TEST_F (SlotFixture, FirstPrepareFillsBothEmptySlotsWithTheLiveSettingsOnce)
{
    // A separate processor is needed because the fixture's one has already been prepared and its
    // slots filled.
    QuarvelAudioProcessor fresh;
    juce::MemoryBlock a, b;
    EXPECT_TRUE (fresh.stateBlob[0].isEmpty());
    EXPECT_TRUE (fresh.stateBlob[1].isEmpty());

    fresh.prepareToPlay (44100.0, 256);
    // The first prepare stores a valid blob in A and the same bytes in B.
    EXPECT_TRUE (fresh.isValidStateBlob (fresh.stateBlob[0]));
    EXPECT_EQ (fresh.stateBlob[0], fresh.stateBlob[1]);

    // A later prepare never refills a slot that became empty.
    fresh.stateBlob[0].reset();
    fresh.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (fresh.stateBlob[0].isEmpty());
}

TEST_F (SlotFixture, SlotIndicesAreClampedInEveryOperation)
{
    struct Case { int index; int slot; };
    // Indices below 0 map to slot A and indices above 1 map to slot B: -1 gives A, while 2 and 5
    // give B.
    for (auto c : { Case { -1, 0 }, Case { 0, 0 }, Case { 1, 1 }, Case { 2, 1 }, Case { 5, 1 } })
    {
        SCOPED_TRACE (c.index);
        processor.setSlotPresetName (c.index, "User/Index" + juce::String (c.index));
        EXPECT_EQ (presetName (c.slot), "User/Index" + juce::String (c.index));

        // Asking for dirty while a baseline is present leaves the flag set; the single baseline
        // value lands at position 0.
        processor.setSlotMeta (c.index, "User/Meta", true, true, { 0.25f });
        EXPECT_FLOAT_EQ (processor.baseline[c.slot][0].load(), 0.25f);
        EXPECT_TRUE (processor.dirty[c.slot].load());

        juce::MemoryBlock blob;
        // Reading the clamped slot succeeds because it still holds a blob.
        EXPECT_TRUE (processor.getSlotStateBlob (c.index, blob));
        // Reset brings back the default name and clears the dirty flag, which the next case then
        // sets again.
        EXPECT_TRUE (processor.resetSlotToDefaults (c.index));
        EXPECT_FALSE (processor.dirty[c.slot].load());
        EXPECT_EQ (presetName (c.slot), "Factory/Default");
    }

    // Copying a slot onto itself (5 means B) changes nothing.
    set (inputGain, 4.0f);
    processor.setSlotPresetName (1, "User/Keep");
    const auto before = allValues();
    EXPECT_TRUE (processor.copySlot (1, 1));
    EXPECT_TRUE (processor.copySlot (5, 1));
    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (presetName (1), "User/Keep");
}

TEST_F (SlotFixture, FailedApplyLeavesParametersClearsFlagsAndRefreshesOnce)
{
    set (inputGain, 7.0f);
    set (hpfHz, 250.0f);

    // Starts from a real captured blob and pads it with zeros to one byte over the limit, so only
    // its size can make it fail.
    juce::MemoryBlock oversized;
    processor.captureStateBlob (oversized);
    oversized.setSize (StateSerialisation::maxStateBlobBytes + 1, true);

    // The root has the wrong type but carries a parameter value that would show if the tree were
    // applied.
    juce::ValueTree foreign ("SOMETHINGELSE");
    foreign.appendChild (juce::ValueTree ("PARAM", { { "id", inputGain }, { "value", -20.0 } }), nullptr);

    juce::MemoryBlock garbage;
    // 800 bytes of repeated text with no binary XML header.
    for (int i = 0; i < 100; ++i)
        garbage.append ("garbage!", 8);

    struct Case { const char* name; juce::MemoryBlock blob; };
    const Case cases[] = { { "empty", {} }, { "oversized", oversized }, { "garbage", garbage },
                           { "foreign tree", blobOf (foreign) } };

    ChangeCounter changes (processor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Drains refreshes left over from earlier steps before zeroing the count, so only the
        // failed apply's own message is counted.
        ASSERT_TRUE (pumpUntilRefreshesDelivered (processor));
        changes.count = 0;
        const auto before = allValues();

        EXPECT_FALSE (processor.applyStateBlob (c.blob));
        // Both flags must be clear afterwards; the listener test below shows that either one left
        // set would stop dirty tracking.
        EXPECT_FALSE (processor.applyingState.load());
        EXPECT_FALSE (processor.suspendDirtyTracking.load());
        EXPECT_EQ (allValues(), before);
        EXPECT_TRUE (pumpUntilRefreshesDelivered (processor));
        // Even a refused apply sends exactly one change message.
        EXPECT_EQ (changes.count, 1);
    }
}

TEST_F (SlotFixture, BlobSizeLimitIsOneMebibyteInclusive)
{
    set (snapPedalSnap, 80.0f);
    juce::MemoryBlock padded;
    processor.captureStateBlob (padded);
    padded.setSize (StateSerialisation::maxStateBlobBytes, true); // the text length in the header still rules

    // The blob was captured at 80 and the live value is now moved to 20, so a successful apply
    // shows as the value going back to 80.
    set (snapPedalSnap, 20.0f);
    // A blob of exactly maxStateBlobBytes bytes is still accepted; one byte more is refused in the
    // previous test.
    EXPECT_TRUE (processor.isValidStateBlob (padded));
    EXPECT_TRUE (processor.applyStateBlob (padded));
    EXPECT_NEAR (get (snapPedalSnap), 80.0f, 0.001f);
}

TEST_F (SlotFixture, SwitchingSwapsSettingsAndRefusedSwitchReportsFalse)
{
    set (inputGain, 5.0f);
    ASSERT_TRUE (processor.switchToSlotB());
    EXPECT_FALSE (processor.isStateA.load());
    EXPECT_NEAR (get (inputGain), 0.0f, 0.001f); // B was filled at the first prepare
    set (inputGain, -5.0f);

    EXPECT_TRUE (processor.switchToSlotB()); // already live: nothing happens
    EXPECT_NEAR (get (inputGain), -5.0f, 0.001f);

    // Each switch stores the live settings in the outgoing slot before loading the other slot,
    // which is why A gives back 5 and B gives back -5.
    ASSERT_TRUE (processor.switchToSlotA());
    EXPECT_NEAR (get (inputGain), 5.0f, 0.001f);
    ASSERT_TRUE (processor.switchToSlotB());
    EXPECT_NEAR (get (inputGain), -5.0f, 0.001f);

    // Before any prepare slot B is empty: the switch is refused and A stays live, its blob refreshed.
    QuarvelAudioProcessor fresh;
    auto* gain = fresh.parameterState.getParameter (inputGain);
    gain->setValueNotifyingHost (gain->convertTo0to1 (3.0f));
    EXPECT_FALSE (fresh.switchToSlotB());
    EXPECT_TRUE (fresh.isStateA.load());
    EXPECT_NEAR (gain->convertFrom0to1 (gain->getValue()), 3.0f, 0.001f);
    EXPECT_EQ (paramValueIn (treeOf (fresh.stateBlob[0]), inputGain).getFloatValue(), 3.0f);
}

TEST_F (SlotFixture, BypassKeepsItsLiveValueThroughEverySlotOperation)
{
    // Built before any step runs, while bypass is on, so pasting it checks that a blob's bypass
    // entry is ignored.
    juce::MemoryBlock withBypassOn;
    set (bypassOn, 1.0f);
    {
        auto tree = processor.parameterState.copyState();
        withBypassOn = blobOf (tree); // a pasted blob that still carries bypassOn
    }

    struct Step { const char* name; std::function<bool()> run; };
    // The first step makes B live, and each later step acts on B, so every operation changes the
    // live settings.
    const Step steps[] = {
        { "switch", [&] { return processor.switchToSlotB(); } },
        { "copy into active", [&] { return processor.copySlot (0, 1); } },
        { "paste into active", [&] { return processor.storeBlobInSlot (1, withBypassOn); } },
        { "reset active", [&] { return processor.resetSlotToDefaults (1); } },
        { "restore", [&] {
              auto state = saveState();
              // Flips bypass after saving, so a restore that took bypass from the saved state
              // would show up as the value flipping back.
              set (bypassOn, processor.parameterState.getParameter (bypassOn)->getValue() > 0.5f ? 0.0f : 1.0f);
              const auto expected = get (bypassOn);
              processor.setStateInformation (state.getData(), (int) state.getSize());
              return get (bypassOn) == expected;
          } },
    };

    for (const auto& step : steps)
    {
        for (float bypass : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (juce::String (step.name) + " bypass " + juce::String (bypass));
            set (bypassOn, bypass);
            const auto expected = get (bypassOn);
            EXPECT_TRUE (step.run());
            // The restore step changes bypass itself and checks it inside the step, so the outer
            // comparison is skipped for it.
            if (juce::String (step.name) != "restore")
            {
                EXPECT_EQ (get (bypassOn), expected);
            }
        }
    }
}

TEST_F (SlotFixture, StoredAndCapturedBlobsCarryNoSlotMetadata)
{
    auto tree = processor.parameterState.copyState();
    // Slot metadata properties and a changed inputGain are planted in the tree; of these, only the
    // parameter value is expected to survive storing.
    tree.setProperty ("isStateA", true, nullptr);
    tree.setProperty ("presetName", "User/Sneaky", nullptr);
    for (auto child : tree)
        if (child.getProperty ("id").toString() == inputGain)
            child.setProperty ("value", 9.0, nullptr);

    ASSERT_TRUE (processor.storeBlobInSlot (1, blobOf (tree)));
    juce::MemoryBlock stored, captured;
    ASSERT_TRUE (processor.getSlotStateBlob (1, stored));
    processor.captureStateBlob (captured);

    // stateBlob[1] is the stored blob itself, checked alongside the copies that the two getters
    // return.
    for (const auto* blob : { &stored, &captured, &processor.stateBlob[1] })
    {
        const auto decoded = treeOf (*blob);
        ASSERT_TRUE (decoded.isValid());
        EXPECT_FALSE (decoded.hasProperty ("isStateA"));
        EXPECT_FALSE (decoded.hasProperty ("presetName"));
        // No stored or captured blob carries a bypassOn entry.
        EXPECT_TRUE (paramValueIn (decoded, bypassOn).isEmpty());
    }
    EXPECT_EQ (paramValueIn (treeOf (stored), inputGain).getFloatValue(), 9.0f);
    EXPECT_NEAR (get (inputGain), 0.0f, 0.001f); // B is not live
}

TEST_F (SlotFixture, EditedFlagFollowsDisplayedPrecision)
{
    struct Case { const char* id; float base, changed; bool edited; };
    // Whole-number parameters compare rounded values, so 1000.4 still shows 1000 and stays
    // unedited, while 1000.6 shows 1001. inputGain shows two decimals, so 1.004 shows 1.00
    // (unedited) and 1.01 is edited.
    for (auto c : { Case { hpfHz, 1000.0f, 1000.4f, false }, Case { hpfHz, 1000.0f, 1000.6f, true },
                    Case { lpfHz, 5000.0f, 5000.3f, false }, Case { globalMix, 50.0f, 51.0f, true },
                    Case { inputGain, 1.0f, 1.004f, false }, Case { inputGain, 1.0f, 1.01f, true },
                    Case { limiterButton, 0.0f, 2.0f, true } })
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.changed));
        set (c.id, c.base);
        // The baseline is taken after the base value is set, so the flag starts clear, and going
        // back to the base value clears it again.
        processor.captureSlotBaseline (0);
        EXPECT_FALSE (processor.dirty[0].load());
        set (c.id, c.changed);
        EXPECT_EQ (processor.dirty[0].load(), c.edited);
        set (c.id, c.base);
        EXPECT_FALSE (processor.dirty[0].load());
    }

    // Bypass never marks a slot edited; a slot without a baseline never becomes edited.
    set (bypassOn, 1.0f);
    EXPECT_FALSE (processor.dirty[0].load());
    // With the baseline flag passed as false, the slot has no baseline, and the later gain change
    // leaves dirty clear.
    processor.setSlotMeta (0, "User/X", false, false, {});
    set (inputGain, 12.0f);
    EXPECT_FALSE (processor.dirty[0].load());
}

TEST_F (SlotFixture, SetSlotMetaSanitisesNamesFlagsAndBaselines)
{
    // The dirty request is dropped because no baseline is kept. The name is trimmed of surrounding
    // whitespace. Baseline values are clamped into 0..1, so -0.5 becomes 0 and 1.5 becomes 1, and
    // positions past the list become zero.
    processor.setSlotMeta (1, "  User/Spaced \t", true, false, { -0.5f, 1.5f, 0.25f });
    EXPECT_EQ (presetName (1), "User/Spaced");
    EXPECT_FALSE (processor.dirty[1].load()); // no baseline: never edited
    EXPECT_FALSE (processor.hasBaseline[1].load());
    EXPECT_FLOAT_EQ (processor.baseline[1][0].load(), 0.0f);
    EXPECT_FLOAT_EQ (processor.baseline[1][1].load(), 1.0f);
    EXPECT_FLOAT_EQ (processor.baseline[1][2].load(), 0.25f);
    for (int i = 3; i < ParamIDs::numSlotParameters; ++i)
        EXPECT_FLOAT_EQ (processor.baseline[1][i].load(), 0.0f);

    processor.setSlotMeta (1, "x", true, true, {});
    EXPECT_TRUE (processor.dirty[1].load());

    // Empty or whitespace-only names fall back to Factory/Default through both name setters.
    for (auto blank : { "", "   ", "\t\n" })
    {
        processor.setSlotPresetName (0, blank);
        EXPECT_EQ (presetName (0), "Factory/Default");
        processor.setSlotPresetNames (blank, blank);
        EXPECT_EQ (presetName (1), "Factory/Default");
    }
}

TEST_F (SlotFixture, CopyCarriesSettingsNameFlagsAndBaseline)
{
    // The baseline holds 7.5 and the live value is 8, so A is edited before the copy.
    set (snapPedalSensitivity, 7.5f);
    processor.captureSlotBaseline (0);
    set (snapPedalSensitivity, 8.0f); // now edited
    processor.setSlotPresetName (0, "User/Source");

    ASSERT_TRUE (processor.copySlot (0, 1));
    EXPECT_EQ (presetName (1), "User/Source");
    EXPECT_TRUE (processor.dirty[1].load());
    EXPECT_TRUE (processor.hasBaseline[1].load());
    for (int i = 0; i < ParamIDs::numSlotParameters; ++i)
        EXPECT_FLOAT_EQ (processor.baseline[1][i].load(), processor.baseline[0][i].load());

    ASSERT_TRUE (processor.switchToSlotB());
    EXPECT_NEAR (get (snapPedalSensitivity), 8.0f, 0.001f);
    EXPECT_TRUE (processor.dirty[1].load()); // recomputed against the copied baseline
}

TEST_F (SlotFixture, ResetChangesLiveSettingsOnlyForTheActiveSlot)
{
    set (outputGain, -6.0f);
    set (lpfHz, 3000.0f);
    set (bypassOn, 1.0f);

    // Resetting the inactive slot B changes only its stored blob, which now holds outputGain 0,
    // while the live outputGain stays at -6.
    ASSERT_TRUE (processor.resetSlotToDefaults (1));
    EXPECT_NEAR (get (outputGain), -6.0f, 0.001f);
    EXPECT_EQ (paramValueIn (treeOf (processor.stateBlob[1]), outputGain).getFloatValue(), 0.0f);

    processor.setSlotPresetName (0, "User/Mine");
    // Resetting the live slot A puts every parameter except bypassOn at its default and takes a
    // fresh baseline, so the slot is not dirty.
    ASSERT_TRUE (processor.resetSlotToDefaults (0));
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged->getParameterID() != bypassOn)
        {
            EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1.0e-6f) << ranged->getParameterID();
        }
    }
    EXPECT_EQ (get (bypassOn), 1.0f);
    EXPECT_EQ (presetName (0), "Factory/Default");
    EXPECT_FALSE (processor.dirty[0].load());
    EXPECT_TRUE (processor.hasBaseline[0].load());
    EXPECT_FLOAT_EQ (processor.baseline[0][8].load(), param (lpfHz).getDefaultValue());
}

TEST_F (SlotFixture, SlotStateTreeReadsLiveSettingsForTheActiveSlot)
{
    // For the live slot the tree comes from the current parameters, so a value set after the last
    // store still appears.
    set (msDelayForPhase, 2.5f);
    juce::ValueTree tree;
    ASSERT_TRUE (processor.getSlotStateTree (0, tree));
    EXPECT_NEAR (paramValueIn (tree, msDelayForPhase).getFloatValue(), 2.5f, 0.001f);

    processor.stateBlob[1].reset();
    // An empty slot gives false and leaves the output tree invalid.
    EXPECT_FALSE (processor.getSlotStateTree (1, tree));
    EXPECT_FALSE (tree.isValid());
}

TEST_F (SlotFixture, HostileXmlInABlobIsRefusedQuickly)
{
    // Five inputs follow: 200000 nested opening tags, one element with 100000 attributes, entities
    // defined in terms of other entities, ampersand markup around elements, and a processing
    // instruction followed by text.
    const auto deep = juce::String::repeatedString ("<QUARVELParamsV1>", 200000);
    juce::MemoryOutputStream attributes;
    attributes << "<QUARVELParamsV1 ";
    for (int i = 0; i < 100000; ++i)
        attributes << "a" << i << "=\"\" ";
    attributes << "/>";
    const auto manyAttributes = attributes.toString();
    const juce::String laughs ("<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                               "<QUARVELParamsV1 x=\"&b;\"/>");
    const juce::String entityMarkup ("<QUARVELParamsV1>&<a><a><a>;</QUARVELParamsV1>");
    // JUCE's parser loops for ever on a processing instruction followed by text inside an element.
    const juce::String strayInstruction ("<QUARVELParamsV1><?a?>text</QUARVELParamsV1>");

    for (const auto& text : { deep, manyAttributes, laughs, entityMarkup, strayInstruction })
    {
        SCOPED_TRACE (text.substring (0, 40));
        // The timing covers both the validity check and the apply.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_FALSE (processor.isValidStateBlob (binaryXmlOfText (text)));
        EXPECT_FALSE (processor.applyStateBlob (binaryXmlOfText (text)));
        // A runaway parse never ends; the bound is the shared deadline, not a speed goal a busy
        // sanitizer build could miss.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, (double) testsupport::eventTimeoutMs);
    }

    // An overlong UTF-8 form passes JUCE's own check, and its string code then miscounts the text.
    auto overlong = binaryXmlOfText ("<QUARVELParamsV1 a=\"xx\"/>");
    auto* bytes = static_cast<juce::uint8*> (overlong.getData());
    // Offset 8 skips the two ints that binaryXmlOfText writes before the text. Text positions 20
    // and 21 are the two characters of the attribute value, so the byte count in the header stays
    // correct.
    bytes[8 + 20] = 0xc0;
    bytes[8 + 21] = 0xaf; // '/' written in two bytes
    EXPECT_EQ (StateSerialisation::parseBinaryXml (overlong.getData(), overlong.getSize()), nullptr);

    // The same guard accepts what JUCE itself writes, entities included.
    processor.setSlotPresetName (0, "User/a<b>&\"c\"");
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ASSERT_NE (StateSerialisation::parseBinaryXml (state.getData(), state.getSize()), nullptr);
}

TEST_F (SlotFixture, AppliedValuesAreWhatTheParametersHold)
{
    // A damaged blob must not hand the host a NaN, nor leave the tree saying something else.
    struct Case { const char* id; const char* text; float expected; };
    // Text outside a parameter's range lands at an end of the range, and non-finite text gives a
    // finite value. For example, hpfHz "-5" gives 10 and globalMix "inf" gives 100.
    const Case cases[] = { { snapPedalOutput, "77.0", 16.0f }, { hpfHz, "-5", 10.0f },
                           { inputGain, "nan", 0.0f }, { globalMix, "inf", 100.0f },
                           { filterButton, "5.0", 1.0f }, { msDelayForPhase, "1.004", 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.text);
        // Each case starts from the middle of the parameter's range before the damaged text is
        // applied.
        set (c.id, 0.5f * (param (c.id).getNormalisableRange().start + param (c.id).getNormalisableRange().end));
        auto tree = processor.parameterState.copyState();
        for (auto child : tree)
            if (child.getProperty ("id").toString() == c.id)
                child.setProperty ("value", c.text, nullptr);

        ASSERT_TRUE (processor.applyStateBlob (blobOf (tree)));
        EXPECT_TRUE (std::isfinite (param (c.id).getValue()));
        EXPECT_NEAR (get (c.id), c.expected, 1.0e-4f);

        juce::MemoryBlock captured;
        // The captured blob must hold the same value, so the tree agrees with the parameter.
        processor.captureStateBlob (captured);
        EXPECT_NEAR (paramValueIn (treeOf (captured), c.id).getFloatValue(), c.expected, 1.0e-4f);
    }
}

TEST_F (SlotFixture, RepeatedAttributesMakeABlobInvalid)
{
    juce::MemoryBlock blob;
    processor.captureStateBlob (blob);
    // Adds a second value attribute to each parameter whose value reads 0.0; the binary framing
    // carries this text unchanged.
    auto text = treeOf (blob).toXmlString().replace ("value=\"0.0\"", "value=\"0.0\" value=\"5.0\"");

    EXPECT_FALSE (processor.isValidStateBlob (binaryXmlOfText (text)));
    // The untouched blob is still valid, so only the repeated attribute makes the difference.
    EXPECT_TRUE (processor.isValidStateBlob (blob));
}

TEST_F (SlotFixture, CaptureAfterApplyingAPartialBlobGivesTheLiveSettingsBack)
{
    set (outputGain, 5.0f);
    set (snapPedalSnap, 70.0f);

    // outputGain missing and snapPedalSnap without a value both take their defaults.
    auto tree = processor.parameterState.copyState();
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        if (child.getProperty ("id").toString() == outputGain)
            tree.removeChild (i, nullptr);
        else if (child.getProperty ("id").toString() == snapPedalSnap)
            child.removeProperty ("value", nullptr);
    }
    ASSERT_TRUE (processor.applyStateBlob (blobOf (tree)));
    // The defaults expected here are 0 for outputGain and 50 for snapPedalSnap.
    EXPECT_NEAR (get (outputGain), 0.0f, 1.0e-4f);
    EXPECT_NEAR (get (snapPedalSnap), 50.0f, 1.0e-4f);

    juce::MemoryBlock captured;
    processor.captureStateBlob (captured);
    // Capture writes the defaults out explicitly, so applying the captured blob restores them even
    // after the live value has moved, as the last check shows.
    EXPECT_NEAR (paramValueIn (treeOf (captured), outputGain).getFloatValue(), 0.0f, 1.0e-4f);
    EXPECT_NEAR (paramValueIn (treeOf (captured), snapPedalSnap).getFloatValue(), 50.0f, 1.0e-4f);

    set (outputGain, -2.0f);
    ASSERT_TRUE (processor.applyStateBlob (captured));
    EXPECT_NEAR (get (outputGain), 0.0f, 1.0e-4f);
}

TEST_F (SlotFixture, ASlotOrHostStateLackingAParameterGivesItItsDefault)
{
    // Slot B is stored without lpfHz; A's live setting must not show through when B becomes live.
    set (lpfHz, 3000.0f);
    auto tree = processor.parameterState.copyState();
    removeParam (tree, lpfHz);
    ASSERT_TRUE (processor.storeBlobInSlot (1, blobOf (tree)));
    ASSERT_TRUE (processor.switchToSlotB());
    // Expects lpfHz's default of 20000, not the 3000 that A had live.
    EXPECT_NEAR (get (lpfHz), 20000.0f, 1.0e-3f);

    // A host state whose active slot lacks hpfHz restores it at its default too.
    ASSERT_TRUE (processor.switchToSlotA());
    auto state = stateXml (saveState());
    ASSERT_NE (state, nullptr);
    juce::MemoryBlock savedA;
    // The host state holds slot A as base64 text inside a STATE_A element; it is decoded, edited
    // and written back in place.
    ASSERT_TRUE (savedA.fromBase64Encoding (state->getChildByName ("STATE_A")->getAllSubText()));
    auto slotA = treeOf (savedA);
    ASSERT_TRUE (slotA.isValid());
    removeParam (slotA, hpfHz);
    const auto withoutHpf = blobOf (slotA);
    state->getChildByName ("STATE_A")->deleteAllTextElements();
    state->getChildByName ("STATE_A")->addTextElement (withoutHpf.toBase64Encoding());
    // Set after saving, so only a default coming from the restore can bring hpfHz to 10.
    set (hpfHz, 400.0f);
    const auto data = binaryOf (*state);
    processor.setStateInformation (data.getData(), (int) data.getSize());
    EXPECT_NEAR (get (hpfHz), 10.0f, 1.0e-3f);
    EXPECT_NEAR (get (lpfHz), 3000.0f, 1.0e-3f); // present in the state: restored as saved
}

TEST_F (SlotFixture, TreesWithinTheElementLimitRoundTripAndLargerOnesAreRefused)
{
    // Unknown PARAM children survive an apply, which also writes out every missing parameter: the
    // limit counts those, and what is captured must always be readable again.
    constexpr int allParameters = ParamIDs::numSlotParameters + 1;
    for (int elements : { StateSerialisation::maxStateTreeElements, StateSerialisation::maxStateTreeElements + 1 })
    {
        SCOPED_TRACE (elements);
        juce::ValueTree tree (StateSerialisation::parameterStateType);
        // Starting at 1 + allParameters leaves room for the root and for every parameter the apply
        // writes in. With a limit of N, there are N - 1 - allParameters unknown children, and the
        // tree after the apply has exactly N elements.
        for (int i = 1 + allParameters; i < elements; ++i)
            tree.appendChild (juce::ValueTree ("PARAM", { { "id", "unknown" + juce::String (i) }, { "value", 1.0 } }), nullptr);

        const bool accepted = elements <= StateSerialisation::maxStateTreeElements;
        EXPECT_EQ (processor.applyStateBlob (blobOf (tree)), accepted);
        if (accepted)
        {
            juce::MemoryBlock captured;
            processor.captureStateBlob (captured);
            // The children exclude the root and bypassOn, so a tree of N elements yields N - 2
            // children.
            EXPECT_EQ (treeOf (captured).getNumChildren(), elements - 2); // bypassOn is left out
            EXPECT_TRUE (processor.applyStateBlob (captured));
        }
    }
}

TEST_F (SlotFixture, ABypassEntryInABlobNeverTouchesTheBypass)
{
    // The parameter state connects any child by its "id", PARAM or not.
    struct ChangeCount : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        std::atomic<int> changes { 0 };
    } bypassChanges;

    auto tree = processor.parameterState.copyState();
    // A non-PARAM child carrying bypassOn's id and the value 1; the apply must neither change the
    // bypass nor notify its listener.
    tree.appendChild (juce::ValueTree ("OTHER", { { "id", bypassOn }, { "value", 1.0 } }), nullptr);
    param (bypassOn).addListener (&bypassChanges);
    EXPECT_TRUE (processor.applyStateBlob (blobOf (tree)));
    param (bypassOn).removeListener (&bypassChanges);

    EXPECT_EQ (bypassChanges.changes.load(), 0);
    EXPECT_EQ (get (bypassOn), 0.0f);
}

TEST_F (SlotFixture, ListenerIgnoresChangesWhileLoadingOrSuppressedAndTracksTheActiveSlot)
{
    // A baseline is needed, or no change could mark A dirty.
    processor.captureSlotBaseline (0);

    for (auto* flag : { &processor.applyingState, &processor.suspendDirtyTracking })
    {
        flag->store (true);
        set (inputGain, 9.0f);
        flag->store (false);
        EXPECT_FALSE (processor.dirty[0].load());
        // Returns inputGain to 0, the value it had when the baseline was taken, before the next
        // flag is tried.
        set (inputGain, 0.0f);
    }

    // A deadline in the future holds tracking off; 0 means none, whatever the counter reads.
    processor.dirtySuppressUntilMs = juce::Time::getMillisecondCounter() + 60000;
    set (inputGain, 9.0f);
    EXPECT_FALSE (processor.dirty[0].load());
    processor.dirtySuppressUntilMs = 0;
    set (inputGain, 8.0f);
    EXPECT_TRUE (processor.dirty[0].load());

    // With B live, only B's flag follows the parameters.
    ASSERT_TRUE (processor.switchToSlotB());
    // Takes a fresh baseline for B once B is live.
    processor.captureSlotBaseline (1);
    const auto aWasDirty = processor.dirty[0].load();
    set (globalMix, 20.0f);
    EXPECT_TRUE (processor.dirty[1].load());
    // Only B's flag may move; A's keeps whatever it held before.
    EXPECT_EQ (processor.dirty[0].load(), aWasDirty);
}

TEST (EditedFlagComparison, NumbersCompareAsTheirShownTextsDo)
{
    // The edited flag compares what the value shows; the comparison must agree with the texts
    // exactly, ties and negative zeros included, without building them.
    const auto textOf = [] (const juce::String& id, double v) {
        for (auto* whole : { hpfHz, lpfHz, globalMix, limiterButton, filterButton, wetPolarity, channelMode })
            if (id == whole)
                return juce::String (juce::roundToInt (v));
        return juce::String (v, 2);
    };

    struct Case { const char* id; double a, b; };
    // Hand-picked ties: 0.125 against 0.12 and 0.13 sits half-way at two decimals, -0.004 and -0.0
    // against 0.0 check negative zero, and 1000.5 and 1001.5 check whole-number ties.
    std::vector<Case> cases = { { inputGain, 0.125, 0.12 }, { inputGain, 0.125, 0.13 }, { inputGain, 0.135, 0.14 },
                                { inputGain, 1.005, 1.0 }, { inputGain, 1.005, 1.01 }, { inputGain, -0.001, 0.001 },
                                { inputGain, -0.004, 0.0 }, { inputGain, -0.0, 0.0 }, { outputGain, 2.675, 2.67 },
                                { hpfHz, 1000.5, 1000.0 }, { hpfHz, 1001.5, 1002.0 }, { globalMix, -0.4, 0.4 } };
    // A fixed seed keeps the random cases the same on every run.
    juce::Random random (42);
    for (int i = 0; i < 20000; ++i)
    {
        // a lies in [-30, 30).
        const auto a = (random.nextDouble() - 0.5) * 60.0;
        // Near neighbours, and values on the half-hundredth where rounding decides.
        const auto b = i % 2 == 0 ? a + (random.nextDouble() - 0.5) * 0.02 : std::round (a * 200.0) / 200.0;
        // Cycles through one whole-number id and two ids shown with two decimals.
        cases.push_back ({ i % 3 == 0 ? hpfHz : (i % 3 == 1 ? snapPedalSnap : msDelayForPhase), a, b });
    }

    for (const auto& c : cases)
        ASSERT_EQ (QuarvelAudioProcessor::showsSameValue (c.id, c.a, c.b), textOf (c.id, c.a) == textOf (c.id, c.b))
            << c.id << " " << juce::String (c.a, 17) << " " << juce::String (c.b, 17);
}

TEST_F (SlotFixture, AutomationFromAnotherThreadMarksTheSlotAndRefreshesOnce)
{
    processor.captureSlotBaseline (0);
    ASSERT_TRUE (pumpUntilRefreshesDelivered (processor));
    ChangeCounter changes (processor);

    // Three changes come from a thread other than the message thread; the test expects them to
    // reach listeners as one change message, through the processor's timer.
    std::thread automation ([this] {
        for (float mix : { 30.0f, 100.0f, 30.0f })
            set (globalMix, mix);
    });
    automation.join();
    // The dirty flag is already set right after the join, before any message is pumped.
    EXPECT_TRUE (processor.dirty[0].load());

    EXPECT_TRUE (pumpUntilRefreshesDelivered (processor)); // through the processor's timer
    EXPECT_EQ (changes.count, 1);
}
