// Loading, saving and deleting presets.
#include "QuarvelAudioProcessorEditor.h"

void QuarvelAudioProcessorEditor::loadPresetIntoActiveSlot (const juce::String&) {}
void QuarvelAudioProcessorEditor::showSavePresetDialog() {}
void QuarvelAudioProcessorEditor::saveUserPreset (const juce::String&) {}
void QuarvelAudioProcessorEditor::confirmDeletePreset() {}
void QuarvelAudioProcessorEditor::handleSavePresetResult (juce::Component::SafePointer<QuarvelAudioProcessorEditor>, int, juce::String&) {}
void QuarvelAudioProcessorEditor::handleDeletePresetResult (juce::Component::SafePointer<QuarvelAudioProcessorEditor>, int) {}
