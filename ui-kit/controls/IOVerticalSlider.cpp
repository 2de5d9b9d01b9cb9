/*
 * Implements a vertical fader whose thumb, shadows and text are drawn from one Geometry, which is
 * recomputed from the size and text height on each use. The nested look-and-feel hands the same
 * track band to juce::Slider, so the slider's own value mapping matches the drawing. Mouse events
 * pass through a DragRateAnchor before reaching juce::Slider. They also switch the text area to
 * the value. On release, the state moves to holding, and tick then steps through a fade-out of the
 * value and a fade-in of the label before returning to idle.
 */
#include "IOVerticalSlider.h"
#include "EmbeddedFonts.h"
#include "NegativeZeroText.h"

namespace
{
constexpr float valueFontHeight = 18.0f;
constexpr float thumbDiameterPerTextHeight = 1.5f;
const juce::Colour upperShadowColour = juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x0d));
const juce::Colour lowerShadowColour = juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x66));

// The elapsed time is taken in unsigned arithmetic, then clamped to 0..1 over crossFadeMs. For
// example, 125 ms gives 0.5.
float crossFadeProgress (juce::uint32 nowMs, juce::uint32 startMs)
{
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (nowMs - startMs) / static_cast<float> (IOVerticalSlider::crossFadeMs));
}
} // namespace

//==============================================================================
IOVerticalSlider::Geometry IOVerticalSlider::Geometry::compute (int width, int height, int textHeight)
{
    Geometry g;
    // Example: a 60 x 300 fader with text height 16 gives textArea 60, trackH 240, thumbRadius 14,
    // top 14, margin 16, sliderH 210 and textBox (0, 224, 60, 60). A component shorter than 60 px
    // makes everything text area and the track zero high.
    g.textArea = juce::jmin (height, textAreaHeight);
    g.trackH = height - g.textArea;
    g.thumbRadius = juce::jmax (juce::roundToInt (0.75f * static_cast<float> (textHeight)) + 2, 2);
    g.top = juce::jmin (g.trackH, g.thumbRadius);
    g.margin = juce::jmin (juce::jmax (g.thumbRadius, textHeight), g.trackH - g.top);
    g.sliderH = g.trackH - g.top - g.margin;
    // The box is horizontally centred and, as in the example, starts textHeight pixels above the
    // text area.
    g.textBox = { (width - textAreaHeight) / 2,
                  (g.textArea - textAreaHeight) / 2 - textHeight + g.trackH,
                  textAreaHeight, textAreaHeight };
    return g;
}

int IOVerticalSlider::IoInteractionLnf::getSliderThumbRadius (juce::Slider& slider)
{
    // The same look-and-feel can serve any slider, so only this fader gets the custom values.
    if (auto* fader = dynamic_cast<IOVerticalSlider*> (&slider))
        return fader->getGeometry().thumbRadius;

    return juce::LookAndFeel_V4::getSliderThumbRadius (slider);
}

juce::Slider::SliderLayout IOVerticalSlider::IoInteractionLnf::getSliderLayout (juce::Slider& slider)
{
    if (auto* fader = dynamic_cast<IOVerticalSlider*> (&slider))
    {
        const auto g = fader->getGeometry();
        juce::Slider::SliderLayout layout;
        // The track band spans the full width from top down for sliderH. In the example above that
        // is y 14 to 224, so value 0 sits at 224.
        layout.sliderBounds = { 0, g.top, fader->getWidth(), g.sliderH };
        return layout;
    }

    return juce::LookAndFeel_V4::getSliderLayout (slider);
}

//==============================================================================
IOVerticalSlider::IOVerticalSlider (const juce::String& label)
    : labelText (label)
{
    setLookAndFeel (&lnf);
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setWantsKeyboardFocus (false);
    // A full-range drag takes dragPixels (500) pixels.
    setMouseDragSensitivity (dragPixels);
    // paint derives the thumb from the value, so every value change needs a repaint.
    onValueChange = [this] { repaint(); };
}

IOVerticalSlider::~IOVerticalSlider()
{
    // The owned look-and-feel must be released while it still exists.
    setLookAndFeel (nullptr);
}

void IOVerticalSlider::setTextHeight (int newTextHeight)
{
    textHeight = newTextHeight;
    resized(); // the track band depends on it
    repaint();
}

void IOVerticalSlider::showValueNow()
{
    showValue = true;
    textAlpha = 1.0f;
    // The dragging state is ignored by tick, so the value stays at full alpha until mouseUp starts
    // the hold.
    displayState = dragging;
    repaint();
}

void IOVerticalSlider::mouseDown (const juce::MouseEvent& e)
{
    // Shift-click starts a fine relative drag instead of jumping to the pointer.
    setSliderSnapsToMousePosition (! e.mods.isShiftDown());
    // The anchor gets the rate for the current Shift state before juce::Slider sees the press.
    rateAnchor.mouseDown (*this, e, dragRate (e));
    juce::Slider::mouseDown (e);
    showValueNow();
}

void IOVerticalSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto anchored = rateAnchor.mouseDrag (*this, e, dragRate (e));

    // juce::Slider receives the anchored event, not the raw one. A disabled fader still shows its
    // value.
    if (isEnabled())
        juce::Slider::mouseDrag (anchored);

    showValueNow();
}

void IOVerticalSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    // Restores the default, so the next plain click jumps to the pointer again.
    setSliderSnapsToMousePosition (true);
    displayState = holding;
    // The 1.5 s hold is counted from the release.
    stateStartMs = juce::Time::getMillisecondCounter();
}

bool IOVerticalSlider::hitTest (int x, int y)
{
    // In the example above, only y from 0 to 237 responds. Clicks on the text area and the lower
    // margin are refused.
    return x >= 0 && x < getWidth() && getGeometry().hitBandContains (y);
}

void IOVerticalSlider::tick (juce::uint32 nowMs)
{
    switch (displayState)
    {
        case holding:
            // When nowMs reaches stateStartMs plus holdMs, the value starts fading out.
            if (nowMs - stateStartMs >= holdMs)
            {
                displayState = valueFadingOut;
                stateStartMs = nowMs;
            }
            break;

        case valueFadingOut:
        {
            const auto d = crossFadeProgress (nowMs, stateStartMs);
            textAlpha = 1.0f - d;

            if (d >= 1.0f)
            {
                // The text switches to the label only once the value is fully transparent, so the
                // two never show together.
                showValue = false;
                displayState = labelFadingIn;
                stateStartMs = nowMs;
            }

            repaint();
            break;
        }

        case labelFadingIn:
        {
            const auto d = crossFadeProgress (nowMs, stateStartMs);
            textAlpha = d;
            repaint();

            if (d >= 1.0f)
                displayState = idle;

            break;
        }

        default:
            break;
    }
}

juce::String IOVerticalSlider::getDisplayText()
{
    return showValue ? cleanNegativeZeroText (getTextFromValue (getValue())) : labelText;
}

void IOVerticalSlider::paint (juce::Graphics& g)
{
    // The track would sit exactly over the level meter behind the fader, so it is left
    // undrawn (its colour is fully transparent) and the meter and background show through.
    const auto geo = getGeometry();
    const auto w = getWidth();
    const auto h = getHeight();

    const auto range = getMaximum() - getMinimum();
    // A zero or negative range puts the thumb at the bottom.
    const auto p = range > 0.0 ? static_cast<float> (juce::jlimit (0.0, 1.0, (getValue() - getMinimum()) / range)) : 0.0f;

    const auto d = thumbDiameterPerTextHeight * static_cast<float> (textHeight);
    const auto cx = static_cast<float> (w / 2);
    const auto sliderH = static_cast<float> (geo.sliderH);
    // The thumb centre moves up the band as the value rises. p 0 gives top + sliderH, which is 224
    // in the example, and p 1 gives top.
    const auto cy = static_cast<float> (geo.top) + sliderH - p * sliderH;
    const auto thumbTop = cy - d / 2.0f;
    const auto splitY = juce::roundToInt (cy);

    const auto shadowW = 1.35f * d;
    const auto shadowH = 0.45f * d;
    // Both shadows are 1.35 thumb diameters wide and centred on the thumb.
    const auto shadowX = cx - 0.675f * d;

    {
        juce::Graphics::ScopedSaveState saved (g);
        // The upper shadow is clipped above the thumb centre. Its top lies 0.36 d above the thumb,
        // and it is faint at the bottom and clear at the top.
        g.reduceClipRegion (0, 0, w, splitY);
        const juce::Rectangle<float> ellipse { shadowX, thumbTop - 0.36f * d, shadowW, shadowH };
        g.setGradientFill ({ upperShadowColour, 0.0f, ellipse.getBottom(),
                             juce::Colours::transparentBlack, 0.0f, ellipse.getY(), false });
        g.fillEllipse (ellipse);
    }
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The lower shadow is clipped below the centre. It is darker at its top, 0.09 d inside the
        // thumb's bottom, and fades downwards. The white thumb painted afterwards covers the part
        // that overlaps it.
        g.reduceClipRegion (0, splitY, w, h - splitY);
        const juce::Rectangle<float> ellipse { shadowX, thumbTop + d - 0.09f * d, shadowW, shadowH };
        g.setGradientFill ({ lowerShadowColour, 0.0f, ellipse.getY(),
                             juce::Colours::transparentBlack, 0.0f, ellipse.getBottom(), false });
        g.fillEllipse (ellipse);
    }

    g.setColour (juce::Colours::white);
    g.fillEllipse (cx - d / 2.0f, thumbTop, d, d);

    g.setFont (EmbeddedFonts::montserratMedium (valueFontHeight));
    // textAlpha is turned into a 0..255 alpha byte for the white text.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (juce::roundToInt (juce::jlimit (0.0f, 1.0f, textAlpha) * 255.0f))));
    g.drawText (getDisplayText(), geo.textBox, juce::Justification::centred, false);
}
