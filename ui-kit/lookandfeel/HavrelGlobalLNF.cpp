#include "HavrelGlobalLNF.h"

#include "EmbeddedFonts.h"

juce::Typeface::Ptr HavrelGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    // JUCE must never get a null typeface back: without the embedded fonts, use its default.
    if (auto typeface = EmbeddedFonts::typefaceForLookAndFeel (font))
        return typeface;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}
