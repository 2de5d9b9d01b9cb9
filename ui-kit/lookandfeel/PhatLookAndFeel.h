#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look-and-feel: embedded fonts, and pedal knobs drawn by turning a knob image. */
class PhatLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PhatLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    const juce::Image& getPointerKnobImage() const noexcept { return pointerKnobImage; }
    const juce::Image& getWhiteKnobImage() const noexcept { return whiteKnobImage; }

private:
    juce::Image pointerKnobImage; // white indicator mark, drawn over the knob bodies of the background
    juce::Image whiteKnobImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhatLookAndFeel)
};
