// The A/B situation travels with the host's project: save one hosted instance, restore a fresh one.
// A host only sees parameters and the state blob, so slots are set up and compared through those.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "HostedEditorSupport.h"

#include <array>

namespace
{
using HostTest::pluginElement;
using HostTest::withPluginElement;
using HostTest::stateOf;
using HostTest::processOneBlock;

/** A slot text whose settings are the given one with some parameter values replaced. */
juce::String slotTextWith (const juce::String& slotText, const juce::StringPairArray& values)
{
    // Decodes the slot's base64 text into the binary block that copyXmlToBinary wrote, parses it
    // back into XML, overwrites the value attribute of each PARAM whose id is a key in values, and
    // encodes the result again; ids the slot has no PARAM for are ignored, not added.
    juce::MemoryBlock blob;
    blob.fromBase64Encoding (slotText.trim());
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (values.containsKey (param->getStringAttribute ("id")))
            param->setAttribute ("value", values[param->getStringAttribute ("id")]);
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob.toBase64Encoding();
}

/** Gives both slots settings of their own: slot A's present ones with some values replaced in each. */
void setSlotSettings (juce::XmlElement& ours, const juce::StringPairArray& aValues, const juce::StringPairArray& bValues)
{
    const auto slotAText = ours.getChildByName ("STATE_A")->getAllSubText();
    ours.getChildByName ("STATE_A")->getFirstChildElement()->setText (slotTextWith (slotAText, aValues));
    ours.getChildByName ("STATE_B")->getFirstChildElement()->setText (slotTextWith (slotAText, bValues));
}

// Decodes a slot child the same way slotTextWith does and returns the value text of the first
// PARAM with the given id, or an empty string when no PARAM has it, which lets a test show that an
// id is absent from a slot.
juce::String slotParamValue (const juce::XmlElement& ours, const char* slotChild, const char* id)
{
    juce::MemoryBlock blob;
    blob.fromBase64Encoding (ours.getChildByName (slotChild)->getAllSubText().trim());
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return param->getStringAttribute ("value");
    return {};
}

// The window's top bar: the preset name with its edited mark, "<", ">", "A" and "B".
const juce::Rectangle<int> topBar { 136, 15, 320, 34 };
// In editor coordinates, like topBar; it lies inside the bar's 136–456 by 15–49 span and is offset
// by the window's screen position before the click.
const juce::Point<int> nextPresetButton { 360, 32 };

using HostTest::differingPixels;
using HostTest::waitUntil;
using HostTest::withHostedEditor;

/** What the top bar shows once it holds still, with the pointer away from it. */
juce::Image topBarOf (HostTest::EditorWindow& window)
{
    // The pointer is parked far from the bar so that a hover highlight never makes two captures of
    // the same state differ.
    HostTest::XInput::moveTo ({ 1200, 1000 });
    return HostTest::settledCapture (topBar + window.getScreenPosition());
}

// Hands a whole state blob to the instance, as a host does when it recalls a project.
void restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    instance.setStateInformation (state.getData(), (int) state.getSize());
}
} // namespace

