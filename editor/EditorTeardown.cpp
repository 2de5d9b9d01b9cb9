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
        // A box outlives the editor until it deletes itself: it must not report back here.
        for (auto* box : { presetMenuBox.getComponent(), slotMenuBox.getComponent() })
            if (box != nullptr)
                box->removeComponentListener (this);

        closePresetMenu();
        closeSlotMenu();
        endSliderDrags();
        detachChildCallbacks();
        deleteDialogHosts();
        layoutDialogStack();
    }
    else
    {
        presetMenuBox = nullptr;
        slotMenuBox = nullptr;
        deleteDialogHosts();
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

void QuarvelAudioProcessorEditor::endSliderDrags()
{
    // A slider only ends its drag (and so its attachment's host gesture) on mouse-up; deleting the
    // attachment first would leave the host's parameter touched for good.
    const juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                    juce::MouseInputSource::defaultTiltY, this, this, juce::Time::getCurrentTime(), {},
                                    juce::Time::getCurrentTime(), 1, true);

    for (juce::Slider* slider : std::initializer_list<juce::Slider*> {
             &pedalSensitivityKnob, &pedalOutputKnob, &pedalSnapKnob, &inputFader, &outputFader, &hpfKnob, &mixKnob, &lpfKnob })
        if (slider->getThumbBeingDragged() >= 0)
            slider->mouseUp (release.getEventRelativeTo (slider));
}

void QuarvelAudioProcessorEditor::deleteDialogHosts()
{
    // Taken out of the stack first: a host that reports its removal while being deleted finds
    // nothing to erase. Topmost first, and none is focused or completed on the way.
    auto hosts = std::move (dialogStack);
    dialogStack.clear();
    while (! hosts.empty())
        hosts.pop_back();
}
