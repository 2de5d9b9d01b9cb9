// Construction: the component tree, its settings, bindings and callbacks.
#include "QuarvelAudioProcessorEditor.h"

#include "BinaryData.h"
#include "EmbeddedFonts.h"
#include "HavrelWhiteSmallKnobVectorLNF.h"
#include "InfoKeyListener.h"
#include "PresetStore.h"
#include "QuarvelAudioProcessor.h"

namespace
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

void applyTopBarStyle (BarButton& b)
{
    // Repaints after changing the fill flags and again after changing the corners, so each change
    // is drawn.
    b.drawOutline = false;
    b.animatedFlatFill = true;
    b.repaint();
    b.cornerRadius = 12.0f;
    b.setRoundedCorners (true, true, true, true);
    b.repaint();
}

void applyPanelButtonStyle (BarButton& b)
{
    b.drawOutline = false;
    // Panel buttons are filled and do not force light text.
    b.forceLightText = false;
    b.filled = true;
}
} // namespace

// The members set here follow the order the class declares them in. presetStore is a raw pointer
// into the store the processor owns.
QuarvelAudioProcessorEditor::QuarvelAudioProcessorEditor (QuarvelAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      presetStore (p.presetStore.get()),
      presetNameButton ("Default", EmbeddedFonts::montserratMedium (17.0f)),
      prevPresetButton ("<", EmbeddedFonts::montserratMedium (18.0f)),
      nextPresetButton (">", EmbeddedFonts::montserratMedium (18.0f)),
      slotAButton ("A", EmbeddedFonts::montserratMedium (18.0f)),
      slotBButton ("B", EmbeddedFonts::montserratMedium (18.0f)),
      advancedToggleButton ("+", EmbeddedFonts::montserratMedium (23.0f)),
      channelModeButton ("STEREO", EmbeddedFonts::montserratMedium (15.0f)),
      limiterModeButton ("SAFE", EmbeddedFonts::montserratMedium (15.0f)),
      polarityButton ("PH 0", EmbeddedFonts::montserratMedium (15.0f)),
      filtersButton ("FILTERS: POST", EmbeddedFonts::montserratMedium (15.0f)),
      calloutLookAndFeel (getSharedCalloutLookAndFeel()),
      manualButton ("MANUAL", EmbeddedFonts::montserratMedium (15.0f)),
      websiteButton ("WEBSITE", EmbeddedFonts::montserratMedium (15.0f)),
      shortcutsButton ("SHORTCUTS", EmbeddedFonts::montserratMedium (15.0f))
{
    // The look and feel and fonts come first so every child created below draws with them.
    setLookAndFeel (&phatLookAndFeel);
    EmbeddedFonts::preloadFonts();
    // The parameter pointers are cached before any sync or button update reads them.
    cacheParameterPointers();
    audioProcessor.addChangeListener (this);

    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    // The key listener is owned by the editor and registered as one of its key listeners.
    infoKeyListener = std::make_unique<InfoKeyListener> (this);
    addKeyListener (infoKeyListener.get());

    // Decoded directly, not through JUCE's image cache: that cache keeps a purge timer running
    // that nothing can stop, and when the host unloads the plug-in JUCE deletes it off the message
    // thread while that thread may still be running it.
    backgroundImage = juce::ImageFileFormat::loadFrom (BinaryData::PEDALS_BG_png, BinaryData::PEDALS_BG_pngSize);
    // Loaded in the same direct way as the background image.
    ledImage = juce::ImageFileFormat::loadFrom (BinaryData::QEL_PEDALS_OD_LED_png, BinaryData::QEL_PEDALS_OD_LED_pngSize);
    bypassToggleImage = juce::ImageFileFormat::loadFrom (BinaryData::ZAV_PEDALS_CMP_TOGGLE_png,
                                                         BinaryData::ZAV_PEDALS_CMP_TOGGLE_pngSize);

    auto& state = audioProcessor.parameterState;

    // Pedal knobs
    {
        // Pedal knobs take slider attachments 0 to 2; the faders take 3 and 4, and the small knobs
        // take 5 to 7 from their table.
        const std::pair<InteractiveSlider*, const char*> pedalKnobs[] = {
            { &pedalSensitivityKnob, ParamIDs::snapPedalSensitivity },
            { &pedalOutputKnob, ParamIDs::snapPedalOutput },
            { &pedalSnapKnob, ParamIDs::snapPedalSnap } };
        size_t i = 0;
        for (auto [knob, id] : pedalKnobs)
        {
            setupPedalKnob (*knob, 18.0f);
            sliderAttachments[i++] = std::make_unique<SliderAttachment> (state, id, *knob);
            // Runs after the attachment so the double-click value comes from the same parameter
            // the knob is bound to.
            setDoubleClickToDefault (*knob, id);
        }
    }

    addAndMakeVisible (inputFader);
    inputFader.setTextHeight (16);
    sliderAttachments[3] = std::make_unique<SliderAttachment> (state, ParamIDs::inputGain, inputFader);
    addAndMakeVisible (outputFader);
    outputFader.setTextHeight (16);
    sliderAttachments[4] = std::make_unique<SliderAttachment> (state, ParamIDs::outputGain, outputFader);

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    // Each meter sits behind its fader so the fader draws over it.
    inputMeter.toBehind (&inputFader);
    outputMeter.toBehind (&outputFader);
    {
        // The sources capture the processor and a pointer to hostActiveView, so each call reads
        // the flag's current value without the sources being set again.
        auto* proc = &audioProcessor;
        const bool* active = &hostActiveView;
        // Relaxed loads are enough because the meter value is only displayed, never used to order
        // other memory.
        inputMeter.setSources ([proc] { return proc->inputMeterValue.load (std::memory_order_relaxed); },
                               [active] { return *active; });
        outputMeter.setSources ([proc] { return proc->outputMeterValue.load (std::memory_order_relaxed); },
                                [active] { return *active; });
    }

    addAndMakeVisible (bypassLed);
    bypassLed.setImage (ledImage);
    // The LED ignores mouse clicks so they pass to whatever lies beneath it.
    bypassLed.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (bypassButton);
    bypassButton.setImage (bypassToggleImage);
    bypassButton.setShowOnlyWhilePressed (true);
    // Button attachments: 0 bypass, 1 polarity, 2 filters, 3 channel mode.
    buttonAttachments[0] = std::make_unique<ButtonAttachment> (state, ParamIDs::bypassOn, bypassButton);

    for (auto* panel : { &advancedPanel, &infoPanel })
    {
        addAndMakeVisible (*panel);
        panel->setOpaque (false);
        // Both panels are added hidden; panelAnimator shows and hides them later.
        panel->setVisible (false);
    }

    addAndMakeVisible (panelToggleHitbox);
    panelToggleHitbox.setButtonText ({});
    // All four colours are fully transparent, so the hitbox is an invisible click area.
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                     juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        panelToggleHitbox.setColour (id, juce::Colour (0x00000000));
    panelToggleHitbox.setWantsKeyboardFocus (false);
    hitboxLookAndFeel = std::make_unique<HavrelHitboxLNF>();
    panelToggleHitbox.setLookAndFeel (hitboxLookAndFeel.get());
    // The hitbox is the panel's only opener; isOutsideInfoPanel excludes it so its click is not
    // also taken as an outside close.
    panelToggleHitbox.onClick = [this] { toggleInfoPanel(); };

    for (auto* b : { &manualButton, &websiteButton, &shortcutsButton })
    {
        infoPanel.addAndMakeVisible (*b);
        b->addListener (this);
        b->drawOutline = false;
        b->forceLightText = false;
        b->filled = true;
        b->accentHover = true;
        b->autoContrastText = true;
        b->repaint();
    }
    // A property set on the shortcuts button only, marking it apart from the other two panel
    // buttons.
    shortcutsButton.getProperties().set ("role", "shortcut");
    shortcutsButton.setButtonText ("SHORTCUTS");
    // Draws the button from the processor's current shortcut flag.
    updateShortcutsButton();

    // Advanced panel
    advancedPanel.addAndMakeVisible (channelModeButton);
    channelModeButton.addListener (this);
    // Both a listener and an attachment: buttonClicked defers the label update until the
    // attachment has changed the parameter.
    channelModeButton.setClickingTogglesState (true);
    applyPanelButtonStyle (channelModeButton);
    channelModeButton.justification = juce::Justification::centred;
    channelModeButton.cornerRadius = 12.0f;
    channelModeButton.setRoundedCorners (true, true, true, true);
    channelModeButton.setHoverOutlineEnabled (false);
    buttonAttachments[3] = std::make_unique<ButtonAttachment> (state, ParamIDs::channelMode, channelModeButton);

    advancedPanel.addAndMakeVisible (limiterModeButton);
    limiterModeButton.addListener (this);
    applyPanelButtonStyle (limiterModeButton);
    // No attachment for the limiter; buttonClicked cycles its choice parameter directly.
    limiterModeButton.setAutoContrastText (true);

    advancedPanel.addAndMakeVisible (polarityButton);
    polarityButton.addListener (this);
    polarityButton.setClickingTogglesState (true);
    applyPanelButtonStyle (polarityButton);
    polarityButton.setAutoContrastText (true);
    buttonAttachments[1] = std::make_unique<ButtonAttachment> (state, ParamIDs::wetPolarity, polarityButton);

    advancedPanel.addAndMakeVisible (delayBox);
    {
        // The box may end a gesture from its destructor: reach the processor directly, never the editor.
        auto* proc = &audioProcessor;
        // The parameter is looked up on each call rather than cached, and every callback below
        // tolerates a null result.
        auto lookUp = [proc] { return proc->parameterState.getParameter (ParamIDs::msDelayForPhase); };
        delayBox.setValueCallbacks (
            [lookUp]
            {
                if (auto* param = lookUp())
                    return param->convertFrom0to1 (param->getValue());
                return 0.0f;
            },
            [lookUp] (float v)
            {
                if (auto* param = lookUp())
                    param->setValueNotifyingHost (param->convertTo0to1 (juce::jlimit (0.0f, MsDelayForPhaseControl::maxDelayMs, v)));
            },
            [lookUp]
            {
                if (auto* param = lookUp())
                    param->beginChangeGesture();
            },
            [lookUp]
            {
                if (auto* param = lookUp())
                    param->endChangeGesture();
            });
    }

    advancedPanel.addAndMakeVisible (filtersButton);
    filtersButton.addListener (this);
    filtersButton.setClickingTogglesState (true);
    applyPanelButtonStyle (filtersButton);
    filtersButton.setAutoContrastText (true);
    buttonAttachments[2] = std::make_unique<ButtonAttachment> (state, ParamIDs::filterButton, filtersButton);

    struct SmallKnob
    {
        InteractiveSlider& knob;
        SmallKnobTextOverlay& caption;
        const char* id;
        const char* text;
        int unitMode;
        double minimum, maximum, interval, value;
        bool skewed;
        const char* suffix;
        size_t attachment;
    };
    const SmallKnob smallKnobs[] = {
        { hpfKnob, hpfCaption, ParamIDs::hpfHz, "hpf", 0, 10.0, 20000.0, 1.0, 10.0, true, "Hz", 5 },
        { mixKnob, mixCaption, ParamIDs::globalMix, "mix", 1, 0.0, 100.0, 0.01, 100.0, false, "%", 7 },
        { lpfKnob, lpfCaption, ParamIDs::lpfHz, "lpf", 0, 10.0, 20000.0, 1.0, 20000.0, true, "Hz", 6 },
    };

    for (auto& k : smallKnobs)
    {
        setupSmallKnob (k.knob, "white", 16.0f);
        // The shared white look and feel is set only when the knob does not already use it.
        if (&k.knob.getLookAndFeel() != &whiteSmallKnobLnf())
            k.knob.setLookAndFeel (&whiteSmallKnobLnf());
        k.knob.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff000000));
        // The range is set before the start value so setValue is not clamped to an older range.
        // The skew puts 1000 Hz at the middle of the knob's travel.
        k.knob.setRange (k.minimum, k.maximum, k.interval);
        if (k.skewed)
            k.knob.setSkewFactorFromMidPoint (1000.0);
        // Without notification: a pending change message would reach the attachment after it
        // has taken the parameter's value when the host opens us off our message thread (its first
        // update is then deferred too), and would write the knob's start value over the host's.
        k.knob.setValue (k.value, juce::dontSendNotification);
        k.knob.setTextValueSuffix (k.suffix);
        // Each table row names its own attachment slot, so the table order need not match the slot
        // order.
        sliderAttachments[k.attachment] = std::make_unique<SliderAttachment> (state, k.id, k.knob);
        setDoubleClickToDefault (k.knob, k.id);
        advancedPanel.addAndMakeVisible (k.knob);
        attachKnobOverlay (k.caption, k.knob, k.text, k.unitMode);
    }

    for (auto& k : smallKnobs)
    {
        // The lambdas capture the caption's address; drag start shows the value, each change
        // updates it, and drag end releases it with the time of release.
        auto* caption = &k.caption;
        k.knob.onDragStart = [caption] { caption->showValue(); };
        k.knob.onValueChange = [caption] { caption->updateValue(); };
        k.knob.onDragEnd = [caption] { caption->releaseValue (juce::Time::getMillisecondCounter()); };
    }

    advancedPanel.addAndMakeVisible (versionLabel);
    // The version macro is joined to the literal at compile time.
    versionLabel.setText ("QUARVEL v" JucePlugin_VersionString, juce::dontSendNotification);
    versionLabel.setFont (EmbeddedFonts::montserratBold (16.0f));
    versionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);

    // Top bar
    for (auto* b : { &prevPresetButton, &nextPresetButton })
    {
        addBarButton (*b, false);
        b->forceLightText = true;
        // The arrows never take keyboard focus, so key presses stay with the editor.
        b->setWantsKeyboardFocus (false);
    }
    addBarButton (presetNameButton, false);
    presetNameButton.justification = juce::Justification::centred;
    presetNameButton.forceLightText = true;
    // The preset name acts on mouse down rather than on release.
    presetNameButton.setTriggeredOnMouseDown (true);

    addBarButton (slotAButton, false);
    addBarButton (slotBButton, false);
    // Slot highlights and activeSlot start from the processor's live slot, the same way
    // showLiveSlot keeps them later.
    const bool slotAIsLive = audioProcessor.isStateA.load();
    slotAButton.setActive (slotAIsLive);
    slotBButton.setActive (! slotAIsLive);
    activeSlot = slotAIsLive ? 0 : 1;
    slotAButton.onRightClick = [this] (const juce::MouseEvent&) { showSlotMenu (0, slotAButton); };
    slotBButton.onRightClick = [this] (const juce::MouseEvent&) { showSlotMenu (1, slotBButton); };

    // Clicking flips this button's toggle state, and onClick then shows or hides the panel to
    // match that state.
    addBarButton (advancedToggleButton, true);
    advancedToggleButton.onClick = [this] { setAdvancedPanelVisible (advancedToggleButton.getToggleState()); };

    for (auto* b : { &prevPresetButton, &nextPresetButton, &presetNameButton, &slotAButton, &slotBButton, &advancedToggleButton })
        applyTopBarStyle (*b);
    // The preset name loses its rounding while the arrows keep complementary pairs of corners, so
    // the three read as one bar.
    presetNameButton.cornerRadius = 0.0f;
    presetNameButton.setRoundedCorners (false, false, false, false);
    presetNameButton.repaint();
    prevPresetButton.setRoundedCorners (true, false, false, true);
    prevPresetButton.repaint();
    nextPresetButton.setRoundedCorners (false, true, true, false);
    nextPresetButton.repaint();

    // Overlays
    for (auto* o : { &dimmerOverlay, &presetLoadFlash, &buttonFlash })
    {
        // Added hidden through addChildComponent; setVisible (false) repeats that state
        // explicitly.
        addChildComponent (*o);
        o->setVisible (false);
    }
    dimmerOverlay.colour = juce::Colour (0xff000000);
    dimmerOverlay.cornerRadius = 0.0f;
    // The dimmer ignores clicks so controls beneath it stay usable.
    dimmerOverlay.setInterceptsMouseClicks (false, false);
    presetLoadFlash.colour = juce::Colour (0xffffffff);
    presetLoadFlash.cornerRadius = 0.0f;
    presetLoadFlash.roundTopLeft = presetLoadFlash.roundTopRight = false;
    presetLoadFlash.roundBottomRight = presetLoadFlash.roundBottomLeft = false;

    // Slots
    for (auto& mirror : slotMirrors)
    {
        // Both mirrors are reset before being filled from the processor, so no earlier baseline
        // survives.
        mirror.dirty = false;
        mirror.baseline.fill (0.0f);
        mirror.hasBaseline = false;
    }
    readSlotFromProcessor (0);
    readSlotFromProcessor (1);
    // When the live slot has no baseline after reading, its preset key and view are refreshed
    // here.
    if (! slotMirrors[(size_t) activeSlot].hasBaseline)
    {
        refreshSlotPresetKey (activeSlot);
        showSlot (activeSlot);
    }
    updatePresetNameDisplay();

    updateChannelModeButton();

    // The size is set before the first full sync, so controls are updated at their final layout.
    setSize (editorWidth, editorHeight);
    syncUiWithParameters();

    // Stamped first so the immediate tick below skips its meter step, as visibilityChanged does.
    lastMeterStepMs = juce::Time::getMillisecondCounter();
    startTimer (16);
    timerCallback();
}

