#include "EmbeddedFonts.h"

#include "BinaryData.h"

namespace EmbeddedFonts
{
namespace
{
// Each typeface is made once per process; a failed load stays null and is not retried.
juce::Typeface::Ptr createFromResource (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

    // Load one glyph now, inside the static's initialisation: JUCE's leak counters for glyphs and
    // paths then outlive these statics, so the glyphs they hold at exit are not reported as leaks.
    if (typeface != nullptr)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions ("A", glyphs, offsets);
        juce::Path outline;
        if (! glyphs.isEmpty())
            typeface->getOutlineForGlyph (glyphs.getFirst(), outline);
    }
    return typeface;
}

juce::Font fontOn (const juce::Typeface::Ptr& typeface, const juce::String& family, float height, int style)
{
    preloadFonts();
    if (typeface != nullptr)
    {
        juce::Font font (typeface);
        font.setHeight (height);
        return font;
    }
    // No embedded typeface: the platform resolves the family by name.
    return { family, height, style };
}
} // namespace

juce::Typeface::Ptr montserratMediumTypeface()
{
    static const juce::Typeface::Ptr typeface = createFromResource (BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize);
    return typeface;
}

juce::Typeface::Ptr montserratLightTypeface()
{
    static const juce::Typeface::Ptr typeface = createFromResource (BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize);
    return typeface;
}

juce::Typeface::Ptr montserratBoldTypeface()
{
    static const juce::Typeface::Ptr typeface = createFromResource (BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize);
    return typeface;
}

juce::Typeface::Ptr jostBlackTypeface()
{
    static const juce::Typeface::Ptr typeface = createFromResource (BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize);
    return typeface;
}

const juce::String& montserratFamilyName() { static const juce::String s ("Montserrat"); return s; }
const juce::String& montserratLightFamilyName() { static const juce::String s ("Montserrat Light"); return s; }
const juce::String& jostFamilyName() { static const juce::String s ("Jost"); return s; }

void preloadFonts()
{
    montserratMediumTypeface();
    montserratLightTypeface();
    montserratBoldTypeface();
    jostBlackTypeface();
}

// JUCE 7 fonts have no fallback switch: the "WithFallback" factories give the same font.
juce::Font montserratMedium (float h) { return fontOn (montserratMediumTypeface(), montserratFamilyName(), h, juce::Font::plain); }
juce::Font montserratMediumWithFallback (float h) { return montserratMedium (h); }
juce::Font montserratBold (float h) { return fontOn (montserratBoldTypeface(), montserratFamilyName(), h, juce::Font::bold); }
juce::Font montserratBoldWithFallback (float h) { return montserratBold (h); }
juce::Font jostBlack (float h) { return fontOn (jostBlackTypeface(), jostFamilyName(), h, juce::Font::plain); }
juce::Font montserratLightWithFallback (float h) { return fontOn (montserratLightTypeface(), montserratLightFamilyName(), h, juce::Font::plain); }

juce::Typeface::Ptr embeddedTypefaceFor (const juce::Font& font)
{
    preloadFonts();
    const auto name = font.getTypefaceName().toLowerCase();

    if (name.contains ("montserrat"))
    {
        if (name.contains ("light"))
            return montserratLightTypeface();
        return font.isBold() ? montserratBoldTypeface() : montserratMediumTypeface();
    }
    if (name.contains ("jost"))
        return jostBlackTypeface();
    return montserratMediumTypeface();
}

juce::Typeface::Ptr typefaceForLookAndFeel (const juce::Font& font)
{
    if (auto typeface = embeddedTypefaceFor (font))
        return typeface;
    return montserratMediumTypeface();
}
} // namespace EmbeddedFonts
