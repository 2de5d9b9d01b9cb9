#pragma once

#include "BarButton.h"

namespace HavrelDialog
{
/** The brand text that opens every dialog header (two spaces before the bar). */
inline const char* const brandText = "Havrel  |";

/** Width of the text laid out on one line in the font, rounded up. */
int getTextWidth (const juce::String& text, const juce::Font& font);

/** Sets a label's text (without notification), font, colour and justification. */
void styleLabel (juce::Label&, const juce::String& text, const juce::Font&, juce::Colour, juce::Justification);

/** The dark filled dialog button whose fill blends toward the accent on hover. */
void styleDialogButton (BarButton&);

/** Lays the brand and the title out in the header band at the top of a dialog. */
void layoutHeader (juce::Label& brand, juce::Label& title, int width, int headerHeight);

/** The two buttons (or the confirm button alone) centred in a row starting at y. */
void layoutButtonRow (juce::Component& confirm, juce::Component* cancel, int width, int y);

inline const juce::Colour headerTextColour { 0xfff2f0e9 };
} // namespace HavrelDialog
