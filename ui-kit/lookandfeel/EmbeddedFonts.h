#pragma once

#include <juce_graphics/juce_graphics.h>

/** The four embedded typefaces and the font factories every text of the window uses.
    JUCE 7 has no FontOptions: the factories return fonts bound to the embedded typefaces. */
namespace EmbeddedFonts
{
juce::Typeface::Ptr montserratMediumTypeface();
juce::Typeface::Ptr montserratLightTypeface();
juce::Typeface::Ptr montserratBoldTypeface();
juce::Typeface::Ptr jostBlackTypeface();

const juce::String& montserratFamilyName();
const juce::String& montserratLightFamilyName();
const juce::String& jostFamilyName();

void preloadFonts();

juce::Font montserratMedium (float height);
juce::Font montserratMediumWithFallback (float height);
juce::Font montserratBold (float height);
juce::Font montserratBoldWithFallback (float height);
juce::Font jostBlack (float height);
juce::Font montserratLightWithFallback (float height);

/** Maps any requested font onto an embedded typeface by its name; null when that one failed to load. */
juce::Typeface::Ptr embeddedTypefaceFor (const juce::Font& font);

/** What the look-and-feels hand JUCE for a font: the name rule's typeface, else Montserrat Medium;
    null only when no embedded typeface loaded (callers then use JUCE's default). */
juce::Typeface::Ptr typefaceForLookAndFeel (const juce::Font& font);
} // namespace EmbeddedFonts
