#include "QuarvelAudioProcessor.h"

// Placeholders until the A/B slots are built.
void QuarvelAudioProcessor::captureStateBlob (juce::MemoryBlock& out) { out.reset(); }
bool QuarvelAudioProcessor::applyStateBlob (const juce::MemoryBlock&) { return false; }
bool QuarvelAudioProcessor::isValidStateBlob (const juce::MemoryBlock&) const { return false; }
bool QuarvelAudioProcessor::switchToSlotA() { return false; }
bool QuarvelAudioProcessor::switchToSlotB() { return false; }
bool QuarvelAudioProcessor::copySlot (int, int) { return false; }
bool QuarvelAudioProcessor::resetSlotToDefaults (int) { return false; }
bool QuarvelAudioProcessor::storeBlobInSlot (int, const juce::MemoryBlock&) { return false; }
void QuarvelAudioProcessor::setSlotMeta (int, const juce::String&, bool, bool, const std::vector<float>&) {}
bool QuarvelAudioProcessor::getSlotStateBlob (int, juce::MemoryBlock&) { return false; }
bool QuarvelAudioProcessor::getSlotStateTree (int, juce::ValueTree&) { return false; }
void QuarvelAudioProcessor::captureSlotBaseline (int) {}
void QuarvelAudioProcessor::updateSlotDirty (int) {}
void QuarvelAudioProcessor::setSlotPresetName (int, const juce::String&) {}
void QuarvelAudioProcessor::getSlotPresetNames (juce::String&, juce::String&) const {}
void QuarvelAudioProcessor::setSlotPresetNames (const juce::String&, const juce::String&) {}
void QuarvelAudioProcessor::fillEmptySlotsOnFirstPrepare() { slotsInitialised = true; }
