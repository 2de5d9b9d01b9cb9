#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a relative slider drag continuous when its rate (pixels for the whole range) changes
    mid-drag, as it does when Shift is pressed or let go. juce::Slider measures every drag event
    from the mouse-down value and position, so a new rate would make the value jump; from a rate
    change on, the drag is measured from the value and position of the last event instead.
    juce::Slider still does the drag with an equivalent event, so limits, snapping, notifications
    and the host gesture begun at mouse-down stay its own. */
class DragRateAnchor
{
public:
    /** Call before juce::Slider::mouseDown; sets the slider's rate. */
    void mouseDown (juce::Slider&, const juce::MouseEvent&, int pixelsForFullRange);

    /** Sets the slider's rate and returns the event to hand to juce::Slider::mouseDrag. */
    juce::MouseEvent mouseDrag (juce::Slider&, const juce::MouseEvent&, int pixelsForFullRange);

private:
    juce::Point<float> downPosition, anchorPosition, lastPosition;
    double downProportion = 0.0, anchorProportion = 0.0;
    int anchorPixels = 0;
    bool reanchored = false;  // measured from an anchor other than the mouse-down
    bool wasRelative = true;  // the last event was a relative drag
};
