// Teardown: late callbacks are made harmless first, floating boxes closed, every link back cut.
#include "QuarvelAudioProcessorEditor.h"

#include "InfoKeyListener.h"
#include "QuarvelAudioProcessor.h"

QuarvelAudioProcessorEditor::~QuarvelAudioProcessorEditor()
{
    // Whatever thread the host deletes us on, no timer tick may reach a half-destroyed editor.
    stopTimer();

    if (closerRegistered)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (&mouseCloser);
        closerRegistered = false;
    }

    closing = true;
    inputMeter.clearSources();
    outputMeter.clearSources();

    if (isOnMessageThread())
    {
        cancelPendingUpdate();
        panelAnimator.cancelAllAnimations (true);
        closePresetMenu();
        closeSlotMenu();
        detachChildCallbacks();
        dialogStack.clear();
        layoutDialogStack();
    }
    else
    {
        presetMenuBox = nullptr;
        slotMenuBox = nullptr;
        dialogStack.clear();
        topDialog = nullptr;
        dialogCount = 0;
    }

    for (auto& a : sliderAttachments)
        a.reset();
    for (auto& a : buttonAttachments)
        a.reset();

    advancedToggleButton.onClick = nullptr;
    panelToggleHitbox.onClick = nullptr;

    for (auto* b : { &prevPresetButton, &nextPresetButton, &presetNameButton, &slotAButton, &slotBButton,
                     &advancedToggleButton, &manualButton, &websiteButton, &shortcutsButton, &channelModeButton,
                     &limiterModeButton, &polarityButton, &filtersButton })
        b->removeListener (this);

    audioProcessor.removeChangeListener (this);

    if (infoKeyListener != nullptr)
    {
        removeKeyListener (infoKeyListener.get());
        infoKeyListener.reset();
    }

    panelToggleHitbox.setLookAndFeel (nullptr);
    hitboxLookAndFeel.reset();
    setLookAndFeel (nullptr);
}

void QuarvelAudioProcessorEditor::detachChildCallbacks()
{
    if (! isOnMessageThread())
        return;

    stopTimer();
    inputMeter.clearSources();
    outputMeter.clearSources();

    for (auto* knob : { &pedalSensitivityKnob, &pedalOutputKnob, &pedalSnapKnob, &hpfKnob, &mixKnob, &lpfKnob })
        knob->dismissValueEditor();

    for (auto* knob : { &hpfKnob, &mixKnob, &lpfKnob })
    {
        knob->onDragStart = nullptr;
        knob->onDragEnd = nullptr;
        knob->onValueChange = nullptr;
    }

    for (auto* caption : { &hpfCaption, &mixCaption, &lpfCaption })
    {
        caption->state = SmallKnobTextOverlay::idle;
        caption->valueAlpha = 0.0f;
        caption->repaint();
    }
}
