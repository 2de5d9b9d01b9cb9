// The cached preset list and the rules on preset keys.
#include "QuarvelAudioProcessorEditor.h"

#include "PresetStore.h"
#include "QuarvelAudioProcessor.h"

#include <algorithm>

// The category is the text before the first slash and the name is the text after the last one, so
// middle parts are dropped: "Factory/Bass/Deep" gives "Factory" and "Deep".
bool splitPresetKey (const juce::String& key, juce::String& category, juce::String& name)
{
    const int first = key.indexOfChar ('/');
    // Fails with no slash (first is -1), with a leading slash (0), or with a trailing one: for
    // "Factory/" first is 7 and the length is 8.
    if (first <= 0 || first >= key.length() - 1)
        return false;

    category = key.substring (0, first);
    name = key.substring (key.lastIndexOfChar ('/') + 1);
    // "A/B/" gets past the index check, but its name is empty, so it still fails here.
    return category.isNotEmpty() && name.isNotEmpty();
}

bool isFactoryPresetKey (const juce::String& key)
{
    // The match ignores case, so "factory/x" also counts as a factory key and cannot be deleted.
    return key.startsWithIgnoreCase ("Factory/");
}

void QuarvelAudioProcessorEditor::rebuildPresetList()
{
    // Without a store the list stays as it is and is not marked valid, so later callers try to
    // rebuild it again.
    if (presetStore == nullptr)
        return;

    presetList.clear();
    for (const auto& listed : presetStore->listPresetNames())
    {
        const auto key = listed.trim();
        if (key.isEmpty())
            continue;

        juce::String category, name;
        // The display name is the last part of the key, or the whole key when it does not split.
        presetList.push_back ({ key, splitPresetKey (key, category, name) ? name : key });
    }

    // compareNatural with false ignores case and compares runs of digits as numbers, so "Preset 2"
    // sorts before "Preset 10".
    std::sort (presetList.begin(), presetList.end(),
               [] (const PresetEntry& a, const PresetEntry& b) { return a.key.compareNatural (b.key, false) < 0; });

    const bool hasDefault = std::any_of (presetList.begin(), presetList.end(),
                                         [] (const PresetEntry& e) { return e.key.equalsIgnoreCase ("Factory/Default"); });
    // The default is appended after sorting, so when the store does not list it, it always sits
    // last.
    if (! hasDefault)
        presetList.push_back ({ "Factory/Default", "Default" });

    presetListValid = true;
}

juce::File QuarvelAudioProcessorEditor::presetFileForKey (const juce::String& key) const
{
    // An empty key or a missing store gives a default File, whose empty path makes
    // presetFileExists report false.
    if (presetStore == nullptr || key.isEmpty())
        return {};
    return presetStore->resolvePresetFile (key);
}

bool QuarvelAudioProcessorEditor::presetFileExists (const juce::String& key) const
{
    const auto file = presetFileForKey (key);
    return file.getFullPathName().isNotEmpty() && file.existsAsFile();
}

// Tries "Factory/Default", then "Default", then the first listed key that has a file. If none has
// one, "Factory/Default" is returned anyway.
juce::String QuarvelAudioProcessorEditor::fallbackPresetKey()
{
    if (! presetListValid)
        rebuildPresetList();

    if (presetFileExists ("Factory/Default"))
        return "Factory/Default";
    if (presetFileExists ("Default"))
        return "Default";

    for (const auto& entry : presetList)
        if (presetFileExists (entry.key))
            return entry.key;

    return "Factory/Default";
}

void QuarvelAudioProcessorEditor::refreshSlotPresetKey (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    juce::String names[2];
    audioProcessor.getSlotPresetNames (names[0], names[1]);
    // The slot's own name from the processor is preferred. Only an empty one falls back to the
    // state's "presetName" property.
    auto name = names[slot].trim();

    // copyState reads the tree under the parameter state's lock; a host thread may replace it.
    if (name.isEmpty())
        name = audioProcessor.parameterState.copyState().getProperty ("presetName").toString().trim();

    // When both sources are empty, the mirror keeps its previous key.
    if (name.isNotEmpty())
        slotMirrors[(size_t) slot].presetKey = name;
}

// An empty key shows as "Default", and a key without a slash shows whole. For example, a dirty
// "User/Warm" becomes " Warm * ".
void QuarvelAudioProcessorEditor::updatePresetNameDisplay()
{
    const auto& mirror = slotMirrors[(size_t) juce::jlimit (0, 1, activeSlot)];
    auto key = mirror.presetKey.trim();
    if (key.isEmpty())
        key = "Factory/Default";

    juce::String category, name;
    if (! splitPresetKey (key, category, name))
        name = key;
    if (name.isEmpty())
        name = "Default";
    const juce::String editedMark (" *");
    if (mirror.dirty)
        name << editedMark;

    presetNameButton.getProperties().remove ("presetTag");
    presetNameButton.getProperties().remove ("presetName");
    presetNameButton.keptSuffix = editedMark; // a long name is shortened, the mark stays visible
    presetNameButton.setButtonText (" " + name + " ");
}
