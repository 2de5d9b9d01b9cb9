// The editor's view of the A/B slots and the slot menu.
#include "QuarvelAudioProcessorEditor.h"

#include "QuarvelAudioProcessor.h"

void QuarvelAudioProcessorEditor::copyProcessorSlotInfo (int slot)
{
    auto& mirror = slotMirrors[(size_t) slot];
    mirror.dirty = audioProcessor.dirty[slot].load();
    mirror.hasBaseline = audioProcessor.hasBaseline[slot].load();
    if (mirror.hasBaseline)
        for (size_t i = 0; i < mirror.baseline.size(); ++i)
            mirror.baseline[i] = audioProcessor.baseline[slot][i].load();
}

bool QuarvelAudioProcessorEditor::readSlotFromProcessor (int slot)
{
    if (slot != 0 && slot != 1)
        return false;

    juce::ValueTree tree;
    if (! audioProcessor.getSlotStateTree (slot, tree))
        return false;

    auto& mirror = slotMirrors[(size_t) slot];
    juce::String names[2];
    audioProcessor.getSlotPresetNames (names[0], names[1]);
    mirror.presetKey = names[slot].trim();
    if (mirror.presetKey.isEmpty())
        mirror.presetKey = "Factory/Default";

    if (audioProcessor.hasBaseline[slot].load())
    {
        for (size_t i = 0; i < mirror.baseline.size(); ++i)
            mirror.baseline[i] = audioProcessor.baseline[slot][i].load();
    }
    else
    {
        for (size_t i = 0; i < mirror.baseline.size(); ++i)
            mirror.baseline[i] = listenedParameters[i] != nullptr ? listenedParameters[i]->getValue() : 0.0f;
    }

    mirror.hasBaseline = true;
    mirror.dirty = audioProcessor.dirty[slot].load();
    return true;
}

void QuarvelAudioProcessorEditor::refreshSlotView (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    if (! readSlotFromProcessor (slot))
    {
        refreshSlotPresetKey (slot);
        copyProcessorSlotInfo (slot);
    }

    updatePresetNameDisplay();
    repaint();
}

void QuarvelAudioProcessorEditor::showSlot (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    auto& mirror = slotMirrors[(size_t) slot];
    if (! mirror.hasBaseline)
    {
        if (mirror.presetKey.trim().isEmpty())
            mirror.presetKey = "Factory/Default";
        if (! audioProcessor.hasBaseline[slot].load())
            audioProcessor.captureSlotBaseline (slot);
        copyProcessorSlotInfo (slot);
    }

    updatePresetNameDisplay();
}

void QuarvelAudioProcessorEditor::recaptureSlotBaseline (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    slotMirrors[(size_t) slot].hasBaseline = false;
    audioProcessor.captureSlotBaseline (slot);
    copyProcessorSlotInfo (slot);
    updatePresetNameDisplay();
}

bool QuarvelAudioProcessorEditor::resetSlot (int slot)
{
    const int s = juce::jlimit (0, 1, slot);
    if (! audioProcessor.resetSlotToDefaults (s))
        return false;

    refreshSlotView (s);
    return true;
}

void QuarvelAudioProcessorEditor::showSlotMenu (int, BarButton&) {}
void QuarvelAudioProcessorEditor::closeSlotMenu() { slotMenuBox = nullptr; }
