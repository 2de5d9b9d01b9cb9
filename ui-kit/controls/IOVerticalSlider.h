#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "DragRateAnchor.h"

/** The vertical level fader ("IN", "OUT"): a round white thumb with soft shadows above a 60 px
    text area. The text area shows the label; while dragging it shows the value, holds it for
    1.5 s after release and then cross-fades back to the label (stepped by tick). Shift gives a
    fine relative drag; a plain click jumps to the pointer. Its own look-and-feel tells the
    slider where the usable track is, so clicks map onto the track that is drawn. */
class IOVerticalSlider : public juce::Slider
{
public:
    /** Reports the fader's thumb radius and track band to juce::Slider; JUCE's defaults for any
        other slider. */
    class IoInteractionLnf : public juce::LookAndFeel_V4
    {
    public:
        int getSliderThumbRadius (juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    enum DisplayState
    {
        idle = 0,
        dragging = 1,
        holding = 2,
        valueFadingOut = 3,
        labelFadingIn = 4
    };

    static constexpr int textAreaHeight = 60;
    static constexpr juce::uint32 holdMs = 1500;
    static constexpr juce::uint32 crossFadeMs = 250;

    /** Where things sit for a given size and text height; everything derives from these. */
    struct Geometry
    {
        int textArea = 0, trackH = 0, thumbRadius = 0, top = 0, margin = 0, sliderH = 0;
        juce::Rectangle<int> textBox;

        static Geometry compute (int width, int height, int textHeight);
        bool hitBandContains (int y) const noexcept { return y >= top - thumbRadius && y < top + sliderH + thumbRadius; }
    };

    explicit IOVerticalSlider (const juce::String& labelText);
    ~IOVerticalSlider() override;

    void setTextHeight (int newTextHeight);
    int getTextHeight() const noexcept              { return textHeight; }

    /** One step of the text cross-fade at nowMs (the editor calls it every 16 ms). */
    void tick (juce::uint32 nowMs);

    Geometry getGeometry() const                    { return Geometry::compute (getWidth(), getHeight(), textHeight); }
    int getDisplayState() const noexcept            { return displayState; }
    juce::uint32 getStateStartMs() const noexcept   { return stateStartMs; }
    float getTextAlpha() const noexcept             { return textAlpha; }
    bool isShowingValue() const noexcept            { return showValue; }

    /** The text the text area shows now: the cleaned value text while showing the value, else the label. */
    juce::String getDisplayText();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

private:
    int dragRate (const juce::MouseEvent& e) const noexcept { return e.mods.isShiftDown() ? fineDragPixels : dragPixels; }
    void showValueNow();

    IoInteractionLnf lnf;
    juce::String labelText;
    int textHeight = 16;
    int dragPixels = 500;
    int fineDragPixels = 4000;
    bool showValue = false;
    float textAlpha = 1.0f;
    int displayState = idle;
    juce::uint32 stateStartMs = 0;
    DragRateAnchor rateAnchor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOVerticalSlider)
};
