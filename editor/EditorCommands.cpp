// Editor commands reached through the shortcut keys.
#include "QuarvelAudioProcessorEditor.h"

#include "QuarvelAudioProcessor.h"

void QuarvelAudioProcessorEditor::handleCommandMessage (int commandId)
{
    switch (commandId)
    {
        case EditorCommand::toggleAdvancedPanel:
        {
            // The toggle state is flipped here because a command has no click to flip it;
            // setAdvancedPanelVisible then applies the same state.
            const bool show = ! advancedToggleButton.getToggleState();
            advancedToggleButton.setToggleState (show, juce::dontSendNotification);
            setAdvancedPanelVisible (show);
            break;
        }

        case EditorCommand::switchSlot:
            // Asks for the slot that is not live; showLiveSlot handles a refusal the same way as
            // for a button click.
            showLiveSlot (audioProcessor.isStateA.load() ? audioProcessor.switchToSlotB() : audioProcessor.switchToSlotA());
            break;

        case EditorCommand::toggleBypass:
            if (auto* bypass = findParameter (ParamIDs::bypassOn))
            {
                // One begin/end gesture around the change, so the host records a single edit.
                // Values below 0.5 count as off and become on.
                bypass->beginChangeGesture();
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
                bypass->endChangeGesture();
            }
            break;

        case EditorCommand::copySlotToOther:
        {
            const int from = audioProcessor.isStateA.load() ? 0 : 1;
            const int to = 1 - from;
            bool copied = false;
            try
            {
                // Copies the live slot into the other one.
                copied = audioProcessor.copySlot (from, to);
            }
            catch (...)
            {
                copied = false; // reported by the flash like any failed copy
            }

            if (copied)
                refreshSlotView (to);
            // Flashes whether or not the copy worked; only a successful copy refreshes the
            // target's view.
            flashSlotButton (to);
            break;
        }

        case EditorCommand::togglePresetMenu:
            if (! closing)
                togglePresetMenu();
            break;

        case EditorCommand::nextPreset:
            // Routed through buttonClicked so the shortcut flashes and steps exactly as a click
            // does.
            buttonClicked (&nextPresetButton);
            break;

        case EditorCommand::previousPreset:
            buttonClicked (&prevPresetButton);
            break;

        default:
            break; // not ours: the base behaviour is deliberately not called
    }
}