juce::RangedAudioParameter* QuarvelAudioProcessorEditor::findParameter (const juce::String& id) const
{
    return audioProcessor.parameterState.getParameter (id);
}

bool QuarvelAudioProcessorEditor::isOnMessageThread() const
{
    // Returns false when no message manager exists, rather than creating one just to ask.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

void QuarvelAudioProcessorEditor::cacheParameterPointers()
{
    bypassParameter = findParameter (ParamIDs::bypassOn);
    filterParameter = findParameter (ParamIDs::filterButton);
    polarityParameter = findParameter (ParamIDs::wetPolarity);
    channelModeParameter = findParameter (ParamIDs::channelMode);
    limiterParameter = findParameter (ParamIDs::limiterButton);
    // Null when the limiter parameter is missing or is not a choice parameter.
    limiterChoiceParameter = dynamic_cast<juce::AudioParameterChoice*> (limiterParameter);

    // One listened parameter per slotOrder entry, filled by index.
    for (size_t i = 0; i < listenedParameters.size(); ++i)
        listenedParameters[i] = findParameter (ParamIDs::slotOrder[i]);

    auto isOn = [] (const juce::RangedAudioParameter* p) { return p != nullptr && p->getValue() > 0.5f; };
    // Primed to the opposite, so the first sync refreshes every dependent control.
    syncedBypass = ! isOn (bypassParameter);
    syncedFiltersPost = ! isOn (filterParameter);
    syncedPolarityFlipped = ! isOn (polarityParameter);
    syncedDualMono = ! isOn (channelModeParameter);
    // -1 matches no choice index, so the first sync always refreshes the limiter label.
    syncedLimiterIndex = -1;
}

void QuarvelAudioProcessorEditor::addBarButton (BarButton& button, bool clickingTogglesState)
{
    addAndMakeVisible (button);
    button.addListener (this);
    // Toggling on click is enabled only when asked; otherwise the button keeps its default
    // behaviour.
    if (clickingTogglesState)
        button.setClickingTogglesState (true);
}

void QuarvelAudioProcessorEditor::setupPedalKnob (InteractiveSlider& knob, float textHeight)
{
    addAndMakeVisible (knob);
    knob.setWantsKeyboardFocus (false);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Tags the knob with a type property, the same property the small knobs set from their
    // knobType.
    knob.getProperties().set ("knob_type", "od");
    knob.setTextHeight (textHeight);
    knob.repaint();
    knob.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff));
}

