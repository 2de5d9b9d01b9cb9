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
} // namespace HostTest
