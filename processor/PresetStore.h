#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "PresetNames.h"

#include <atomic>
#include <functional>

/** Preset folders, preset keys and preset files, moving settings between disk and the parameter state.
    Message thread (or the thread that constructs the processor) only. */
class PresetStore
{
public:
    using PresetLoadedCallback = std::function<void (const juce::String& presetKey, const juce::File& file)>;

    /** Creates the preset folders, writes the factory presets (once per process) and the default
        preset file when it is missing. The flag pointers may be null. */
    PresetStore (juce::AudioProcessorValueTreeState& state, const juce::String& companyFolderName,
                 const juce::String& productFolderName, std::atomic<bool>* applyingState,
                 std::atomic<bool>* suspendDirtyTracking, PresetLoadedCallback onPresetLoaded);

    /** Loads Factory/Default.havrel when it exists. */
    void loadDefaultPreset();

    /** Every preset key below the presets folder, sorted by code point. */
    juce::StringArray listPresetNames() const;

    /** The user preset file for a name; an empty File when the name would leave the User folder. */
    juce::File userPresetFile (const juce::String& name) const;

    /** The file for a preset key or bare name; an empty File when the key points outside the presets folder.
        A listed key always gives back its own file. */
    juce::File resolvePresetFile (const juce::String& keyOrName) const;

    /** The file a preset key names itself, or an empty File outside the presets folder. Unlike
        resolvePresetFile, a key ending with the extension never falls back to the preset without it. */
    juce::File ownPresetFile (const juce::String& key) const;

    /** Whether deleting the file removes a user preset and nothing else: it exists as a file, lies in
        the User folder, and its folder, links followed, is not the Factory folder or inside it. */
    bool isDeletableUserPreset (const juce::File& file) const;

    /** The preset key of a file: its path below the presets folder, "/" separated, without extension. */
    juce::String keyForFile (const juce::File& file) const;

    /** Applies a preset file to the parameters. Returns false, changing nothing, for a missing,
        unparseable or foreign file. */
    bool loadPresetFile (const juce::File& file);

    /** Writes the current parameters to the file; on failure returns false with an error text. */
    bool savePresetFile (const juce::File& file, juce::String& error);

    /** Writes the five factory preset files, only for the first store of the process. */
    void installFactoryPresets();

    /** Writes Factory/Default.havrel from the current parameters. */
    void saveDefaultPreset();

    static constexpr const char* fileExtension = ".havrel";

private:
    juce::AudioProcessorValueTreeState& parameterState;
    std::atomic<bool>* applyingState = nullptr;
    std::atomic<bool>* suspendDirtyTracking = nullptr;
    PresetLoadedCallback onPresetLoaded;

public:
    juce::File presetsRoot, factoryFolder, userFolder;

private:
    /** The file of a key taken as it is (trimmed, "/" separated); the User folder before the Factory folder for a bare name. */
    juce::File fileForKey (const juce::String& key) const;

    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};
