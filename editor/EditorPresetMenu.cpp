// The preset menu: a call-out box with the grouped preset list.
#include "QuarvelAudioProcessorEditor.h"

void QuarvelAudioProcessorEditor::showPresetMenu() {}
void QuarvelAudioProcessorEditor::closePresetMenu() { presetMenuBox = nullptr; }
void QuarvelAudioProcessorEditor::togglePresetMenu() {}
bool QuarvelAudioProcessorEditor::isPresetMenuReopenBlocked() const { return false; }
void QuarvelAudioProcessorEditor::blockPresetMenuReopen() {}
