// The 16 ms timer: animations, the parameter mirror, the edited mark, meters and bus layout.
#include "QuarvelAudioProcessorEditor.h"

#include "QuarvelAudioProcessor.h"

namespace
{
// Meter ticks and the bus-layout check run at most once every 33 ms, not on every timer tick.
constexpr juce::uint32 meterStepMs = 33;
// The bypass dimmer's target alpha, reached with a 200 ms fade in either direction.
constexpr float dimmerPeakAlpha = 0.72f;
constexpr int dimmerFadeMs = 200;

const juce::Colour darkFill { 0xff2d2d2d };
const juce::Colour lightFill { 0xffe6e7e8 };
const juce::Colour white { 0xffffffff };

// A missing parameter counts as off; otherwise the test is whether the normalised value is above
// one half.
bool isOn (const juce::RangedAudioParameter* p)
{
    return p != nullptr && p->getValue() > 0.5f;
}

// A choice parameter's index is preferred. Otherwise the ranged value is denormalised and rounded.
// The result is clamped to 0..2, so with both pointers null the index is 0.
int limiterIndexOf (const juce::AudioParameterChoice* choice, const juce::RangedAudioParameter* ranged)
{
    int index = 0;
    if (choice != nullptr)
        index = choice->getIndex();
    else if (ranged != nullptr)
        index = juce::roundToInt (ranged->convertFrom0to1 (ranged->getValue()));
    return juce::jlimit (0, 2, index);
}

// The processor keeps these current on every layout change; the bus objects themselves may be
// rebuilt by a host thread while the editor looks.
std::array<int, 2> mainBusChannels (const QuarvelAudioProcessor& p)
{
    return { p.mainInputChannels.load(), p.mainOutputChannels.load() };
}
} // namespace

void QuarvelAudioProcessorEditor::timerCallback()
{
    if (closing)
        return;

    const auto nowMs = juce::Time::getMillisecondCounter();
    tickAnimations (nowMs);
    syncUiWithParameters (nowMs);

    // A refresh that arrived while the window was hidden is applied now that it shows.
    if (slotsChanged.load() && isShowing())
        triggerAsyncUpdate();

    // Unsigned subtraction keeps this test correct when the millisecond counter wraps.
    if (nowMs - lastMeterStepMs >= meterStepMs)
    {
        lastMeterStepMs = nowMs;
        hostActiveView = audioProcessor.hostActive.load (std::memory_order_relaxed);

        // Compares the channel counts with those the button last showed; updateChannelModeButton
        // stores the new ones.
        if (mainBusChannels (audioProcessor) != lastMainBusChannels)
            updateChannelModeButton();

        inputMeter.tick();
        outputMeter.tick();
    }
}

void QuarvelAudioProcessorEditor::tickAnimations (juce::uint32 nowMs)
{
    panelToggleHitbox.advanceHoverFade (nowMs);

    dimmerOverlay.tick (nowMs);
    presetLoadFlash.tick (nowMs);
    buttonFlash.tick (nowMs);

    inputFader.tick (nowMs);
    outputFader.tick (nowMs);

    hpfCaption.tick (nowMs);
    mixCaption.tick (nowMs);
    lpfCaption.tick (nowMs);

    // Hover fade, wheel-gesture timeout and the ~30 Hz value refresh, in that order.
    delayBox.tick (nowMs);
}

void QuarvelAudioProcessorEditor::syncUiWithParameters()
{
    syncUiWithParameters (juce::Time::getMillisecondCounter());
}

void QuarvelAudioProcessorEditor::syncUiWithParameters (juce::uint32 nowMs)
{
    const bool bypass = isOn (bypassParameter);
    // Work is done only when the bypass state differs from the one last shown.
    if (bypass != syncedBypass)
    {
        syncedBypass = bypass;
        bypassLed.setVisible (! bypass);

        if (bypass != dimmerShown)
        {
            dimmerShown = bypass;

            if (bypass)
            {
                // Hold mode starting at phase 0 fades from 0 to 0.72 over 200 ms and stays there
                // while bypassed.
                dimmerOverlay.mode = EphemeralOverlay::hold;
                dimmerOverlay.fadeInMs = dimmerFadeMs;
                dimmerOverlay.fadeOutMs = 1;
                dimmerOverlay.peakAlpha = dimmerPeakAlpha;
                dimmerOverlay.repeatsLeft = 1;
                dimmerOverlay.phase = 0;
                dimmerOverlay.startMs = nowMs;
                dimmerOverlay.fromAlpha = 0.0f;
                dimmerOverlay.setAlpha (0.0f);
                dimmerOverlay.setVisible (true);
                dimmerOverlay.repaint();
            }
            else if (dimmerOverlay.isVisible() || dimmerOverlay.getAlpha() > 0.001f)
            {
                dimmerOverlay.mode = EphemeralOverlay::hideAfterFade;
                dimmerOverlay.fadeInMs = 1;
                dimmerOverlay.fadeOutMs = dimmerFadeMs;
                dimmerOverlay.peakAlpha = 0.0f;
                dimmerOverlay.repeatsLeft = 1;
                dimmerOverlay.phase = 1;
                dimmerOverlay.startMs = nowMs;
                dimmerOverlay.fromAlpha = dimmerOverlay.getAlpha();
                dimmerOverlay.setVisible (true);
                dimmerOverlay.repaint();
            }

            updateOverlayOrder();
        }
    }

    // Each refresher stores the value it showed: automation may move a parameter between the
    // comparison here and the refresher's own read, and the next tick must compare against what shows.
    if (isOn (filterParameter) != syncedFiltersPost || isOn (polarityParameter) != syncedPolarityFlipped)
        updateFilterAndPolarityButtons();

    // syncedLimiterIndex starts at -1, so the first pass always updates the limiter button.
    if (limiterIndexOf (limiterChoiceParameter, limiterParameter) != syncedLimiterIndex)
        updateLimiterButton();

    if (isOn (channelModeParameter) != syncedDualMono)
        updateChannelModeButton();

    // The edited mark follows the processor's flag for the live slot, and the name display is
    // redrawn only when that flag changes.
    if (activeSlot == 0 || activeSlot == 1)
    {
        auto& mirror = slotMirrors[(size_t) activeSlot];
        const bool processorDirty = audioProcessor.dirty[activeSlot].load();
        if (processorDirty != mirror.dirty)
        {
            mirror.dirty = processorDirty;
            updatePresetNameDisplay();
        }
    }
}

void QuarvelAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (closing)
        return;

    // Only the processor's broadcasts count. Without a message manager, an async update could not
    // be delivered.
    if (source == &audioProcessor && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        // The flag is set before the trigger. handleAsyncUpdate exchanges it back to false, so
        // several broadcasts collapse into one refresh.
        slotsChanged.store (true);
        triggerAsyncUpdate();
    }
}

void QuarvelAudioProcessorEditor::handleAsyncUpdate()
{
    // While the window is hidden the flag stays set, and the timer triggers the update again once
    // the window shows.
    if (closing || ! isShowing())
        return;

    if (! slotsChanged.exchange (false))
        return;

    // A host restore may have made the other slot live and replaced both slots' names, flags and
    // baselines: the view follows the processor, never the slot it showed before.
    juce::String names[2];
    audioProcessor.getSlotPresetNames (names[0], names[1]);
    for (int slot = 0; slot < 2; ++slot)
    {
        // A blank processor name leaves the mirror's existing key in place.
        if (names[slot].trim().isNotEmpty())
            slotMirrors[(size_t) slot].presetKey = names[slot].trim();
        copyProcessorSlotInfo (slot);
    }

    // When isStateA is true slot A (0) is live, otherwise slot B (1).
    activeSlot = audioProcessor.isStateA.load() ? 0 : 1;
    slotAButton.setActive (activeSlot == 0);
    slotBButton.setActive (activeSlot == 1);

    // A restore also brings back the shortcut switch: what the panel shows is what the keys do.
    updateShortcutsButton();

    updatePresetNameDisplay();
    repaint();
}

void QuarvelAudioProcessorEditor::updateChannelModeButton()
{
    // What is shown is what the next comparisons start from (see syncUiWithParameters).
    const auto channels = mainBusChannels (audioProcessor);
    lastMainBusChannels = channels;
    // Stereo only when both main buses have exactly 2 channels. For example, 1 in and 2 out gives
    // the disabled MONO look.
    const bool stereo = channels[0] == 2 && channels[1] == 2;

    const bool dualMono = isOn (channelModeParameter);
    syncedDualMono = dualMono;
    if (channelModeParameter != nullptr)
        channelModeButton.setToggleState (dualMono, juce::dontSendNotification);

    // Outside stereo the button is dimmed, labelled MONO and ignores clicks. The toggle state set
    // above still follows the parameter.
    if (! stereo)
    {
        channelModeButton.setButtonText ("MONO");
        channelModeButton.setColours (darkFill.withAlpha ((juce::uint8) 0x8c), juce::Colour (0xff8e8e8e));
        channelModeButton.setClickingTogglesState (false);
        channelModeButton.setInterceptsMouseClicks (false, false);
        channelModeButton.setHoverOutlineEnabled (false);
        channelModeButton.resetHover();
        channelModeButton.setAutoContrastText (false);
        return;
    }

    channelModeButton.setButtonText (dualMono ? "DUAL MONO" : "STEREO");
    channelModeButton.setColours (dualMono ? lightFill : darkFill, dualMono ? juce::Colour (0xff000000) : white);
    channelModeButton.setClickingTogglesState (true);
    channelModeButton.setInterceptsMouseClicks (true, true);
    channelModeButton.setHoverOutlineEnabled (false);
    channelModeButton.setAutoContrastText (true);
}

void QuarvelAudioProcessorEditor::updateFilterAndPolarityButtons()
{
    const bool post = isOn (filterParameter);
    syncedFiltersPost = post;
    filtersButton.setButtonText (post ? "FILTERS: POST" : "FILTERS: PRE");
    filtersButton.setToggleState (post, juce::dontSendNotification);
    filtersButton.setColours (post ? lightFill : darkFill, white);

    const bool flipped = isOn (polarityParameter);
    syncedPolarityFlipped = flipped;
    polarityButton.setButtonText (flipped ? "PH 180" : "PH 0");
    polarityButton.setToggleState (flipped, juce::dontSendNotification);
    polarityButton.setColours (flipped ? lightFill : darkFill, white);
}

