#include "HavrelWhiteSmallKnobVectorLNF.h"
#include "HavrelPalette.h"

namespace
{
const juce::Colour discColour { 0xffe6e7e8 };
const juce::Colour dotColour { HavrelPalette::darkFill };
constexpr float dotRadiusFraction = 0.125f;   // of the disc radius
constexpr float dotDistanceFraction = 0.625f; // centre of the dot from the disc centre
constexpr float halfPi = 1.5707964f;
} // namespace

HavrelWhiteSmallKnobVectorLNF& whiteSmallKnobLnf()
{
    // Made on first use rather than at load time: a static look-and-feel built before JUCE's
    // own statics would trip its Colours check.
    static HavrelWhiteSmallKnobVectorLNF instance;
    return instance;
}

void HavrelWhiteSmallKnobVectorLNF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                      float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const float d = (float) juce::jmin (width, height);
    const float cx = (float) x + (float) width * 0.5f;
    const float cy = (float) y + (float) height * 0.5f;
    const float r = d * 0.5f;

    g.setColour (discColour);
    g.fillEllipse (cx - r, cy - r, d, d);

    // Relative to the middle of the range, so the dot is at 12 o'clock there whatever the angles.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle)
                        - (rotaryStartAngle + rotaryEndAngle) * 0.5f - halfPi;
    const float t = r * dotRadiusFraction;
    const float distance = dotDistanceFraction * r;

    g.setColour (dotColour);
    g.fillEllipse (cx + std::cos (angle) * distance - t, cy + std::sin (angle) * distance - t, 2.0f * t, 2.0f * t);
}
