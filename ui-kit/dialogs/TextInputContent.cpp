/*
 * Builds the body of a modal dialog that asks for one line of text: a header with brand and title
 * labels, a centred message, a single-line field and a confirm and cancel button row. The
 * constructor styles each child, pre-fills the field and makes Return call onSubmit. resized then
 * stacks the header, message and field from the top and places the buttons at a fixed distance
 * from the bottom.
 */
#include "TextInputContent.h"

#include "DialogParts.h"
#include "EmbeddedFonts.h"
#include "HavrelPalette.h"

namespace HavrelDialog
{
TextInputContent::TextInputContent (const juce::String& title, const juce::String& message, const juce::String& initialText)
    : confirmButton ("CONFIRM", EmbeddedFonts::montserratMedium (16.0f)),
      cancelButton ("CANCEL", EmbeddedFonts::montserratMedium (16.0f))
{
    styleLabel (brandLabel, brandText, EmbeddedFonts::montserratBold (16.0f), headerTextColour, juce::Justification::centredLeft);
    styleLabel (titleLabel, title, EmbeddedFonts::montserratMedium (16.0f), headerTextColour, juce::Justification::centredLeft);
    styleLabel (messageLabel, message, EmbeddedFonts::montserratMedium (16.0f), juce::Colours::white, juce::Justification::centred);

    // Any text may be typed or pasted: the caller checks the name.
    textEditor.setMultiLine (false, false);
    textEditor.setReturnKeyStartsNewLine (false);
    textEditor.setFont (EmbeddedFonts::montserratMedium (16.0f));
    // The second argument sends a change notification, so text-change listeners see the initial
    // text as a change.
    textEditor.setText (initialText, true);
    textEditor.setJustification (juce::Justification::centred);
    textEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (HavrelPalette::darkFill));
    textEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    textEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (HavrelPalette::accent).withAlpha ((juce::uint8) 0x42));
    textEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    textEditor.setColour (juce::CaretComponent::caretColourId, juce::Colour (HavrelPalette::accent));
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    textEditor.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff383838));
    // Return submits instead of inserting a newline; while onSubmit is unset, Return does nothing.
    textEditor.onReturn = [this]
    {
        if (onSubmit != nullptr)
            onSubmit();
    };

    styleDialogButton (confirmButton);
    styleDialogButton (cancelButton);
    // The field keeps the focus: a button pressed and released elsewhere must not take it, or
    // the next letters would reach the window's shortcuts.
    for (auto* b : { &confirmButton, &cancelButton })
        b->setWantsKeyboardFocus (false);

    // The casts to the common base let one initializer list hold children of different types.
    for (auto* child : { (juce::Component*) &brandLabel, (juce::Component*) &titleLabel, (juce::Component*) &messageLabel,
                         (juce::Component*) &textEditor, (juce::Component*) &confirmButton, (juce::Component*) &cancelButton })
        addAndMakeVisible (child);

    // setSize calls resized when the size changes, so the children have bounds before the dialog
    // is shown.
    setSize (480, 384);
}

void TextInputContent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Each height is clamped to what is left, so a component shorter than the header gives zero
    // sizes, not negative ones.
    const auto headerHeight = juce::jmin (h, 48);
    layoutHeader (brandLabel, titleLabel, w, headerHeight);

    const auto messageHeight = juce::jmin (h - headerHeight, 40);
    messageLabel.setBounds (12, headerHeight + 6, juce::jmax (0, w - 24), juce::jmax (0, messageHeight - 12));

    // Example at the default 480 by 384: header 48, message 40 with its label at y 54 and 456 by
    // 28, field at y 88 and 432 by 32, button row at y 340.
    const auto rest = h - headerHeight - messageHeight;
    textEditor.setBounds (24, headerHeight + messageHeight, juce::jmax (0, w - 48), juce::jmax (0, juce::jmin (rest, 32)));
    layoutButtonRow (confirmButton, &cancelButton, w, h - 44);
}
} // namespace HavrelDialog
