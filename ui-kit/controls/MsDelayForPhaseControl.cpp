/*
 * Keeps a local copy of the delay that is always quantised to the 0.01 ms grid. It changes the
 * copy only through applyValue, which writes through the setValue callback. Mouse edits are
 * wrapped in begin and end gestures. The dragging and wheelGestureOpen flags record which gesture
 * is open, and closeOpenGestures closes whichever one is. The owner's tick advances the hover
 * fade, ends a quiet wheel gesture, and re-reads the source at most every 33 ms while no gesture
 * is open.
 */
#include "MsDelayForPhaseControl.h"
#include "HavrelPalette.h"
#include "EmbeddedFonts.h"

#include <cmath>

namespace
{
const juce::Colour zeroFill      { HavrelPalette::darkFill };
const juce::Colour zeroHoverFill { HavrelPalette::hoverFill };
const juce::Colour valueFill     { 0xffe6e7e8 };
const juce::Colour draggingFill  { HavrelPalette::hoverFill };
constexpr float cornerSize = 12.0f;
constexpr float textHeight = 15.0f;
constexpr float zeroTolerance = 1e-6f;
constexpr float changeTolerance = 1e-6f;
} // namespace

MsDelayForPhaseControl::MsDelayForPhaseControl()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

MsDelayForPhaseControl::~MsDelayForPhaseControl()
{
    // A host must never be left with the parameter "touched".
    closeOpenGestures();
    // Once gestures are closed, the callbacks are dropped, so no later call can reach the owner.
    endGesture = nullptr;
    beginGesture = nullptr;
    setValue = nullptr;
    getValue = nullptr;
}

void MsDelayForPhaseControl::closeOpenGestures()
{
    // Each flag is cleared before end() is called.
    if (dragging)
    {
        dragging = false;
        end();
    }

    if (wheelGestureOpen)
    {
        wheelGestureOpen = false;
        end();
    }
}

void MsDelayForPhaseControl::setValueCallbacks (ValueGetter newGetValue, ValueSetter newSetValue,
                                                GestureCallback newBeginGesture, GestureCallback newEndGesture)
{
    closeOpenGestures();

    getValue = std::move (newGetValue);
    setValue = std::move (newSetValue);
    beginGesture = std::move (newBeginGesture);
    endGesture = std::move (newEndGesture);

    if (getValue)
        value = quantise (getValue());

    repaint();
}

float MsDelayForPhaseControl::quantise (float v)
{
    // Example: 1.234 becomes 123.4, rounds to 123 and gives 1.23. Values over 6 give 6.00.
    const auto q = std::round (juce::jlimit (0.0f, maxDelayMs, v) * stepsPerMs) * 0.01f;
    // NaN compares false against both limits, so it passes the clamp and rounding unchanged and is
    // turned into 0 here.
    return std::isfinite (q) ? q : 0.0f;
}

void MsDelayForPhaseControl::applyValue (float v)
{
    const auto q = quantise (v);

    // A value that quantises to the one already shown writes nothing, so small moves within one
    // step send no updates.
    if (std::abs (q - value) <= changeTolerance)
        return;

    value = q;

    if (setValue)
        setValue (q);

    repaint();
}

void MsDelayForPhaseControl::startHoverFade (float target)
{
    startHoverFade (target, juce::Time::getMillisecondCounter());
}

void MsDelayForPhaseControl::startHoverFade (float target, juce::uint32 nowMs)
{
    hoverFade.start (target, nowMs);
}

void MsDelayForPhaseControl::tick (juce::uint32 nowMs)
{
    advanceHoverFade (nowMs);
    endWheelGestureIfIdle (nowMs);
    refreshValueFromSource (nowMs);
}

void MsDelayForPhaseControl::advanceHoverFade (juce::uint32 nowMs)
{
    if (hoverFade.advance (nowMs))
        repaint();
}

void MsDelayForPhaseControl::endWheelGestureIfIdle (juce::uint32 nowMs)
{
    // The difference is unsigned, so wrap-around is handled. For example, with the last wheel
    // event at 1000, a tick at 1251 ends the gesture and one at 1250 does not.
    if (wheelGestureOpen && nowMs - lastWheelMs > wheelGestureTimeoutMs)
    {
        wheelGestureOpen = false;
        end();
    }
}

void MsDelayForPhaseControl::refreshValueFromSource (juce::uint32 nowMs)
{
    // Follows automation and preset loads, but never while the user holds a gesture.
    if (dragging || wheelGestureOpen || ! getValue || nowMs - lastValueRefreshMs < valueRefreshIntervalMs)
        return;

    lastValueRefreshMs = nowMs;
    const auto v = quantise (getValue());

    // The threshold is far below one 0.01 ms step, so any change of a step repaints.
    if (std::abs (v - value) > valueRefreshThresholdMs)
    {
        value = v;
        repaint();
    }
}

