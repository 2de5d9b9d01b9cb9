// Editor commands reached through the shortcut keys.
#include "QuarvelAudioProcessorEditor.h"

void QuarvelAudioProcessorEditor::handleCommandMessage (int) {}
