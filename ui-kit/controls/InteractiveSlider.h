#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "DragRateAnchor.h"

/** The window's rotary knob: a juce::Slider whose drag spans the whole range over 500 px, or
    4000 px while Shift is held (chosen at every drag event: pressing or letting go of Shift
    mid-drag changes the rate from there on, without a jump).
    Its look comes from its look-and-feel; binding and double-click default are the owner's. */
class InteractiveSlider : public juce::Slider
{
public:
    static constexpr int defaultDragPixels = 500;
    static constexpr int defaultFineDragPixels = 4000;

    InteractiveSlider();

    int dragPixels = defaultDragPixels;
    int fineDragPixels = defaultFineDragPixels;

    /** Height of the value text the owner configures with "knob_type" and the text colour. */
    void setTextHeight (float newHeight)        { textHeight = newHeight; }
    float getTextHeight() const noexcept        { return textHeight; }

    /** Closes an inline value editor; the knob never opens one, so this only keeps the
        owner's teardown sequence uniform. */
    void dismissValueEditor() {}

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    int dragRate (const juce::MouseEvent& e) const noexcept { return e.mods.isShiftDown() ? fineDragPixels : dragPixels; }

    float textHeight = 18.0f;
    DragRateAnchor rateAnchor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};
