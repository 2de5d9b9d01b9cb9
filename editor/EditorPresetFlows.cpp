// Loading, saving and deleting presets.
#include "QuarvelAudioProcessorEditor.h"

#include "HavrelDialogs.h"
#include "PresetNames.h"
#include "PresetStore.h"
#include "QuarvelAudioProcessor.h"

namespace
{
constexpr auto defaultPresetKey = "Factory/Default";
constexpr auto proposedPresetName = "My Preset";

bool isExistingFile (const juce::File& f)
{
    return f.getFullPathName().isNotEmpty() && f.existsAsFile();
}

/** The file a slot's preset came from: the one its last load read or its save wrote, kept with the
    slot. On disk a key read through loading's fallback looks the same as one whose own file another
    instance removed; only the slot's own record tells them apart. A slot that got its key another way
    (host state, paste, reset) has no file, and the key's own file stands, with no fallback. */
juce::File presetFileOfSlot (QuarvelAudioProcessor& processor, PresetStore* store, int slot, const juce::String& key)
{
    juce::String name;
    juce::File file;
    processor.getSlotPreset (slot, name, file);
    if (name == key.trim() && file.getFullPathName().isNotEmpty())
        return file;
    return store != nullptr ? store->ownPresetFile (key) : juce::File();
}
} // namespace

QuarvelAudioProcessorEditor::PresetFlowDialogs& QuarvelAudioProcessorEditor::presetFlowDialogs()
{
    static PresetFlowDialogs dialogs { HavrelDialog::showConfirm, HavrelDialog::showPresetName };
    return dialogs;
}

void QuarvelAudioProcessorEditor::showPresetNotice (const juce::String& title, const juce::String& message)
{
    if (auto& confirm = presetFlowDialogs().confirm)
        confirm (this, title, message, "OK", {}, [] (int) {});
}

//==============================================================================
void QuarvelAudioProcessorEditor::loadPresetIntoActiveSlot (const juce::String& key)
{
    if (presetStore == nullptr || closing)
        return;

    closePresetMenu();

    auto k = key.trim();
    if (k.isEmpty())
        k = fallbackPresetKey();

    auto file = presetFileForKey (k);
    if (! isExistingFile (file))
    {
        if (! k.equalsIgnoreCase (defaultPresetKey) && presetFileExists (defaultPresetKey))
        {
            k = defaultPresetKey;
            file = presetFileForKey (k);
        }
        if (! isExistingFile (file) && ! k.equalsIgnoreCase ("Default") && presetFileExists ("Default"))
        {
            k = "Default";
            file = presetFileForKey (k);
        }
    }

    const int slot = activeSlot;
    auto& mirror = slotMirrors[(size_t) juce::jlimit (0, 1, slot)];

    if (isExistingFile (file))
    {
        const bool wasOn = bypassParameter != nullptr && bypassParameter->getValue() > 0.5f;

        // A file that cannot be applied changed nothing: it must not look loaded (no name, baseline or flash).
        if (! presetStore->loadPresetFile (file))
        {
            updatePresetNameDisplay();
            return;
        }

        // Presets carry a bypass setting, but loading one never switches bypass.
        const float keep = wasOn ? 1.0f : 0.0f;
        if (bypassParameter != nullptr && bypassParameter->getValue() != keep)
            bypassParameter->setValueNotifyingHost (keep);

        mirror.presetKey = k;
        audioProcessor.setSlotPreset (slot, k, file);

        syncUiWithParameters();
        updateLimiterButton();
        updateFilterAndPolarityButtons();
        updateChannelModeButton();

        presetLoadFlash.setBounds (presetNameButton.getBounds());
        presetLoadFlash.toFront (false);
        presetLoadFlash.trigger (50, 300, 0.4f, 1);
        raiseTopDialog();

        if (slot == 0 || slot == 1)
        {
            mirror.hasBaseline = false;
            audioProcessor.captureSlotBaseline (slot);
            copyProcessorSlotInfo (slot);
            updatePresetNameDisplay();
        }
    }
    else
    {
        mirror.presetKey = fallbackPresetKey();
        audioProcessor.setSlotPresetName (slot, mirror.presetKey);

        syncUiWithParameters();
        updateLimiterButton();
        updateFilterAndPolarityButtons();
        updateChannelModeButton();
        showSlot (slot);
    }

    updatePresetNameDisplay();
}

