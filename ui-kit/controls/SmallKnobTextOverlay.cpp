/*
 * Cross-fades a knob's caption and its rounded value text through the states idle, showing, held
 * and fading. The drag callbacks set showing and then held. tick, on the owner's clock, moves held
 * to fading after holdMs and fading to idle after fadeMs. paint draws the caption at 1 -
 * valueAlpha and the value at valueAlpha.
 */
#include "SmallKnobTextOverlay.h"
#include "EmbeddedFonts.h"

namespace
{
constexpr float textHeight = 16.0f;
constexpr float invisibleAlpha = 0.001f;
} // namespace

SmallKnobTextOverlay::SmallKnobTextOverlay()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void SmallKnobTextOverlay::showValue()
{
    state = showing;
    valueAlpha = 1.0f;
    valueText = getValueText();
    repaint();
}

void SmallKnobTextOverlay::updateValue()
{
    if (state == showing)
        valueText = getValueText();

    repaint();
}

void SmallKnobTextOverlay::releaseValue (juce::uint32 nowMs)
{
    // A release outside showing starts no hold; it only repaints.
    if (state == showing)
    {
        releaseMs = nowMs;
        state = held;
        valueText = getValueText();
        valueAlpha = 1.0f;
    }

    repaint();
}

void SmallKnobTextOverlay::tick (juce::uint32 nowMs)
{
    if (state == held)
    {
        // The unsigned difference stays correct across a wrap of the counter.
        if (nowMs - releaseMs < holdMs)
            return;

        // The fade starts from the current alpha, which is 1 after a normal release.
        fadeFromAlpha = valueAlpha;
        state = fading;
        fadeStartMs = nowMs;
    }

    if (state != fading)
        return;

    // At 75 ms into the 150 ms fade, t is 0.5, so value and caption are both drawn at half
    // opacity.
    const auto t = juce::jlimit (0.0f, 1.0f, static_cast<float> (nowMs - fadeStartMs) / static_cast<float> (fadeMs));
    valueAlpha = fadeFromAlpha * (1.0f - t);

    if (t >= 1.0f)
    {
        state = idle;
        valueAlpha = 0.0f;
    }

    repaint();
}

juce::String SmallKnobTextOverlay::getValueText() const
{
    if (slider == nullptr)
        return {};

    // roundToInt sends halves to the even neighbour: 44.5 reads 44, 45.5 reads 46.
    return juce::String (juce::roundToInt (slider->getValue())) + (unitMode == percentUnit ? "%" : "hz");
}

void SmallKnobTextOverlay::paint (juce::Graphics& g)
{
    EmbeddedFonts::preloadFonts();
    g.setColour (juce::Colours::white);
    g.setFont (EmbeddedFonts::montserratMedium (textHeight));

    const auto captionAlpha = juce::jlimit (0.0f, 1.0f, 1.0f - valueAlpha);
    const auto textAlpha = juce::jlimit (0.0f, 1.0f, valueAlpha);
    const auto area = getLocalBounds();

    if (captionAlpha > invisibleAlpha)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (captionAlpha);
        g.drawText (caption, area, juce::Justification::centred, false);
    }

    if (textAlpha > invisibleAlpha)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (textAlpha);
        // With no cached text, the value is read from the slider at paint time.
        g.drawText (valueText.isNotEmpty() ? valueText : getValueText(), area, juce::Justification::centred, false);
    }
}
