/*
 * Passes mouse events to juce::Slider, first routing each press and drag through a DragRateAnchor
 * that is given the rate for the current Shift state. A disabled knob still feeds the anchor but
 * ignores the drag.
 */
#include "InteractiveSlider.h"

InteractiveSlider::InteractiveSlider()
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

void InteractiveSlider::mouseDown (const juce::MouseEvent& e)
{
    rateAnchor.mouseDown (*this, e, dragRate (e));
    juce::Slider::mouseDown (e);
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto anchored = rateAnchor.mouseDrag (*this, e, dragRate (e));

    if (isEnabled())
        juce::Slider::mouseDrag (anchored);
}

void InteractiveSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    dismissValueEditor();

    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}
