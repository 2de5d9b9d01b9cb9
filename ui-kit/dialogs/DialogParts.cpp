/*
 * Shared helpers for dialog contents: measuring text, styling labels and buttons, and placing the
 * header and the button row with fixed metrics.
 */
#include "DialogParts.h"

#include "EmbeddedFonts.h"

namespace HavrelDialog
{
namespace
{
constexpr int buttonWidth = 128, buttonHeight = 32, buttonGap = 20;
}

int getTextWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    // The huge width keeps the line from being curtailed, so the full text is measured.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);
    // Whitespace glyphs count toward the width.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}

void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour,
                 juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}

void styleDialogButton (BarButton& button)
{
    button.setDrawOutline (false);
    button.forceLightText = true;
    button.setFilled (true);
    button.setAccentHover (true);
}

void layoutHeader (juce::Label& brand, juce::Label& title, int width, int headerHeight)
{
    // The header is inset 12 px left and right and 6 px top and bottom.
    const juce::Rectangle<int> header (12, 6, juce::jmax (0, width - 24), juce::jmax (0, headerHeight - 12));
    const auto brandWidth = juce::jmin (getTextWidth (brandText, EmbeddedFonts::montserratBold (16.0f)), header.getWidth());
    brand.setBounds (header.getX(), header.getY(), brandWidth, header.getHeight());
    // The title fills what the brand leaves, starting right after it.
    title.setBounds (header.getX() + brandWidth, header.getY(), header.getWidth() - brandWidth, header.getHeight());
}

void layoutButtonRow (juce::Component& confirm, juce::Component* cancel, int width, int y)
{
    const auto groupWidth = cancel != nullptr ? 2 * buttonWidth + buttonGap : buttonWidth;
    // At width 480 a lone button sits at x = 176; a pair spans 276 px from x = 102, with the
    // cancel button at 250.
    const auto x = (width - groupWidth) / 2;
    confirm.setBounds (x, y, buttonWidth, buttonHeight);
    if (cancel != nullptr)
        cancel->setBounds (x + buttonWidth + buttonGap, y, buttonWidth, buttonHeight);
}
} // namespace HavrelDialog
