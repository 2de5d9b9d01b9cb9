#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small white knobs of the advanced panel, drawn as vectors: a light disc and a dark dot
    that points straight up at the middle of the rotary range. */
class HavrelWhiteSmallKnobVectorLNF : public juce::LookAndFeel_V4
{
public:
    HavrelWhiteSmallKnobVectorLNF() = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavrelWhiteSmallKnobVectorLNF)
};

/** The process-wide instance the editor gives its three small knobs. */
HavrelWhiteSmallKnobVectorLNF& whiteSmallKnobLnf();