void MsDelayForPhaseControl::mouseEnter (const juce::MouseEvent&)
{
    startHoverFade (1.0f);
}

void MsDelayForPhaseControl::mouseExit (const juce::MouseEvent&)
{
    startHoverFade (0.0f);
}

void MsDelayForPhaseControl::resetToZeroInOwnGesture()
{
    begin();
    applyValue (0.0f);
    end();
}

void MsDelayForPhaseControl::mouseDown (const juce::MouseEvent& e)
{
    // Ends a wheel burst at once, and a drag whose mouse-up never arrived.
    closeOpenGestures();

    // Re-reads the source first, so an Alt-click or a drag starts from the current host value, not
    // a stale copy.
    if (getValue)
        value = quantise (getValue());

    if (e.mods.isAltDown())
    {
        if (! setValue)
            return;

        // Opens no gesture when the value is already zero.
        if (std::abs (value) > zeroTolerance)
            resetToZeroInOwnGesture();
        else
            repaint();

        return;
    }

    dragStartValue = value;
    dragStartY = e.y;
    // The rate is fixed for the whole drag by Shift at the press.
    dragPixelsNow = e.mods.isShiftDown() ? fineDragPixels : dragPixels;
    dragging = true;
    begin();
    repaint();
}

void MsDelayForPhaseControl::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto travel = static_cast<float> (dragStartY - e.y); // upwards increases the delay
    // Example: at 750 px the rate is 0.008 ms per pixel, so dragging 100 px up from 1.00 gives
    // 1.80. With Shift, at 6000 px, the same drag gives 1.10.
    applyValue (quantise (dragStartValue + travel * maxDelayMs / static_cast<float> (dragPixelsNow)));
}

void MsDelayForPhaseControl::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;

    // Writes the final value again before the gesture ends, even if it did not change, so the host
    // receives it inside the gesture.
    if (setValue)
        setValue (quantise (value));

    end();
    repaint();
}

void MsDelayForPhaseControl::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! setValue)
        return;

    closeOpenGestures(); // never nest gestures
    resetToZeroInOwnGesture();
}

void MsDelayForPhaseControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // While a drag holds its own gesture a wheel gesture would nest inside it.
    if (! setValue || dragging)
        return;

    // Only the sign of deltaY counts, so each event moves by maxDelayMs / wheelPixels. At 750 px,
    // 1.00 goes to 1.01 or 0.99 after quantising.
    auto direction = wheel.deltaY >= 0.0f ? 1.0f : -1.0f;

    if (wheel.isReversed)
        direction = -direction;

    if (! wheelGestureOpen)
    {
        wheelGestureOpen = true;
        // The rate is chosen once per wheel gesture, when the gesture opens.
        wheelPixels = e.mods.isShiftDown() ? fineDragPixels : dragPixels;
        begin();
    }

    // Each event pushes the timeout in endWheelGestureIfIdle further away.
    lastWheelMs = juce::Time::getMillisecondCounter();
    applyValue (quantise (value + direction * maxDelayMs / static_cast<float> (wheelPixels)));
}

bool MsDelayForPhaseControl::hitTest (int x, int y)
{
    return getLocalBounds().contains (x, y);
}

float MsDelayForPhaseControl::shownValue() const
{
    return std::round (value * stepsPerMs) * 0.01f;
}

juce::String MsDelayForPhaseControl::getDisplayText() const
{
    return juce::String (shownValue(), 2) + "ms";
}

MsDelayForPhaseControl::Colours MsDelayForPhaseControl::getCurrentColours() const
{
    const bool zero = std::abs (shownValue()) <= zeroTolerance;
    const auto hover = juce::jlimit (0.0f, 1.0f, hoverFade.amount);

    Colours c;
    // Dragging takes priority over every other state. Zero blends the dark fill towards the hover
    // fill, and other values blend the light fill towards white, each by the hover amount.
    c.fill = dragging ? draggingFill
           : zero     ? zeroFill.interpolatedWith (zeroHoverFill, hover)
                      : valueFill.interpolatedWith (juce::Colours::white, hover);
    // Text is white on the dark fills and black on the light fill.
    c.text = dragging || zero ? juce::Colours::white : juce::Colours::black;
    return c;
}

void MsDelayForPhaseControl::paint (juce::Graphics& g)
{
    const auto colours = getCurrentColours();

    g.setColour (colours.fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);

    EmbeddedFonts::preloadFonts();
    g.setColour (colours.text);
    g.setFont (EmbeddedFonts::montserratMedium (textHeight));
    g.drawText (getDisplayText(), getLocalBounds(), juce::Justification::centred, false);
}
