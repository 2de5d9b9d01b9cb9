#include "EmbeddedFonts.h"

// Placeholder until the fonts are embedded: family names only, the platform resolves them.
namespace EmbeddedFonts
{
juce::Typeface::Ptr montserratMediumTypeface() { return {}; }
juce::Typeface::Ptr montserratLightTypeface() { return {}; }
juce::Typeface::Ptr montserratBoldTypeface() { return {}; }
juce::Typeface::Ptr jostBlackTypeface() { return {}; }

const juce::String& montserratFamilyName() { static const juce::String s ("Montserrat"); return s; }
const juce::String& montserratLightFamilyName() { static const juce::String s ("Montserrat Light"); return s; }
const juce::String& jostFamilyName() { static const juce::String s ("Jost"); return s; }

void preloadFonts() {}

juce::Font montserratMedium (float h) { return { montserratFamilyName(), h, juce::Font::plain }; }
juce::Font montserratMediumWithFallback (float h) { return montserratMedium (h); }
juce::Font montserratBold (float h) { return { montserratFamilyName(), h, juce::Font::bold }; }
juce::Font montserratBoldWithFallback (float h) { return montserratBold (h); }
juce::Font jostBlack (float h) { return { jostFamilyName(), h, juce::Font::plain }; }
juce::Font montserratLightWithFallback (float h) { return { montserratLightFamilyName(), h, juce::Font::plain }; }

juce::Typeface::Ptr embeddedTypefaceFor (const juce::Font&) { return {}; }
} // namespace EmbeddedFonts