void QuarvelAudioProcessorEditor::updateLimiterButton()
{
    // The index comes clamped to 0..2 from limiterIndexOf, so it always falls inside this table.
    static const char* const texts[] = { "OFF", "SAFE", "AGGRO" };
    const int index = limiterIndexOf (limiterChoiceParameter, limiterParameter);
    syncedLimiterIndex = index;
    limiterModeButton.setButtonText (texts[index]);
    // OFF shows a dark fill with white text, SAFE a light fill with white text, and AGGRO a light
    // fill with dark text.
    limiterModeButton.setColours (index == 0 ? darkFill : lightFill, index == 2 ? darkFill : white);
}

void QuarvelAudioProcessorEditor::updateShortcutsButton()
{
    const bool enabled = audioProcessor.uiShortcutsEnabled.load();
    shortcutsButton.setToggleState (enabled, juce::dontSendNotification);
    shortcutsButton.setColours (enabled ? juce::Colour (0xffd368ac) : darkFill, white);
}

// A single shared overlay serves every flash. A new flash moves it onto the new component and
// restarts it, ending any flash still running.
void QuarvelAudioProcessorEditor::flashButton (juce::Component* component, float peakAlpha)
{
    if (component == nullptr)
        return;

    buttonFlash.colour = white;
    // A BarButton's own corner shape is copied; any other component gets 12-pixel rounding on all
    // four corners.
    if (auto* bar = dynamic_cast<BarButton*> (component))
    {
        buttonFlash.cornerRadius = bar->cornerRadius;
        buttonFlash.roundTopLeft = bar->roundTopLeft;
        buttonFlash.roundTopRight = bar->roundTopRight;
        buttonFlash.roundBottomRight = bar->roundBottomRight;
        buttonFlash.roundBottomLeft = bar->roundBottomLeft;
    }
    else
    {
        buttonFlash.cornerRadius = 12.0f;
        buttonFlash.roundTopLeft = buttonFlash.roundTopRight = buttonFlash.roundBottomRight = buttonFlash.roundBottomLeft = true;
    }

    // The overlay joins the component's parent so that getBounds() is in the overlay's coordinate
    // space. A component without a parent falls back to the editor.
    auto* target = component->getParentComponent() != nullptr ? component->getParentComponent() : this;
    if (buttonFlash.getParentComponent() != target)
    {
        if (auto* oldParent = buttonFlash.getParentComponent())
            oldParent->removeChildComponent (&buttonFlash);
        target->addAndMakeVisible (buttonFlash);
    }

    buttonFlash.setBounds (component->getBounds());
    buttonFlash.toFront (false);

    buttonFlash.mode = EphemeralOverlay::flash;
    // The flash takes 60 ms to appear and 260 ms to fade, with its peak clamped to 0..1.
    buttonFlash.fadeInMs = 60;
    buttonFlash.fadeOutMs = 260;
    buttonFlash.peakAlpha = juce::jlimit (0.0f, 1.0f, peakAlpha);
    buttonFlash.repeatsLeft = 1;
    buttonFlash.phase = 0;
    buttonFlash.startMs = juce::Time::getMillisecondCounter();
    buttonFlash.fromAlpha = 0.0f;
    buttonFlash.setAlpha (0.0f);
    buttonFlash.setVisible (true);
    buttonFlash.toFront (false);
    buttonFlash.repaint();

    // Keeps an open dialog above the flash.
    raiseTopDialog();
}

void QuarvelAudioProcessorEditor::flashSlotButton (int slot)
{
    // An invalid slot flashes the slot that is not live: with A live, B is flashed.
    if (slot != 0 && slot != 1)
        slot = audioProcessor.isStateA.load() ? 1 : 0;

    auto& button = slot == 1 ? slotBButton : slotAButton;
    flashButton (&button, 0.4f);
    // Set after flashButton so that they replace its white, single-flash defaults.
    buttonFlash.colour = juce::Colour (0xffb84444);
    buttonFlash.repeatsLeft = 2;
}

int QuarvelAudioProcessorEditor::cycleChoiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    auto* param = state.getParameter (parameterID);
    const int current = limiterIndexOf (dynamic_cast<juce::AudioParameterChoice*> (param), param);
    // The cycle is 0, 1, 2, then back to 0; for example, 2 gives (2 + 1) % 3 = 0. With no
    // parameter the current index is 0, so 1 is returned and nothing is set.
    const int next = (current + 1) % 3;

    if (param != nullptr)
    {
        const float normalised = param->convertTo0to1 ((float) juce::jlimit (0, 2, next));
        // The change is bracketed by a gesture so the host records it as a single edit.
        param->beginChangeGesture();
        param->setValueNotifyingHost (normalised);
        param->endChangeGesture();
    }
    return next;
}
