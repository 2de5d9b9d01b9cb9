/*
 * Supplies the editor's fonts and draws rotary sliders by turning a knob image. The constructor
 * preloads the embedded fonts and decodes both knob images from binary resources. drawRotarySlider
 * takes the white image when the slider's knob_image property asks for it and that image loaded,
 * otherwise the pointer image. It falls back to the stock V4 knob when the chosen image is
 * unusable.
 */
#include "PhatLookAndFeel.h"

#include "BinaryData.h"
#include "EmbeddedFonts.h"

PhatLookAndFeel::PhatLookAndFeel()
{
    EmbeddedFonts::preloadFonts();
    pointerKnobImage = juce::ImageFileFormat::loadFrom (BinaryData::ZAV_PEDALS_OD_KNOB_png, BinaryData::ZAV_PEDALS_OD_KNOB_pngSize);
    whiteKnobImage = juce::ImageFileFormat::loadFrom (BinaryData::PEDALS_WHITE_KNOB_png, BinaryData::PEDALS_WHITE_KNOB_pngSize);
}

juce::Typeface::Ptr PhatLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Calling this again costs little once the typefaces exist, since each is made only once.
    EmbeddedFonts::preloadFonts();
    // JUCE must never get a null typeface back: without the embedded fonts, use its default.
    if (auto typeface = EmbeddedFonts::typefaceForLookAndFeel (font))
        return typeface;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void PhatLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const bool wantsWhite = slider.getProperties()["knob_image"].toString() == "pedals_white";
    const auto& image = (wantsWhite && whiteKnobImage.isValid()) ? whiteKnobImage : pointerKnobImage;

    if (! (image.isValid() && image.getWidth() > 0 && image.getHeight() > 0))
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    const auto iw = (float) image.getWidth(), ih = (float) image.getHeight();
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // The smaller ratio fits the whole image. Example: a 200 by 200 image in a 60 by 80 area
    // scales by 0.3 and is centred 10 pixels down.
    const float scale = juce::jmin ((float) height / ih, (float) width / iw);

    // Turn about the image's own centre, then fit and centre it in the slider area.
    const auto transform = juce::AffineTransform::rotation (angle, iw * 0.5f, ih * 0.5f)
                               .scaled (scale)
                               .translated ((float) x + ((float) width - scale * iw) * 0.5f,
                                            (float) y + ((float) height - scale * ih) * 0.5f);

    // High-quality resampling smooths the edges of the rotated, scaled image.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, transform);
}
