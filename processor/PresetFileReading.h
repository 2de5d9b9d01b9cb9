#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Reading preset files that may be damaged or hostile: people share them. */
namespace PresetFileReading
{
/** The file as a value tree, with one "PARAM" child per parameter and non-finite values dropped (so those
    parameters take their defaults). Invalid when the file is too large, not strict UTF-8, not XML that
    JUCE's parser handles safely, or repeats an attribute. */
juce::ValueTree readPresetTree (const juce::File& file, juce::AudioProcessorValueTreeState& state);

} // namespace PresetFileReading
