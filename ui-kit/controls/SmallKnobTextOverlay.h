#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The text strip under a small knob: its caption at rest, the knob's value with its unit
    while dragged, held for 1.5 s after release and then faded back into the caption over
    150 ms. The owner drives it from the knob's drag callbacks and its own animation tick. */
class SmallKnobTextOverlay : public juce::Component
{
public:
    enum State
    {
        idle = 0,
        showing = 1, // knob being dragged
        held = 2,    // released, value still shown
        fading = 3
    };

    static constexpr juce::uint32 holdMs = 1500;
    static constexpr juce::uint32 fadeMs = 150;
    static constexpr int percentUnit = 1;

    SmallKnobTextOverlay();

    juce::Slider* slider = nullptr; // not owned
    juce::String caption;
    juce::String valueText;
    int unitMode = 0; // percentUnit: "%", anything else: "hz"
    int state = idle;
    float valueAlpha = 0.0f; // the caption is drawn at 1 - valueAlpha
    juce::uint32 releaseMs = 0;
    juce::uint32 fadeStartMs = 0;
    float fadeFromAlpha = 1.0f;

    void showValue();
    void updateValue();
    void releaseValue (juce::uint32 nowMs);
    void tick (juce::uint32 nowMs);

    /** The knob's value rounded to an integer with its unit, or empty without a knob. */
    juce::String getValueText() const;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallKnobTextOverlay)
};
