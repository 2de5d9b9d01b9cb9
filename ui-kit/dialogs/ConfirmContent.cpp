/*
 * Builds a fixed-size dialog with a brand-and-title header, a centred message and one or two
 * buttons, all placed by the shared dialog helpers.
 */
#include "ConfirmContent.h"

#include "DialogParts.h"
#include "EmbeddedFonts.h"

namespace HavrelDialog
{
ConfirmContent::ConfirmContent (const juce::String& title, const juce::String& message,
                                const juce::String& confirmText, const juce::String& cancelText)
    : confirmButton (confirmText.isNotEmpty() ? confirmText : juce::String ("OK"), EmbeddedFonts::montserratMedium (16.0f)),
      cancelButton (cancelText.isNotEmpty() ? cancelText : juce::String ("CANCEL"), EmbeddedFonts::montserratMedium (16.0f))
{
    styleLabel (brandLabel, brandText, EmbeddedFonts::montserratBold (16.0f), headerTextColour, juce::Justification::centredLeft);
    styleLabel (titleLabel, title, EmbeddedFonts::montserratMedium (16.0f), headerTextColour, juce::Justification::centredLeft);
    styleLabel (messageLabel, message, EmbeddedFonts::montserratMedium (16.0f), juce::Colours::white, juce::Justification::centred);
    styleDialogButton (confirmButton);
    styleDialogButton (cancelButton);

    // The casts give the initializer list a single element type.
    for (auto* child : { (juce::Component*) &brandLabel, (juce::Component*) &titleLabel, (juce::Component*) &messageLabel,
                         (juce::Component*) &confirmButton, (juce::Component*) &cancelButton })
        addAndMakeVisible (child);

    if (cancelText.isEmpty())
        cancelButton.setVisible (false); // a notice shows one button

    setSize (width, height);
}

void ConfirmContent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The header band is 40 px tall, or the whole height if that is smaller.
    const auto headerHeight = juce::jmin (h, 40);
    layoutHeader (brandLabel, titleLabel, w, headerHeight);
    // At 480 by 180 the message sits at (14, 46), 452 wide and min(140, 80) - 12 = 68 tall.
    messageLabel.setBounds (14, headerHeight + 6, juce::jmax (0, w - 28), juce::jmax (0, juce::jmin (h - headerHeight, 80) - 12));
    // Buttons start 44 px above the bottom: y = 136 at the default height, so a 32 px button ends
    // 12 px above the edge.
    layoutButtonRow (confirmButton, cancelButton.isVisible() ? &cancelButton : nullptr, w, h - 44);
}
} // namespace HavrelDialog
