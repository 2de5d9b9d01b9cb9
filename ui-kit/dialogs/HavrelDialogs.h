#pragma once

#include "ConfirmContent.h"
#include "DialogParts.h"
#include "EmbeddedDialog.h"
#include "PresetNameContent.h"

namespace HavrelDialog
{
/** A question in the editor's window. callback gets 1 (confirm, Return) or 0 (cancel, Escape)
    once, on the message thread. An empty cancelText makes a one-button notice; an empty
    confirmText reads "OK". editor must be a DialogOwner; off the message thread nothing shows. */
void showConfirm (juce::Component* editor, const juce::String& title, const juce::String& message,
                  const juce::String& confirmText, const juce::String& cancelText,
                  std::function<void (int)> callback);

/** Asks for a preset name. callback gets 1 (CONFIRM, Return in the field) or 0 (CANCEL) and the
    field's text as typed, once, on the message thread. */
void showPresetName (juce::Component* editor, const juce::String& title, const juce::String& message,
                     const juce::String& initialText, std::function<void (int, juce::String&)> callback);

/** The set-up of a shown confirm dialog: wires its buttons and installs its look. */
void setUpConfirmContent (HavrelModalContent* content, juce::Component* host, std::function<void (int)> finishOnce);

/** The set-up of a shown preset-name dialog: wires buttons and Return, focuses and selects the text. */
void setUpPresetNameContent (HavrelModalContent* content, juce::Component* host, std::function<void (int)> finishOnce);
} // namespace HavrelDialog