//==============================================================================
void QuarvelAudioProcessorEditor::showSavePresetDialog()
{
    if (closing)
        return;

    if (! presetListValid)
        rebuildPresetList();

    juce::String initial (proposedPresetName);
    const auto active = slotMirrors[(size_t) juce::jlimit (0, 1, activeSlot)].presetKey.trim();
    if (active.isNotEmpty() && ! isFactoryPresetKey (active))
    {
        juce::String category, name;
        initial = (splitPresetKey (active, category, name) ? name : active).trim();
        if (initial.isEmpty())
            initial = proposedPresetName;
    }

    if (auto& ask = presetFlowDialogs().presetName)
    {
        const juce::Component::SafePointer<QuarvelAudioProcessorEditor> safe (this);
        ask (this, "Save Preset", "Enter a name for the new preset", initial,
             [safe] (int result, juce::String& typedName) { handleSavePresetResult (safe, result, typedName); });
    }
}

void QuarvelAudioProcessorEditor::handleSavePresetResult (juce::Component::SafePointer<QuarvelAudioProcessorEditor> safe,
                                                          int result, juce::String& typedName)
{
    if (safe == nullptr || safe->closing)
        return;

    auto& editor = *safe;
    if (result != 1)
    {
        editor.repaint();
        return;
    }

    juce::String error;
    const auto name = sanitisePresetName (typedName, error);
    if (name.isEmpty())
    {
        editor.showPresetNotice ("Invalid Name", error.isNotEmpty() ? error : "Enter a preset name to continue.");
        editor.repaint();
        return;
    }

    if (editor.presetStore != nullptr && isExistingFile (editor.presetStore->userPresetFile (name)))
    {
        if (auto& confirm = presetFlowDialogs().confirm)
            confirm (&editor, "Overwrite Preset", "\"" + name + "\" already exists. Overwrite it?", "Overwrite", "Cancel",
                     [safe, name] (int answer)
                     {
                         if (safe == nullptr || safe->closing)
                             return;
                         if (answer == 1)
                             safe->saveUserPreset (name);
                         if (safe != nullptr)
                             safe->repaint();
                     });
        return;
    }

    editor.saveUserPreset (name);
    editor.repaint();
}

void QuarvelAudioProcessorEditor::saveUserPreset (const juce::String& name)
{
    if (presetStore == nullptr || closing)
        return;

    // The write's own result decides: an older file of the same name must neither hide a failed
    // write nor be loaded over the live settings.
    const auto file = presetStore->userPresetFile (name);
    juce::String error;
    const bool written = file.getFullPathName().isNotEmpty() && presetStore->savePresetFile (file, error);
    if (! written || ! file.existsAsFile())
    {
        showPresetNotice ("Save Failed", "Could not write the preset file.\n\nPlease try a different name.");
        return;
    }

    rebuildPresetList();
    loadPresetIntoActiveSlot ("User/" + name);
}

//==============================================================================
void QuarvelAudioProcessorEditor::confirmDeletePreset()
{
    if (closing)
        return;

    if (! presetListValid)
        rebuildPresetList();

    const int slot = juce::jlimit (0, 1, activeSlot);
    const auto key = slotMirrors[(size_t) slot].presetKey;
    if (key.isEmpty())
    {
        showPresetNotice ("Delete Preset", "No preset selected. Select a preset to delete.");
        return;
    }
    if (isFactoryPresetKey (key))
    {
        showPresetNotice ("Delete Preset", "Factory presets cannot be deleted.");
        return;
    }

    if (auto& confirm = presetFlowDialogs().confirm)
    {
        const auto file = presetFileOfSlot (audioProcessor, presetStore, slot, key);
        const juce::Component::SafePointer<QuarvelAudioProcessorEditor> safe (this);
        confirm (this, "Delete Preset", "Are you sure you want to permanently delete\n\"" + key + "\"?", "Delete",
                 "Cancel", [safe, slot, key, file] (int result) { handleDeletePresetResult (safe, result, slot, key, file); });
    }
}

void QuarvelAudioProcessorEditor::handleDeletePresetResult (juce::Component::SafePointer<QuarvelAudioProcessorEditor> safe,
                                                            int result, int slot, const juce::String& key,
                                                            const juce::File& file)
{
    if (safe == nullptr || safe->closing)
        return;

    auto& editor = *safe;
    if (result != 1 || editor.presetStore == nullptr)
    {
        editor.repaint();
        return;
    }

    // The file the question stood for, not whatever the key resolves to by now: when another instance
    // removed "X.havrel.havrel" meanwhile, the key "User/X.havrel" must not reach preset X. A new file
    // written at that path since is the same preset by name, and goes.
    if (editor.presetStore->isDeletableUserPreset (file))
        file.deleteFile();

    editor.rebuildPresetList();

    // Only the slot that still shows the deleted preset falls back to the default; a slot switched
    // to or a preset stepped to meanwhile keeps its settings.
    if (editor.activeSlot == slot && editor.slotMirrors[(size_t) slot].presetKey.equalsIgnoreCase (key))
        editor.loadPresetIntoActiveSlot (defaultPresetKey);

    editor.repaint();
}
