// Button actions, the side panels and visibility.
#include "QuarvelAudioProcessorEditor.h"

void QuarvelAudioProcessorEditor::buttonClicked (juce::Button*) {}
void QuarvelAudioProcessorEditor::toggleInfoPanel() {}
void QuarvelAudioProcessorEditor::setAdvancedPanelVisible (bool) {}
void QuarvelAudioProcessorEditor::releaseMenuHoverLocks() {}
void QuarvelAudioProcessorEditor::mouseDown (const juce::MouseEvent&) {}
void QuarvelAudioProcessorEditor::visibilityChanged() {}
void QuarvelAudioProcessorEditor::parentHierarchyChanged() {}
void QuarvelAudioProcessorEditor::componentVisibilityChanged (juce::Component&) {}
void QuarvelAudioProcessorEditor::componentBeingDeleted (juce::Component&) {}
void QuarvelAudioProcessorEditor::HavrelGlobalMouseCloser::mouseDown (const juce::MouseEvent&) {}
void QuarvelAudioProcessorEditor::stepPreset (int) {}
bool QuarvelAudioProcessorEditor::isOutsideInfoPanel (juce::Point<int>) const { return false; }
bool QuarvelAudioProcessorEditor::acceptOutsideClick (juce::uint32, juce::Point<int>) { return false; }

std::function<void (const juce::URL&)>& QuarvelAudioProcessorEditor::linkOpener()
{
    static std::function<void (const juce::URL&)> opener = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    return opener;
}
