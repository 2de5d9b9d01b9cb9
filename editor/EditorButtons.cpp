// Button actions, the side panels and visibility.
#include "QuarvelAudioProcessorEditor.h"

#include "QuarvelAudioProcessor.h"

namespace
{
constexpr int panelFadeMs = 200;
constexpr float clickFlashAlpha = 0.4f;
constexpr auto manualPageAddress = "https://havrel.audio/manuals";
constexpr auto websiteAddress = "https://havrel.audio";

using SafeEditor = juce::Component::SafePointer<QuarvelAudioProcessorEditor>;
} // namespace

void QuarvelAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // Every bar button click flashes, except the preset name button, which opens the menu instead.
    if (auto* bar = dynamic_cast<BarButton*> (button); bar != nullptr && bar != &presetNameButton)
        flashButton (bar, clickFlashAlpha);

    if (button == &slotAButton)
    {
        // switchToSlotA reports whether the switch happened; showLiveSlot then reads the
        // processor's live slot itself rather than trusting the request.
        showLiveSlot (audioProcessor.switchToSlotA());
    }
    else if (button == &slotBButton)
    {
        showLiveSlot (audioProcessor.switchToSlotB());
    }
    else if (button == &prevPresetButton || button == &nextPresetButton)
    {
        stepPreset (button == &nextPresetButton ? 1 : -1);
    }
    else if (button == &presetNameButton)
    {
        // Skipped while the editor is closing, so no menu is opened on a component tree being torn
        // down.
        if (! closing)
            togglePresetMenu();
    }
    else if (button == &manualButton || button == &websiteButton)
    {
        // linkOpener is a replaceable function object; an empty one converts to false and the
        // click opens nothing.
        if (auto& open = linkOpener())
            open (juce::URL (button == &manualButton ? manualPageAddress : websiteAddress));
    }
    else if (button == &shortcutsButton)
    {
        // Flips the processor-held flag, then redraws the button from the new value.
        audioProcessor.uiShortcutsEnabled.store (! audioProcessor.uiShortcutsEnabled.load());
        updateShortcutsButton();
    }
    else if (button == &limiterModeButton)
    {
        // This button has no attachment: the click cycles the choice parameter directly, then the
        // label is refreshed from it.
        cycleChoiceParameter (audioProcessor.parameterState, ParamIDs::limiterButton);
        updateLimiterButton();
    }
    else if (button == &channelModeButton)
    {
        // After the click is fully handled, including the attachment's change of the parameter.
        juce::MessageManager::callAsync ([safe = SafeEditor (this)]
                                         {
                                             // The SafePointer goes null if the editor is deleted
                                             // before the message runs, so nothing is touched on a
                                             // dead editor.
                                             if (safe != nullptr)
                                                 safe->updateChannelModeButton();
                                         });
    }
}

void QuarvelAudioProcessorEditor::showLiveSlot (bool switched)
{
    // The processor may refuse a switch (nothing stored in the slot yet): the view follows the
    // slot that is actually live, never the one that was asked for.
    const int live = audioProcessor.isStateA.load() ? 0 : 1;
    slotAButton.setActive (live == 0);
    slotBButton.setActive (live == 1);

    // Returns early only when the switch was refused and the view already shows the live slot; a
    // refused switch with a stale view still refreshes.
    if (! switched && live == activeSlot)
        return;

    activeSlot = live;
    refreshSlotPresetKey (live);
    showSlot (live);
    updatePresetNameDisplay();
}

