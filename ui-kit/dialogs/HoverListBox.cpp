/*
 * Tracks the row under the pointer so the model can paint a hover highlight. Rows cover the list
 * and take its mouse events, so the box also listens to the viewport's row container, re-attached
 * on resize. Moves and drags repaint only the old and new hovered rows; leaving clears the row to
 * -1.
 */
#include "HoverListBox.h"

namespace HavrelDialog
{
HoverListBox::HoverListBox (const juce::String& name, juce::ListBoxModel* model)
    : juce::ListBox (name, model)
{
    // With no viewed component yet this returns early, and resized tries again.
    attachToRowContainer();
}

HoverListBox::~HoverListBox()
{
    if (auto* container = rowContainer.get())
        container->removeMouseListener (this);
}

void HoverListBox::attachToRowContainer()
{
    auto* viewport = getViewport();
    auto* container = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    if (container == nullptr)
        return;

    // Only a different, still live container is detached, so the listener is never registered
    // twice.
    if (auto* previous = rowContainer.get(); previous != nullptr && previous != container)
        previous->removeMouseListener (this);

    if (rowContainer.get() != container)
        container->addMouseListener (this, true);

    rowContainer = container;
}

void HoverListBox::resized()
{
    juce::ListBox::resized();
    attachToRowContainer(); // the viewport may show a new container
}

void HoverListBox::mouseMove (const juce::MouseEvent& e)
{
    juce::ListBox::mouseMove (e);
    updateHoveredRow (e);
}

void HoverListBox::mouseDrag (const juce::MouseEvent& e)
{
    juce::ListBox::mouseDrag (e);
    updateHoveredRow (e);
}

void HoverListBox::mouseExit (const juce::MouseEvent& e)
{
    juce::ListBox::mouseExit (e);
    if (hoveredRow != -1)
    {
        const auto previous = std::exchange (hoveredRow, -1);
        repaintRow (previous);
    }
}

void HoverListBox::updateHoveredRow (const juce::MouseEvent& e)
{
    const auto pos = e.getEventRelativeTo (this).position;
    auto* viewport = getViewport();
    // Adds the scroll offset and removes the viewport's top: y 50, scrolled 56, viewport at 0,
    // rows 28 high gives (50 + 56) / 28, truncated to row 3.
    const auto row = (int) ((pos.y + (float) viewport->getViewPositionY() - (float) viewport->getY()) / (float) getRowHeight());
    const auto numRows = getModel() != nullptr ? getModel()->getNumRows() : 0;
    // A pointer beyond the last row or off to either side counts as no row.
    const auto hovered = (pos.x >= 0.0f && pos.x < (float) getWidth() && row >= 0 && row < numRows) ? row : -1;

    if (hovered == hoveredRow)
        return;

    const auto previous = std::exchange (hoveredRow, hovered);
    if (previous >= 0)
        repaintRow (previous);
    if (hovered >= 0)
        repaintRow (hovered);
}
} // namespace HavrelDialog
