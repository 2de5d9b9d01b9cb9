// The editor's view of the A/B slots and the slot menu.
#include "QuarvelAudioProcessorEditor.h"

#include "HavrelStateMenu.h"
#include "QuarvelAudioProcessor.h"

// Copies the processor's atomic edited and baseline flags for one slot into its mirror. Baseline
// values are copied only when the processor has a baseline, so otherwise the mirror keeps the
// values it already held. There is no range check here, so callers must pass 0 or 1.
void QuarvelAudioProcessorEditor::copyProcessorSlotInfo (int slot)
{
    auto& mirror = slotMirrors[(size_t) slot];
    mirror.dirty = audioProcessor.dirty[slot].load();
    mirror.hasBaseline = audioProcessor.hasBaseline[slot].load();
    if (mirror.hasBaseline)
        for (size_t i = 0; i < mirror.baseline.size(); ++i)
            mirror.baseline[i] = audioProcessor.baseline[slot][i].load();
}

bool QuarvelAudioProcessorEditor::readSlotFromProcessor (int slot)
{
    // Only slots 0 and 1 exist. Any other index, or a slot the processor cannot return as a state
    // tree, returns false and leaves the mirror untouched.
    if (slot != 0 && slot != 1)
        return false;

    juce::ValueTree tree;
    if (! audioProcessor.getSlotStateTree (slot, tree))
        return false;

    auto& mirror = slotMirrors[(size_t) slot];
    juce::String names[2];
    audioProcessor.getSlotPresetNames (names[0], names[1]);
    // A blank or whitespace-only name in the processor shows as "Factory/Default".
    mirror.presetKey = names[slot].trim();
    if (mirror.presetKey.isEmpty())
        mirror.presetKey = "Factory/Default";

    if (audioProcessor.hasBaseline[slot].load())
    {
        for (size_t i = 0; i < mirror.baseline.size(); ++i)
            mirror.baseline[i] = audioProcessor.baseline[slot][i].load();
    }
    else
    {
        // With no processor baseline, the parameters' current normalised values become the
        // mirror's baseline, and a parameter that was not found counts as 0.
        for (size_t i = 0; i < mirror.baseline.size(); ++i)
            mirror.baseline[i] = listenedParameters[i] != nullptr ? listenedParameters[i]->getValue() : 0.0f;
    }

    // From here on the mirror always has a baseline, even when the processor still has none.
    mirror.hasBaseline = true;
    mirror.dirty = audioProcessor.dirty[slot].load();
    return true;
}

void QuarvelAudioProcessorEditor::refreshSlotView (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    // If the processor cannot supply the slot, the key is derived again and only the flags and
    // baseline are copied.
    if (! readSlotFromProcessor (slot))
    {
        refreshSlotPresetKey (slot);
        copyProcessorSlotInfo (slot);
    }

    updatePresetNameDisplay();
    repaint();
}

void QuarvelAudioProcessorEditor::showSlot (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    auto& mirror = slotMirrors[(size_t) slot];
    // Only a mirror without a baseline is filled. The processor captures one first if it lacks it,
    // so copyProcessorSlotInfo has values to copy.
    if (! mirror.hasBaseline)
    {
        if (mirror.presetKey.trim().isEmpty())
            mirror.presetKey = "Factory/Default";
        if (! audioProcessor.hasBaseline[slot].load())
            audioProcessor.captureSlotBaseline (slot);
        copyProcessorSlotInfo (slot);
    }

    updatePresetNameDisplay();
}

void QuarvelAudioProcessorEditor::recaptureSlotBaseline (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    slotMirrors[(size_t) slot].hasBaseline = false;
    audioProcessor.captureSlotBaseline (slot);
    copyProcessorSlotInfo (slot);
    updatePresetNameDisplay();
}

bool QuarvelAudioProcessorEditor::resetSlot (int slot)
{
    // Out-of-range slots are clamped rather than ignored, so slot 5 resets slot 1.
    const int s = juce::jlimit (0, 1, slot);
    if (! audioProcessor.resetSlotToDefaults (s))
        return false;

    refreshSlotView (s);
    return true;
}

void QuarvelAudioProcessorEditor::showSlotMenu (int slot, BarButton& button)
{
    // No menu opens while the editor is being torn down.
    if (closing)
        return;
    const int s = juce::jlimit (0, 1, slot);

    // Any earlier slot menu goes first, showing or not: a box left open would still hold the
    // editor as its listener and call it after the editor is gone.
    closeSlotMenu();
    closePresetMenu();

    const bool pasteEnabled = clipboardHasPastableState (audioProcessor);
    // The title names the direction: with s == 0, the first row copies A into B.
    const juce::String title = s == 0 ? "Copy A to B" : "Copy B to A";

    // The row actions run later from the box and may outlive the editor, so each one tests this
    // weak pointer first.
    const juce::Component::SafePointer<QuarvelAudioProcessorEditor> safe (this);
    const auto slotButtonOf = [] (QuarvelAudioProcessorEditor& e, int index) -> juce::Component*
    { return index == 0 ? &e.slotAButton : &e.slotBButton; };

    // The target is the other slot (1 - s), and that target is refreshed and flashed, not the
    // source.
    auto copy = [safe, s]
    {
        if (safe == nullptr || ! safe->audioProcessor.copySlot (s, 1 - s))
            return;
        safe->refreshSlotView (1 - s);
        safe->flashSlotButton (1 - s);
    };
    auto copyState = [safe, s, slotButtonOf]
    {
        if (safe != nullptr && safe->copySlotStateToClipboard (s))
            safe->flashButton (slotButtonOf (*safe, s), 0.3f);
    };
    auto pasteState = [safe, s, slotButtonOf]
    {
        if (safe != nullptr && safe->pasteStateIntoSlot (s))
            safe->flashButton (slotButtonOf (*safe, s), 0.35f);
    };
    auto reset = [safe, s, slotButtonOf]
    {
        if (safe != nullptr && safe->resetSlot (s))
            safe->flashButton (slotButtonOf (*safe, s), 0.3f);
    };

    auto menu = std::make_unique<HavrelStateMenu> (title, pasteEnabled, std::move (copy), std::move (copyState),
                                                   std::move (pasteState), std::move (reset));
    menu->setSize (HavrelStateMenu::menuWidth, HavrelStateMenu::menuHeight);

    constexpr int menuLiftPx = 12;
    // The anchor is the button's bounds in editor coordinates, raised by 12 pixels.
    const auto area = getLocalArea (&button, button.getLocalBounds()).translated (0, -menuLiftPx);

    // As launchAsynchronously: the box owns the menu, sits in the editor and deletes itself when dismissed.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (menu), area, this);
    if (calloutLookAndFeel != nullptr && &box.getLookAndFeel() != calloutLookAndFeel.get())
        box.setLookAndFeel (calloutLookAndFeel.get());
    box.setArrowSize (0.0f);
    // Registering as a listener lets the editor follow the box; dismissMenuBox removes this
    // registration before the box is dismissed.
    box.addComponentListener (this);
    // The box starts fully transparent and fades in over 150 ms.
    box.setAlpha (0.0f);
    constexpr int fadeInMs = 150;
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, fadeInMs);

    // Remembered so that closeSlotMenu and the destructor can dismiss it; dismissMenuBox also
    // resets this pointer.
    slotMenuBox = &box;
    updateOverlayOrder();

    raiseTopDialog();
}

void QuarvelAudioProcessorEditor::closeSlotMenu()
{
    dismissMenuBox (slotMenuBox);
}