// Makes slot B live, edited and automated in one instance, saves it, restores the blob into a
// second instance, and checks that every attribute and both slot texts come back while the second
// instance's bypass stays off.
TEST (HostedSlotState, RestoringIntoAFreshInstanceKeepsTheWholeABSituationButNotBypass)
{
    auto original = HostTest::load (48000.0, 512);
    ASSERT_NE (original, nullptr);
    original->prepareToPlay (48000.0, 512);

    // Slot A at +3 dB input; slot B at -6 dB and Snap 80, made live through a restore.
    auto* input = HostTest::findParameter (*original, "Input", "General");
    ASSERT_NE (input, nullptr);
    HostTest::setNormalised (*input, input->getValueForText ("3"));
    // A block is processed before the state is read, so the saved state reflects the new input
    // value.
    processOneBlock (*original);

    const auto initial = stateOf (*original);
    auto ours = pluginElement (initial);
    ASSERT_NE (ours, nullptr);
    EXPECT_EQ (ours->getTagName(), "QUARVELStateV1");
    // Slot A is live here, so its stored settings carry the +3 dB just set.
    EXPECT_EQ (slotParamValue (*ours, "STATE_A", "inputGain").getFloatValue(), 3.0f);

    const auto slotAText = ours->getChildByName ("STATE_A")->getAllSubText();
    juce::StringPairArray bValues;
    bValues.set ("inputGain", "-6.0");
    bValues.set ("snapPedalSnap", "80.0");
    // B becomes a copy of A's settings with only input gain and Snap replaced.
    ours->getChildByName ("STATE_B")->getFirstChildElement()->setText (slotTextWith (slotAText, bValues));
    ours->setAttribute ("isStateA", "0");
    ours->setAttribute ("uiShortcutsEnabled", "0");
    ours->setAttribute ("slotPresetA", "User/Alpha");
    ours->setAttribute ("slotPresetB", "Factory/Glue Factory");
    ours->setAttribute ("slotDirtyA", "1");
    ours->setAttribute ("slotHasBaselineA", "1");
    // An arbitrary baseline for A, only carried through the round trip and compared as text.
    ours->setAttribute ("slotBaselineA01", "0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1,0,0.25,0.75");
    ours->setAttribute ("slotHasBaselineB", "0");
    const auto withSlotB = withPluginElement (initial, *ours);
    original->setStateInformation (withSlotB.getData(), (int) withSlotB.getSize());
    processOneBlock (*original);
    EXPECT_EQ (input->getText (input->getValue(), 16), "-6.00");

    // Automating B away from its fresh baseline marks it edited; the plug-in's bypass goes on.
    HostTest::setNormalised (*input, input->getValueForText ("-5"));
    auto* bypass = HostTest::findParameter (*original, "Bypass", "General");
    ASSERT_NE (bypass, nullptr);
    // The bypass found by name must not be the host-facing bypass parameter, so the test exercises
    // the plug-in's own parameter.
    ASSERT_NE (bypass, original->getBypassParameter());
    HostTest::setNormalised (*bypass, 1.0f);
    processOneBlock (*original);

    const auto saved = stateOf (*original);
    const auto savedOurs = pluginElement (saved);
    ASSERT_NE (savedOurs, nullptr);
    EXPECT_EQ (savedOurs->getStringAttribute ("isStateA"), "0");
    EXPECT_EQ (savedOurs->getStringAttribute ("slotDirtyB"), "1");
    EXPECT_EQ (savedOurs->getStringAttribute ("slotHasBaselineB"), "1");
    EXPECT_EQ (slotParamValue (*savedOurs, "STATE_B", "inputGain").getFloatValue(), -5.0f);
    // An empty result means slot B's settings hold no bypassOn entry at all, so the bypass does
    // not travel with a slot.
    EXPECT_EQ (slotParamValue (*savedOurs, "STATE_B", "bypassOn"), juce::String());

    // A fresh instance with bypass off takes everything but the bypass.
    auto restored = HostTest::load (48000.0, 512);
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (48000.0, 512);
    auto* freshBypass = HostTest::findParameter (*restored, "Bypass", "General");
    ASSERT_NE (freshBypass, nullptr);
    EXPECT_EQ (freshBypass->getValue(), 0.0f);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    processOneBlock (*restored);

    EXPECT_EQ (freshBypass->getValue(), 0.0f);
    // The original instance is untouched and still bypassed.
    EXPECT_EQ (bypass->getValue(), 1.0f);
    auto* restoredInput = HostTest::findParameter (*restored, "Input", "General");
    EXPECT_EQ (restoredInput->getText (restoredInput->getValue(), 16), "-5.00");
    auto* restoredSnap = HostTest::findParameter (*restored, "Snap", "Pedal");
    EXPECT_EQ (restoredSnap->getText (restoredSnap->getValue(), 16), "80.00");

    const auto again = pluginElement (stateOf (*restored));
    ASSERT_NE (again, nullptr);
    for (int i = 0; i < savedOurs->getNumAttributes(); ++i)
    {
        const auto& name = savedOurs->getAttributeName (i);
        SCOPED_TRACE (name);
        EXPECT_EQ (again->getStringAttribute (name), savedOurs->getAttributeValue (i));
    }
    EXPECT_EQ (again->getNumAttributes(), savedOurs->getNumAttributes());
    // Both slot texts must match exactly, including the dormant slot A.
    for (auto* child : { "STATE_A", "STATE_B" })
        EXPECT_EQ (again->getChildByName (child)->getAllSubText(), savedOurs->getChildByName (child)->getAllSubText()) << child;

    EXPECT_EQ (again->getStringAttribute ("uiShortcutsEnabled"), "0");
    EXPECT_EQ (again->getStringAttribute ("slotPresetB"), "Factory/Glue Factory");
    EXPECT_EQ (again->getStringAttribute ("slotDirtyA"), "1");
    EXPECT_EQ (slotParamValue (*again, "STATE_A", "inputGain").getFloatValue(), 3.0f);

    original->releaseResources();
    restored->releaseResources();
}