void QuarvelAudioProcessorEditor::setupSmallKnob (InteractiveSlider& knob, const juce::String& knobType, float textHeight)
{
    knob.setWantsKeyboardFocus (false);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.getProperties().set ("knob_type", knobType);
    knob.setTextHeight (textHeight);
    knob.repaint();
}

void QuarvelAudioProcessorEditor::setDoubleClickToDefault (InteractiveSlider& knob, const juce::String& parameterId)
{
    double value = knob.getValue();
    // Falls back to the knob's current value when the parameter is missing; otherwise the
    // normalised default is converted to the knob's own units.
    if (auto* param = findParameter (parameterId))
        value = param->convertFrom0to1 (param->getDefaultValue());

    // Holding Alt during a single click also returns the knob to this value, as a double-click
    // does.
    knob.setDoubleClickReturnValue (true, value, juce::ModifierKeys::altModifier);
}

void QuarvelAudioProcessorEditor::attachKnobOverlay (SmallKnobTextOverlay& caption, InteractiveSlider& knob,
                                                     const juce::String& text, int unitMode)
{
    advancedPanel.addAndMakeVisible (caption);
    caption.caption = text;
    caption.unitMode = unitMode;
    caption.repaint();
    // The caption keeps a pointer to its knob, set after its text and unit mode.
    caption.slider = &knob;
}