juce::String QuarvelAudioProcessorEditor::steppedPresetKey (const std::vector<PresetEntry>& entries,
                                                            const juce::String& currentKey, int direction)
{
    if (entries.empty())
        return {};

    // An empty current key counts as the first entry, and a key not in the list counts as index 0
    // below, so stepping forward from an unknown preset lands on index 1.
    const auto key = currentKey.isEmpty() ? entries.front().key : currentKey;
    const auto found = std::find_if (entries.begin(), entries.end(), [&key] (const PresetEntry& e) { return e.key == key; });
    const int n = (int) entries.size();
    const int i = found == entries.end() ? 0 : (int) std::distance (entries.begin(), found);
    // Any negative direction steps back one, anything else forward one, wrapping both ways. With n
    // = 3 and i = 0 going back: (0 - 1 + 3) % 3 = 2, the last entry; at i = 2 going forward: 3 % 3
    // = 0.
    const int next = (i + (direction < 0 ? -1 : 1) + n) % n;
    return entries[(size_t) next].key;
}

void QuarvelAudioProcessorEditor::stepPreset (int direction)
{
    // The list is rebuilt lazily, only when stepping finds it invalidated.
    if (! presetListValid)
        rebuildPresetList();

    if (presetStore == nullptr || presetList.empty())
        return;

    // activeSlot is clamped to 0..1 before indexing the two slot mirrors.
    const auto key = steppedPresetKey (presetList, slotMirrors[(size_t) juce::jlimit (0, 1, activeSlot)].presetKey, direction);
    loadPresetIntoActiveSlot (key);
}

void QuarvelAudioProcessorEditor::toggleInfoPanel()
{
    auto& desktop = juce::Desktop::getInstance();

    if (infoPanel.isVisible())
    {
        panelAnimator.fadeOut (&infoPanel, panelFadeMs); // fades a proxy, hides the panel at once

        // The desktop-wide listener is registered only while the panel is open, so outside clicks
        // can close it. The flag keeps each add paired with exactly one remove.
        if (closerRegistered)
        {
            desktop.removeGlobalMouseListener (&mouseCloser);
            closerRegistered = false;
        }
    }
    else
    {
        panelAnimator.fadeIn (&infoPanel, panelFadeMs); // makes it visible at alpha 0 and fades it in

        if (! closerRegistered)
        {
            desktop.addGlobalMouseListener (&mouseCloser);
            closerRegistered = true;
        }
    }

    // Runs after either branch, so the overlays stack correctly whether the panel opened or
    // closed.
    updateOverlayOrder();
}

void QuarvelAudioProcessorEditor::setAdvancedPanelVisible (bool show)
{
    // The toggle state is set without notification because the button's onClick calls this method;
    // notifying would re-enter it.
    advancedToggleButton.setButtonText (show ? "-" : "+");
    advancedToggleButton.setToggleState (show, juce::dontSendNotification);

    if (show)
    {
        syncUiWithParameters(); // the panel opens with current texts
        panelAnimator.fadeIn (&advancedPanel, panelFadeMs);
    }
    else
    {
        panelAnimator.fadeOut (&advancedPanel, panelFadeMs);
    }

    updateOverlayOrder();
}

bool QuarvelAudioProcessorEditor::isOutsideInfoPanel (juce::Point<int> screenPosition) const
{
    // False while the panel is hidden or a dialog is open. Clicks on the toggle hitbox are
    // excluded, since its own onClick already toggles the panel and a close here would make it
    // reopen.
    return infoPanel.isVisible() && dialogCount == 0
        && ! infoPanel.getScreenBounds().contains (screenPosition)
        && ! panelToggleHitbox.getScreenBounds().contains (screenPosition);
}

// Both reports of one click carry the same event time; reading the clock in each could straddle a
// millisecond and let the click count twice.
juce::uint32 QuarvelAudioProcessorEditor::clickTimeMs (const juce::MouseEvent& e)
{
    return (juce::uint32) e.eventTime.toMilliseconds();
}

