#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Preset folders, preset files and the factory presets. */
class PresetStore
{
public:
    PresetStore() = default;
};
