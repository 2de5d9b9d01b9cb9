// Copy and paste of a slot through the process-wide state clipboard.
#include "QuarvelAudioProcessorEditor.h"

bool QuarvelAudioProcessorEditor::copySlotStateToClipboard (int) { return false; }
bool QuarvelAudioProcessorEditor::pasteStateIntoSlot (int) { return false; }
bool QuarvelAudioProcessorEditor::clipboardHasPastableState (QuarvelAudioProcessor&) { return false; }
