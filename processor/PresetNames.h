#pragma once

#include <juce_core/juce_core.h>

/** Cleans a typed preset name; returns empty text and sets the error text when the name is refused. */
juce::String sanitisePresetName (const juce::String& typed, juce::String& error);

/** True for CON, PRN, AUX, NUL and COM1..9 / LPT1..9 (the digits read as atoi would). Takes an upper-cased name. */
bool isReservedWindowsName (const juce::String& upperCaseName);
