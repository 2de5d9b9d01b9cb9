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

    if (mayTouchComponents())
    {
        cancelPendingUpdate();
        panelAnimator.cancelAllAnimations (true);
        closePresetMenu();
        closeSlotMenu();
        endSliderDrags();
        detachChildCallbacks();
        deleteDialogHosts();
        layoutDialogStack();
    }
    else
    {
        // Nobody holds the message manager: only a window off screen may be taken apart here, and
        // its boxes still must not report to us once we are gone.
        dismissMenuBox (presetMenuBox);
        dismissMenuBox (slotMenuBox);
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

bool QuarvelAudioProcessorEditor::mayTouchComponents() const
{
    return juce::MessageManager::existsAndIsLockedByCurrentThread();
}

void QuarvelAudioProcessorEditor::dismissMenuBox (juce::Component::SafePointer<juce::Component>& box)
{
    // The box deletes itself later, on the message thread: until then it must neither call us as
    // its listener nor use the look-and-feel we may be the last to hold.
    if (auto* c = box.getComponent())
    {
        c->removeComponentListener (this);
        if (auto* callOut = dynamic_cast<juce::CallOutBox*> (c))
        {
            if (mayTouchComponents())
                juce::Desktop::getInstance().getAnimator().cancelAnimation (callOut, true);
            callOut->setLookAndFeel (nullptr);
            callOut->dismiss();
        }
    }
    box = nullptr;
}

void QuarvelAudioProcessorEditor::detachChildCallbacks()
{
    if (! mayTouchComponents())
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
