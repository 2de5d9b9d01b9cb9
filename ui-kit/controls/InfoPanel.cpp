/*
 * Paints the default panel style over the component's bounds, with a 12 px corner radius.
 */
#include "InfoPanel.h"

#include "PanelStyle.h"

namespace
{
constexpr float infoPanelCornerRadius = 12.0f;
} // namespace

void InfoPanel::paint (juce::Graphics& g)
{
    auto style = defaultPanelStyle();
    style.cornerRadius = infoPanelCornerRadius;
    drawStyledPanel (g, getLocalBounds().toFloat(), style);
}
