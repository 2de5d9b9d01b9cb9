/*
 * Finds the built VST3 bundle, loads it through JUCE's default format manager as a host would, and
 * gives tests helpers for the resulting instance. describe feeds load. The parameter helpers look
 * up parameters by name and group and set them inside a change gesture. The state helpers work on
 * what stateOf returns: the host's XML wrapper, whose IComponent child holds the plug-in's own XML
 * as base-64 text.
 */
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace HostTest
{
juce::File bundle()
{
    // The binary sits in <bundle>/Contents/<arch>-linux.
    return juce::File (QUARVEL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

juce::PluginDescription describe()
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        if (format->getName() == "VST3")
            format->findAllTypesForFile (found, bundle().getFullPathName());
    // The check does not stop the test, so with no match an empty description is returned and load
    // then fails its own check, reporting the host's error.
    EXPECT_EQ (found.size(), 1) << bundle().getFullPathName();
    return found.isEmpty() ? juce::PluginDescription() : *found[0];
}

std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    juce::String error;
    auto instance = formats.createPluginInstance (describe(), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name,
                                              const juce::String& groupName)
{
    for (auto* p : instance.getParameters())
    {
        // With an empty group name the first parameter with this name wins; otherwise only the
        // last group getGroupsForParameter lists must be named groupName.
        if (p->getName (256) != name)
            continue;
        if (groupName.isEmpty())
            return p;
        const auto groups = instance.getParameterTree().getGroupsForParameter (p);
        if (! groups.isEmpty() && groups.getLast()->getName() == groupName)
            return p;
    }
    return nullptr;
}

void setNormalised (juce::AudioProcessorParameter& p, float normalised)
{
    // The gesture wraps the set the way a user's edit in a host would.
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    // Stops at the first NaN or infinity in any channel.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

std::unique_ptr<juce::XmlElement> pluginElement (const juce::MemoryBlock& hostedState)
{
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostedState.getData(), (int) hostedState.getSize());
    // Every failed step (not XML, no IComponent child, bad base-64) gives null rather than a
    // partial result.
    if (wrapper == nullptr)
        return {};
    auto* component = wrapper->getChildByName ("IComponent");
    if (component == nullptr)
        return {};
    juce::MemoryBlock ours;
    if (! ours.fromBase64Encoding (component->getAllSubText().trim()))
        return {};
    return juce::AudioProcessor::getXmlFromBinary (ours.getData(), (int) ours.getSize());
}

juce::MemoryBlock withPluginElement (const juce::MemoryBlock& hostedState, const juce::XmlElement& ours)
{
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostedState.getData(), (int) hostedState.getSize());
    juce::MemoryBlock oursBinary;
    juce::AudioProcessor::copyXmlToBinary (ours, oursBinary);
    // Requires that hostedState parses and that its IComponent element has a child element; the
    // plug-in's XML goes into that child's text as binary, then base-64.
    wrapper->getChildByName ("IComponent")->getFirstChildElement()->setText (oursBinary.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*wrapper, result);
    return result;
}

void processOneBlock (juce::AudioPluginInstance& instance)
{
    // Cleared, so the plug-in processes silence with an empty MIDI buffer.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}
} // namespace HostTest
