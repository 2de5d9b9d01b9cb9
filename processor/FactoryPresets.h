#pragma once

#include <juce_core/juce_core.h>

/** The five factory presets, compiled in and written to the Factory folder once per process. */
namespace FactoryPresets
{
/** File names of the factory presets, in the order they are written. */
inline constexpr const char* fileNames[] = { "Default.havrel", "Punchy Pancakes.havrel", "Glue Factory.havrel",
                                             "Drumzilla Hug.havrel", "Whisper Smasher.havrel" };
inline constexpr int numPresets = 5;

/** The exact text of one factory preset file (line feeds only). */
juce::String makePresetXml (float inputGainDb, float outputGainDb, float sensitivity, float snap, float pedalOutputDb,
                            float mixPercent, float hpfCutoffHz, float lpfCutoffHz, int limiterIndex, int filterPlacementIndex,
                            float delayMs);

/** The text of the factory preset with this file name (exact case), or empty for any other name. */
juce::String factoryPresetText (const juce::String& fileName);
} // namespace FactoryPresets
