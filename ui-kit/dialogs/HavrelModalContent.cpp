/*
 * Sets the dialog look's window background colour and paints each dialog panel as a non-opaque
 * panel with 12-pixel corners in the default style.
 */
#include "HavrelModalContent.h"

#include "PanelStyle.h"

namespace HavrelDialog
{
HavrelModalContent::HavrelModalContent()
{
    dialogLookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff4c4c4c));
    setOpaque (false);
}

void HavrelModalContent::paint (juce::Graphics& g)
{
    auto style = defaultPanelStyle();
    style.cornerRadius = 12.0f;
    drawStyledPanel (g, getLocalBounds().toFloat(), style);
}
} // namespace HavrelDialog
