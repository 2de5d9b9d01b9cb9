#pragma once

#include "HoverFade.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The small box that shows and edits the wet-path delay in milliseconds (0..6 ms in 0.01 ms
    steps). It has no attachment: its owner hands it four callbacks (read, write, begin and end a
    host gesture). Drag vertically (fine with Shift), turn the wheel, or reset to 0 with a
    double-click or Alt-click; every change is one host gesture, and every gesture it opens is
    closed again, at the latest when the box is destroyed. Its owner's animation tick advances
    the hover fade, ends wheel gestures after 250 ms of quiet and refreshes the shown number. */
class MsDelayForPhaseControl : public juce::Component
{
public:
    using ValueGetter = std::function<float()>;
    using ValueSetter = std::function<void (float)>;
    using GestureCallback = std::function<void()>;

    static constexpr float maxDelayMs = 6.0f;
    static constexpr float stepsPerMs = 100.0f;
    static constexpr juce::uint32 valueRefreshIntervalMs = 33;
    static constexpr float valueRefreshThresholdMs = 0.0005f;

    MsDelayForPhaseControl();
    ~MsDelayForPhaseControl() override;

    /** Takes the four callbacks and shows the value getValue reports. Gestures still open under
        the previous callbacks are closed through those first. */
    void setValueCallbacks (ValueGetter getValue, ValueSetter setValue,
                            GestureCallback beginGesture, GestureCallback endGesture);

    /** Clamps to 0..6 ms and rounds to 0.01 ms (halves away from zero); non-finite gives 0. */
    static float quantise (float v);

    /** Shows and writes the quantised value when it differs from the shown one. */
    void applyValue (float v);

    void startHoverFade (float target);
    void startHoverFade (float target, juce::uint32 nowMs);

    /** The owner's animation tick, in order: hover fade, wheel-gesture timeout, value refresh. */
    void tick (juce::uint32 nowMs);
    void advanceHoverFade (juce::uint32 nowMs);
    void endWheelGestureIfIdle (juce::uint32 nowMs);
    void refreshValueFromSource (juce::uint32 nowMs);

    float getShownValue() const noexcept            { return value; }
    bool isDragging() const noexcept                { return dragging; }
    bool isWheelGestureOpen() const noexcept        { return wheelGestureOpen; }
    juce::uint32 getLastWheelMs() const noexcept    { return lastWheelMs; }
    const HoverFade& getHoverFade() const noexcept  { return hoverFade; }

    /** The text shown, e.g. "1.25ms". */
    juce::String getDisplayText() const;

    /** Fill and text colours for the current state. */
    struct Colours { juce::Colour fill, text; };
    Colours getCurrentColours() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

private:
    void begin()  { if (beginGesture) beginGesture(); }
    void end()    { if (endGesture) endGesture(); }
    void closeOpenGestures();
    void resetToZeroInOwnGesture();
    float shownValue() const;

    ValueGetter getValue;
    ValueSetter setValue;
    GestureCallback beginGesture, endGesture;
    float value = 0.0f;
    bool dragging = false;
    HoverFade hoverFade;
    float dragStartValue = 0.0f;
    int dragStartY = 0;
    int dragPixelsNow = 750;
    bool wheelGestureOpen = false;
    juce::uint32 lastWheelMs = 0;
    int wheelPixels = 750;
    juce::uint32 wheelGestureTimeoutMs = 250;
    int dragPixels = 750;
    int fineDragPixels = 6000;
    juce::uint32 lastValueRefreshMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsDelayForPhaseControl)
};
