#include "DragRateAnchor.h"

namespace
{
using Style = juce::Slider::SliderStyle;

enum class Axis { horizontal, vertical, both };

Axis dragAxis (Style style)
{
    switch (style)
    {
        case Style::RotaryHorizontalDrag:
        case Style::LinearHorizontal:
        case Style::LinearBar:
            return Axis::horizontal;
        case Style::RotaryHorizontalVerticalDrag:
            return Axis::both;
        default:
            return Axis::vertical;
    }
}

/** True when juce::Slider will measure this event from the mouse-down value and position. */
bool isRelativeDrag (const juce::Slider& s, const juce::ModifierKeys& mods)
{
    // juce::Slider swaps to velocity mode while Ctrl, Alt or Command is held (its default keys).
    const bool absoluteMode = s.getVelocityBasedMode()
                              == (s.getVelocityModeIsSwappable() && mods.testFlags (juce::ModifierKeys::ctrlAltCommandModifiers));
    if (! absoluteMode)
        return false;

    switch (s.getSliderStyle())
    {
        case Style::RotaryHorizontalDrag:
        case Style::RotaryVerticalDrag:
        case Style::RotaryHorizontalVerticalDrag:
            return true;
        case Style::LinearHorizontal:
        case Style::LinearVertical:
        case Style::LinearBar:
        case Style::LinearBarVertical:
            return ! s.getSliderSnapsToMousePosition();
        default:
            return false;
    }
}

/** The pointer travel juce::Slider counts between two positions, in pixels. */
double travel (Axis axis, juce::Point<float> from, juce::Point<float> to)
{
    const auto right = (double) (to.x - from.x), up = (double) (from.y - to.y);
    return axis == Axis::horizontal ? right : (axis == Axis::vertical ? up : right + up);
}
} // namespace

void DragRateAnchor::mouseDown (juce::Slider& s, const juce::MouseEvent& e, int pixelsForFullRange)
{
    s.setMouseDragSensitivity (pixelsForFullRange);
    downPosition = anchorPosition = lastPosition = e.position;
    downProportion = anchorProportion = s.valueToProportionOfLength (s.getValue());
    anchorPixels = pixelsForFullRange;
    reanchored = false;
    wasRelative = true;
}

juce::MouseEvent DragRateAnchor::mouseDrag (juce::Slider& s, const juce::MouseEvent& e, int pixelsForFullRange)
{
    s.setMouseDragSensitivity (pixelsForFullRange);

    if (! isRelativeDrag (s, e.mods))
    {
        wasRelative = false;
        lastPosition = e.position;
        return e;
    }

    // The rate (or the mode) changed since the last event: carry on from where that event left the value.
    if (pixelsForFullRange != anchorPixels || ! wasRelative)
    {
        anchorProportion = s.valueToProportionOfLength (s.getValue());
        anchorPosition = lastPosition;
        anchorPixels = pixelsForFullRange;
        reanchored = true;
        wasRelative = true;
    }
    lastPosition = e.position;

    if (! reanchored)
        return e;

    // juce::Slider computes proportion(mouse-down value) + travel from the mouse-down position / rate:
    // give it the position whose travel yields the re-anchored proportion.
    const auto axis = dragAxis (s.getSliderStyle());
    const auto wanted = anchorProportion + travel (axis, anchorPosition, e.position) / pixelsForFullRange;
    const auto needed = (float) ((wanted - downProportion) * pixelsForFullRange);

    auto position = e.position;
    if (axis == Axis::vertical)
        position.y = downPosition.y - needed;
    else
        position = { downPosition.x + needed, axis == Axis::both ? downPosition.y : e.position.y };
    return e.withNewPosition (position);
}
