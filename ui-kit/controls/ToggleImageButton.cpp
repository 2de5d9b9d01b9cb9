/*
 * Paints a toggling button as a stretched image for its state, dimmed while pressed, with an
 * optional white caption on top.
 */
#include "ToggleImageButton.h"
#include "EmbeddedFonts.h"

namespace
{
constexpr float captionHeight = 12.0f;
} // namespace

ToggleImageButton::ToggleImageButton (const juce::String& name)
    : juce::Button (name)
{
    // Each click flips the toggle state; the button never takes keyboard focus.
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
}

void ToggleImageButton::setImage (const juce::Image& image)
{
    onImage = image;

    if (! offImage.isValid())
        offImage = image;

    repaint();
}

void ToggleImageButton::setShowOnlyWhilePressed (bool shouldShowOnlyWhilePressed)
{
    showOnlyWhilePressed = shouldShowOnlyWhilePressed;
    repaint();
}

void ToggleImageButton::paintButton (juce::Graphics& g, bool, bool isDown)
{
    // With showOnlyWhilePressed set, the button draws nothing except while held down.
    if (showOnlyWhilePressed && ! isDown)
        return;

    const bool on = getToggleState();
    auto image = on ? onImage : offImage;

    // A missing image for the current state falls back to the other one; with neither, nothing is
    // drawn, caption included.
    if (! image.isValid())
        image = on ? offImage : onImage;

    if (! image.isValid())
        return;

    g.setOpacity (isDown ? pressedOpacity : 1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    const auto& caption = on ? onCaption : offCaption;

    if (caption.isNotEmpty())
    {
        // The caption ignores the pressed dimming.
        g.setOpacity (1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (EmbeddedFonts::montserratMedium (captionHeight));
        g.drawText (caption, getLocalBounds(), juce::Justification::centred, false);
    }
}
