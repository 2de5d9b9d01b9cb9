#include "PresetNameContent.h"

#include "DialogParts.h"

namespace HavrelDialog
{
void PresetNameContent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto headerHeight = juce::jmin (h, 48);
    layoutHeader (brandLabel, titleLabel, w, headerHeight);

    // The 16-pixel message, a 6-pixel gap and the 32-pixel field form a 60-pixel block.
    const auto buttonsTop = h - 44;
    const auto offset = juce::jmax (0, (juce::jmax (0, buttonsTop - headerHeight) - 60) / 2);
    messageLabel.setBounds (12, headerHeight + 6 + offset, juce::jmax (0, w - 24), 16);
    textEditor.setBounds (24, headerHeight + 28 + offset, juce::jmax (0, w - 48), 32);
    layoutButtonRow (confirmButton, &cancelButton, w, buttonsTop);
}
} // namespace HavrelDialog
