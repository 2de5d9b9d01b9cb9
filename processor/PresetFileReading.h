#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Reading preset files that may be damaged or hostile: people share them. */
namespace PresetFileReading
{
/** The file as a value tree, with one "PARAM" child per parameter and non-finite values dropped (so those
    parameters take their defaults). Bytes that are not UTF-8 are read as Latin-1. Invalid when the file
    is not a regular file, is too large, is not XML that JUCE's parser handles safely, repeats an
    attribute, or holds more than a state may (see StateSerialisation::isWithinStateTreeLimits and
    StateSerialisation::fitsInStateBlob). */
juce::ValueTree readPresetTree (const juce::File& file, juce::AudioProcessorValueTreeState& state);

} // namespace PresetFileReading
