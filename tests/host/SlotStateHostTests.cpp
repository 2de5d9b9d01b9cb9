// The A/B situation travels with the host's project: save one hosted instance, restore a fresh one.
// A host only sees parameters and the state blob, so slots are set up and compared through those.
#include <gtest/gtest.h>

#include "HostTestSupport.h"

namespace
{
using HostTest::pluginElement;
using HostTest::withPluginElement;
using HostTest::stateOf;
using HostTest::processOneBlock;

/** A slot text whose settings are the given one with some parameter values replaced. */
juce::String slotTextWith (const juce::String& slotText, const juce::StringPairArray& values)
{
    juce::MemoryBlock blob;
    blob.fromBase64Encoding (slotText.trim());
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (values.containsKey (param->getStringAttribute ("id")))
            param->setAttribute ("value", values[param->getStringAttribute ("id")]);
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob.toBase64Encoding();
}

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
} // namespace

TEST (HostedSlotState, RestoringIntoAFreshInstanceKeepsTheWholeABSituationButNotBypass)
{
    auto original = HostTest::load (48000.0, 512);
    ASSERT_NE (original, nullptr);
    original->prepareToPlay (48000.0, 512);

    // Slot A at +3 dB input; slot B at -6 dB and Snap 80, made live through a restore.
    auto* input = HostTest::findParameter (*original, "Input", "General");
    ASSERT_NE (input, nullptr);
    HostTest::setNormalised (*input, input->getValueForText ("3"));
    processOneBlock (*original);

    const auto initial = stateOf (*original);
    auto ours = pluginElement (initial);
    ASSERT_NE (ours, nullptr);
    EXPECT_EQ (ours->getTagName(), "QUARVELStateV1");
    EXPECT_EQ (slotParamValue (*ours, "STATE_A", "inputGain").getFloatValue(), 3.0f);

    const auto slotAText = ours->getChildByName ("STATE_A")->getAllSubText();
    juce::StringPairArray bValues;
    bValues.set ("inputGain", "-6.0");
    bValues.set ("snapPedalSnap", "80.0");
    ours->getChildByName ("STATE_B")->getFirstChildElement()->setText (slotTextWith (slotAText, bValues));
    ours->setAttribute ("isStateA", "0");
    ours->setAttribute ("uiShortcutsEnabled", "0");
    ours->setAttribute ("slotPresetA", "User/Alpha");
    ours->setAttribute ("slotPresetB", "Factory/Glue Factory");
    ours->setAttribute ("slotDirtyA", "1");
    ours->setAttribute ("slotHasBaselineA", "1");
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
    for (auto* child : { "STATE_A", "STATE_B" })
        EXPECT_EQ (again->getChildByName (child)->getAllSubText(), savedOurs->getChildByName (child)->getAllSubText()) << child;

    EXPECT_EQ (again->getStringAttribute ("uiShortcutsEnabled"), "0");
    EXPECT_EQ (again->getStringAttribute ("slotPresetB"), "Factory/Glue Factory");
    EXPECT_EQ (again->getStringAttribute ("slotDirtyA"), "1");
    EXPECT_EQ (slotParamValue (*again, "STATE_A", "inputGain").getFloatValue(), 3.0f);

    original->releaseResources();
    restored->releaseResources();
}
