// Fixed layout, background painting and the stacking rule of the overlay layers.
#include "QuarvelAudioProcessorEditor.h"

// Without a background image nothing is painted. Otherwise fillDestination scales the image,
// keeping its aspect ratio, until it covers all of the editor's bounds, so any overflow on one
// axis is cut off.
void QuarvelAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (backgroundImage.isNull())
        return;

    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::fillDestination)
                               .getTransformToFit (backgroundImage.getBounds().toFloat(), getLocalBounds().toFloat());
    // An empty clip region means nothing would reach the screen, so the transformed draw is
    // skipped.
    if (! g.getClipBounds().isEmpty())
        g.drawImageTransformed (backgroundImage, transform);
}

// Every control sits at a fixed pixel position whatever the editor's size. Only the dimmer follows
// the size: it spans the full width and everything below the 64-pixel top bar.
void QuarvelAudioProcessorEditor::resized()
{
    prevPresetButton.setBounds (136, 15, 32, 34);
    presetNameButton.setBounds (168, 15, 176, 34);
    nextPresetButton.setBounds (344, 15, 32, 34);
    slotAButton.setBounds (382, 15, 34, 34);
    slotBButton.setBounds (422, 15, 34, 34);
    advancedToggleButton.setBounds (462, 15, 34, 34);
    panelToggleHitbox.setBounds (16, 0, 128, 64);

    pedalSensitivityKnob.setBounds (150, 112, 80, 80);
    pedalOutputKnob.setBounds (277, 112, 80, 80);
    pedalSnapKnob.setBounds (215, 192, 80, 80);
    bypassLed.setBounds (224, 288, 64, 64);
    bypassButton.setBounds (232, 360, 48, 48);
    inputFader.setBounds (38, 162, 60, 266);
    outputFader.setBounds (414, 162, 60, 266);
    inputMeter.setBounds (64, 176, 8, 176);
    outputMeter.setBounds (440, 176, 8, 176);

    infoPanel.setBounds (8, 72, 240, 288);
    advancedPanel.setBounds (256, 72, 240, 344);
    // The jmax keeps the height from going negative when the editor is shorter than the bar: a
    // height of 40 gives 0, not -24.
    dimmerOverlay.setBounds (0, 64, getWidth(), juce::jmax (0, getHeight() - 64));

    manualButton.setBounds (56, 152, 128, 32);
    websiteButton.setBounds (56, 192, 128, 32);
    shortcutsButton.setBounds (56, 232, 128, 32);

    channelModeButton.setBounds (56, 24, 128, 32);
    limiterModeButton.setBounds (56, 64, 128, 32);
    polarityButton.setBounds (56, 104, 60, 32);
    delayBox.setBounds (124, 104, 60, 32);
    filtersButton.setBounds (56, 144, 128, 32);
    hpfKnob.setBounds (16, 200, 64, 64);
    mixKnob.setBounds (88, 200, 64, 64);
    lpfKnob.setBounds (160, 200, 64, 64);
    hpfCaption.setBounds (16, 272, 64, 16);
    mixCaption.setBounds (88, 272, 64, 16);
    lpfCaption.setBounds (160, 272, 64, 16);
    versionLabel.setBounds (16, 304, 208, 16);

    // Each meter goes behind its fader, which changes the stacking. The overlays are then raised
    // again so the meters never end up above a panel or flash.
    inputMeter.toBehind (&inputFader);
    outputMeter.toBehind (&outputFader);
    updateOverlayOrder();
}

namespace
{
// Gives back the box only while it is a CallOutBox that is actually showing, so a hidden or
// dismissed box is never raised.
juce::CallOutBox* showingCallOutBox (juce::Component* c)
{
    auto* box = dynamic_cast<juce::CallOutBox*> (c);
    return box != nullptr && box->isShowing() ? box : nullptr;
}
} // namespace

void QuarvelAudioProcessorEditor::updateOverlayOrder()
{
    // Nothing is restacked while the editor is closing, since its children may already be going
    // away.
    if (closing)
        return;

    // Each toFront lands above the one before it, so the order of this list is the stacking order:
    // the dimmer is lowest and buttonFlash is highest.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &dimmerOverlay, &infoPanel, &advancedPanel, &prevPresetButton, &nextPresetButton, &presetNameButton,
             &slotAButton, &slotBButton, &advancedToggleButton, &presetLoadFlash, &buttonFlash })
        c->toFront (false);

    // Any showing menu box is raised above the whole list and asked for the focus.
    for (auto* box : { showingCallOutBox (presetMenuBox.getComponent()), showingCallOutBox (slotMenuBox.getComponent()) })
        if (box != nullptr)
            box->toFront (true);

    // The top dialog is resized to cover the window again, then raiseTopDialog puts it above
    // everything, menus included.
    if (dialogCount >= 1 && topDialog != nullptr)
        topDialog->setBounds (getLocalBounds());
    raiseTopDialog();
}
