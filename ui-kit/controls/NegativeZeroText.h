#pragma once

#include <juce_core/juce_core.h>

/** Drops the minus sign from a value text that shows a negative zero ("-0.0 dB" -> "0.0 dB");
    any text with a non-zero digit, or not starting "-0", comes back unchanged. */
juce::String cleanNegativeZeroText (const juce::String& text);