// A state whose two slot texts cannot be decoded must be refused as a whole: no attribute,
// live-slot choice or preset name may be applied on its own.
TEST (HostedSlotState, AStateNeitherOfWhoseSlotsCanBeReadChangesNothing)
{
    auto instance = HostTest::load (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    // Lived in: slots of their own with user presets, B live and edited, shortcuts off.
    const auto initial = stateOf (*instance);
    auto ours = pluginElement (initial);
    ASSERT_NE (ours, nullptr);
    juce::StringPairArray aValues, bValues;
    aValues.set ("inputGain", "3.0");
    bValues.set ("inputGain", "-6.0");
    setSlotSettings (*ours, aValues, bValues);
    ours->setAttribute ("isStateA", "0");
    ours->setAttribute ("uiShortcutsEnabled", "0");
    ours->setAttribute ("slotPresetA", "User/Alpha");
    ours->setAttribute ("slotPresetB", "User/Kick");
    ours->setAttribute ("slotDirtyA", "1");
    ours->setAttribute ("slotHasBaselineA", "1");
    restore (*instance, withPluginElement (initial, *ours));
    processOneBlock (*instance);
    // This state, taken after the restore, is the reference the refused restore must leave in
    // place.
    const auto before = stateOf (*instance);
    const auto lived = pluginElement (before);
    ASSERT_NE (lived, nullptr);
    ASSERT_EQ (lived->getStringAttribute ("uiShortcutsEnabled"), "0");
    ASSERT_EQ (slotParamValue (*lived, "STATE_A", "inputGain").getFloatValue(), 3.0f);

    // A byte count below zero and one of two billion: neither slot can be read.
    auto refused = *lived;
    refused.getChildByName ("STATE_A")->getFirstChildElement()->setText ("-4.AAAA");
    refused.getChildByName ("STATE_B")->getFirstChildElement()->setText ("2000000000.AAAA");
    refused.setAttribute ("isStateA", "1");
    refused.setAttribute ("uiShortcutsEnabled", "1");
    refused.setAttribute ("slotPresetA", "User/Other");
    restore (*instance, withPluginElement (before, refused));
    processOneBlock (*instance);

    const auto after = pluginElement (stateOf (*instance));
    ASSERT_NE (after, nullptr);
    // The false argument makes the comparison also require the same attribute order.
    EXPECT_TRUE (after->isEquivalentTo (lived.get(), false)) << after->toString() << "\n---\n" << lived->toString();
    instance->releaseResources();
}

// Hosts restore their state with the plug-in window open: undo, their own presets, project recall.
TEST (HostedEditorSlots, ARestoreWithTheWindowOpenShowsTheLiveSlotAndTheNextPresetGoesIntoIt)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto instance = HostTest::load (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    // Both slots named, with settings of their own, and edited against the default's baseline.
    const auto initial = stateOf (*instance);
    auto ours = pluginElement (initial);
    ASSERT_NE (ours, nullptr);
    juce::StringPairArray aValues, bValues;
    aValues.set ("inputGain", "3.0");
    bValues.set ("inputGain", "-6.0");
    bValues.set ("snapPedalSnap", "80.0");
    setSlotSettings (*ours, aValues, bValues);
    ours->setAttribute ("slotPresetA", "User/Alpha");
    ours->setAttribute ("slotPresetB", "User/Kick");
    for (auto* slot : { "A", "B" })
    {
        ours->setAttribute (juce::String ("slotDirty") + slot, "1");
        ours->setAttribute (juce::String ("slotHasBaseline") + slot, "1");
        // Both baselines are copies of A's existing slotBaselineA01, so the other slot's baseline
        // can be compared as text after the click.
        ours->setAttribute (juce::String ("slotBaseline") + slot + "01", ours->getStringAttribute ("slotBaselineA01"));
    }
    const auto names = std::array<juce::String, 2> { "User/Alpha", "User/Kick" };
    auto stateWithLive = [&] (int slot)
    {
        ours->setAttribute ("isStateA", slot == 0 ? "1" : "0");
        return withPluginElement (initial, *ours);
    };
    const std::array<juce::MemoryBlock, 2> states { stateWithLive (0), stateWithLive (1) };

    // What a window opened on each state shows.
    std::array<juce::Image, 2> shown;
    // Reference pictures: each comes from a window opened after its state was restored, so neither
    // depends on a window following a live restore.
    for (int live : { 0, 1 })
    {
        restore (*instance, states[(size_t) live]);
        withHostedEditor (*instance, [&] (HostTest::EditorWindow& window) { shown[(size_t) live] = topBarOf (window); });
        ASSERT_TRUE (shown[(size_t) live].isValid());
    }
    // More than 100 differing pixels keeps the two references distinguishable, so the later
    // under-10-pixel matches can tell the slots apart.
    ASSERT_GT (differingPixels (shown[0], shown[1]), 100) << "the marks and the names differ";

    for (int live : { 1, 0 })
    {
        const int other = 1 - live;
        SCOPED_TRACE (live);
        restore (*instance, states[(size_t) other]);
        withHostedEditor (*instance, [&] (HostTest::EditorWindow& window)
        {
            EXPECT_TRUE (waitUntil ([&] { return differingPixels (topBarOf (window), shown[(size_t) other]) < 10; }));

            // With the window open the host restores the state that makes the other slot live.
            restore (*instance, states[(size_t) live]);
            EXPECT_TRUE (waitUntil ([&] { return differingPixels (topBarOf (window), shown[(size_t) live]) < 10; }))
                << differingPixels (topBarOf (window), shown[(size_t) live]) << " pixels differ";

            const auto restored = pluginElement (stateOf (*instance));
            ASSERT_NE (restored, nullptr);
            // Confirms that the restore made the intended slot live before the click.
            ASSERT_EQ (restored->getStringAttribute ("isStateA"), live == 0 ? "1" : "0");
            const auto slotName = [] (int slot) { return juce::String ("slotPreset") + (slot == 0 ? "A" : "B"); };
            const auto slotChild = [] (int slot) { return juce::String ("STATE_") + (slot == 0 ? "A" : "B"); };
            // Builds a name for the other slot, for example "slotBaselineB01" when other is 1.
            const auto otherAttribute = [other] (const char* prefix, const char* suffix = "")
            { return juce::String (prefix) + (other == 0 ? "A" : "B") + suffix; };

            // ">" loads the next preset into the live slot; the other keeps its name, settings,
            // baseline and edited flag.
            HostTest::XInput::click (window.getScreenPosition() + nextPresetButton);
            // Polled, because the preset load after the click is not immediate; the live slot's
            // name leaving its user preset marks the load.
            EXPECT_TRUE (waitUntil ([&]
            {
                const auto now = pluginElement (stateOf (*instance));
                return now != nullptr && now->getStringAttribute (slotName (live)) != names[(size_t) live];
            })) << "no preset was loaded into the live slot";

            const auto after = pluginElement (stateOf (*instance));
            ASSERT_NE (after, nullptr);
            EXPECT_EQ (after->getStringAttribute ("isStateA"), live == 0 ? "1" : "0");
            EXPECT_TRUE (after->getStringAttribute (slotName (live)).startsWith ("Factory/"))
                << after->getStringAttribute (slotName (live));
            // The dormant slot keeps its name, settings text, edited flag and baseline exactly as
            // restored.
            EXPECT_EQ (after->getStringAttribute (slotName (other)), names[(size_t) other]);
            EXPECT_EQ (after->getChildByName (slotChild (other))->getAllSubText(),
                       restored->getChildByName (slotChild (other))->getAllSubText());
            EXPECT_EQ (after->getStringAttribute (otherAttribute ("slotDirty")), "1");
            EXPECT_EQ (after->getStringAttribute (otherAttribute ("slotBaseline", "01")),
                       restored->getStringAttribute (otherAttribute ("slotBaseline", "01")));
        });
    }
    instance->releaseResources();
}
