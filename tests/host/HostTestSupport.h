#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Loads the built VST3 bundle through JUCE's hosting classes, as a host does. */
namespace HostTest
{
juce::File bundle();
juce::PluginDescription describe();
std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512);

/** The hosted parameter whose name and group path match, or null. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance&, const juce::String& name,
                                              const juce::String& groupName = {});

/** Sets a parameter from its real value (converted with the plug-in's own text parsing). */
void setNormalised (juce::AudioProcessorParameter&, float normalised);

bool allFinite (const juce::AudioBuffer<float>&);

/** The instance's state as the host saves it. */
juce::MemoryBlock stateOf (juce::AudioPluginInstance&);

/** JUCE's VST3 host wraps the plug-in's own state as base-64 text in a VST3PluginState element:
    the plug-in's element, or null. */
std::unique_ptr<juce::XmlElement> pluginElement (const juce::MemoryBlock& hostedState);

/** The hosted state with the plug-in's element replaced. */
juce::MemoryBlock withPluginElement (const juce::MemoryBlock& hostedState, const juce::XmlElement& ours);

/** One silent stereo block of 512 samples. */
void processOneBlock (juce::AudioPluginInstance&);
} // namespace HostTest