bool QuarvelAudioProcessorEditor::acceptOutsideClick (juce::uint32 nowMs, juce::Point<int> screenPosition)
{
    // One click reaches both the editor and the desktop-wide listener: handle it once.
    if (nowMs == lastPanelCloseClickMs && screenPosition == lastPanelCloseClickPos)
        return false;

    if (isOutsideInfoPanel (screenPosition))
    {
        // Only clicks that close the panel are remembered, because only those can be reported
        // twice with an effect.
        lastPanelCloseClickMs = nowMs;
        lastPanelCloseClickPos = screenPosition;

        // The close is deferred and rechecked when it runs: by then the editor may be gone,
        // closing, or the panel already shut by another path.
        juce::MessageManager::callAsync ([safe = SafeEditor (this)]
                                         {
                                             if (safe != nullptr && ! safe->closing && safe->infoPanel.isVisible())
                                                 safe->toggleInfoPanel();
                                         });
    }
    // True for every click handled for the first time, whether or not it closed the panel.
    return true;
}

void QuarvelAudioProcessorEditor::HavrelGlobalMouseCloser::mouseDown (const juce::MouseEvent& e)
{
    if (editor == nullptr)
        return;

    // The editor pointer can be null, in which case the click is ignored.
    editor->acceptOutsideClick (clickTimeMs (e), e.getScreenPosition());
}

void QuarvelAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto screenPosition = e.getScreenPosition();
    // Computed before acceptOutsideClick records the click, so the focus rule below sees the same
    // answer the close used.
    const bool outside = isOutsideInfoPanel (screenPosition);

    if (! acceptOutsideClick (clickTimeMs (e), screenPosition))
        return;

    // Focus is taken only for a click on the editor itself that does not close the panel, while
    // shown and not already focused.
    if (! outside && e.eventComponent == this && isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

void QuarvelAudioProcessorEditor::visibilityChanged()
{
    if (closing)
        return;

    // The timer runs only while the editor is showing; 16 ms gives about 60 ticks a second.
    if (isShowing())
    {
        updateChannelModeButton();
        startTimer (16);
        lastMeterStepMs = juce::Time::getMillisecondCounter(); // skips the meter step of the call below
        timerCallback();
    }
    else
    {
        stopTimer();
    }
}

void QuarvelAudioProcessorEditor::parentHierarchyChanged()
{
    // A change of parent can show or hide the editor without a visibility call, so the same
    // start/stop rules are reapplied.
    visibilityChanged();
}

void QuarvelAudioProcessorEditor::componentVisibilityChanged (juce::Component& component)
{
    // Only callout boxes matter here; every other component's visibility changes are ignored.
    if (closing || dynamic_cast<juce::CallOutBox*> (&component) == nullptr)
        return;

    // Deferred by a timer so the hover release runs after the box's own visibility change has
    // finished and its showing state can be read.
    juce::Timer::callAfterDelay (1, [safe = SafeEditor (this)]
                                 {
                                     if (safe != nullptr)
                                         safe->releaseMenuHoverLocks();
                                 });
}

void QuarvelAudioProcessorEditor::componentBeingDeleted (juce::Component& component)
{
    if (closing)
        return;

    // The references are cleared so later checks never reach a box that is being deleted.
    if (presetMenuBox.getComponent() == &component)
        presetMenuBox = nullptr;
    if (slotMenuBox.getComponent() == &component)
        slotMenuBox = nullptr;

    releaseMenuHoverLocks();
}

void QuarvelAudioProcessorEditor::releaseMenuHoverLocks()
{
    // The hover locks stay on while the preset menu box is still showing.
    if (auto* box = dynamic_cast<juce::CallOutBox*> (presetMenuBox.getComponent()); box != nullptr && box->isShowing())
        return;

    const std::initializer_list<BarButton*> topBar { &prevPresetButton, &presetNameButton, &nextPresetButton };
    for (auto* b : topBar)
        b->getProperties().set ("menuHoverLock", false);

    // A button still under the pointer keeps its hover.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    for (auto* b : topBar)
        if (! b->getScreenBounds().contains (mouse))
            b->animateHoverTo (0.0f);
}

std::function<void (const juce::URL&)>& QuarvelAudioProcessorEditor::linkOpener()
{
    // A function-local static holding the default browser launch. It is returned by reference so
    // callers can replace or clear it for the whole process.
    static std::function<void (const juce::URL&)> opener = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    return opener;
}
