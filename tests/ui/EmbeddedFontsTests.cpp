/*
 * Checks the four embedded typefaces. Each must load as an outline font and be shared across
 * calls. The font factory functions must bind it at the requested height with the right bold flag.
 * embeddedTypefaceFor and two look-and-feels must return it for any family name. A last test draws
 * text to confirm glyphs reach pixels.
 */
#include "EmbeddedFonts.h"
#include "HavrelGlobalLNF.h"
#include "PhatLookAndFeel.h"

#include <gtest/gtest.h>

using namespace EmbeddedFonts;

TEST (EmbeddedFonts, AllFourTypefacesLoadFromTheEmbeddedFiles)
{
    for (auto typeface : { montserratMediumTypeface(), montserratLightTypeface(), montserratBoldTypeface(), jostBlackTypeface() })
    {
        ASSERT_NE (typeface, nullptr);
        // A real outline font: the glyph for "Q" has a path and an advance.
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // One character must map to exactly one glyph, whose outline is then fetched.
        typeface->getGlyphPositions ("Q", glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1);
        juce::Path path;
        EXPECT_TRUE (typeface->getOutlineForGlyph (glyphs[0], path));
        EXPECT_FALSE (path.isEmpty());
    }
    // The bold face must report a bold style and the Jost face must name its family.
    EXPECT_TRUE (montserratBoldTypeface()->getStyle().containsIgnoreCase ("bold"));
    EXPECT_TRUE (jostBlackTypeface()->getName().containsIgnoreCase ("jost"));
}

TEST (EmbeddedFonts, TypefacesAreSharedProcessWide)
{
    // Two calls give the same pointer, so the typeface is created once and reused.
    EXPECT_EQ (montserratMediumTypeface().get(), montserratMediumTypeface().get());
    EXPECT_EQ (montserratMedium (12.0f).getTypefacePtr().get(), montserratMediumTypeface().get());
}

TEST (EmbeddedFonts, FactoriesBindTheirTypefaceAtTheRequestedHeight)
{
    struct Case { const char* name; juce::Font font; juce::Typeface::Ptr expected; bool bold; };
    // Only the two bold factories set the font's bold flag; Jost Black is not flagged bold.
    const Case cases[] {
        { "medium", montserratMedium (15.0f), montserratMediumTypeface(), false },
        { "medium fallback", montserratMediumWithFallback (15.0f), montserratMediumTypeface(), false },
        { "bold", montserratBold (15.0f), montserratBoldTypeface(), true },
        { "bold fallback", montserratBoldWithFallback (15.0f), montserratBoldTypeface(), true },
        { "jost", jostBlack (15.0f), jostBlackTypeface(), false },
        { "light fallback", montserratLightWithFallback (15.0f), montserratLightTypeface(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.font.getTypefacePtr().get(), c.expected.get());
        EXPECT_FLOAT_EQ (c.font.getHeight(), 15.0f);
        EXPECT_EQ (c.font.isBold(), c.bold);
    }
}

TEST (EmbeddedFonts, NameRuleMapsAnyFontOntoAnEmbeddedTypeface)
{
    struct Case { const char* name; bool bold; juce::Typeface::Ptr expected; };
    // Matching ignores case; Montserrat Light gives the light face even when bold; Jost gives the
    // black face either way; Montserrat is checked before Jost; any other name, empty included,
    // gives medium.
    const Case cases[] {
        { "Montserrat", false, montserratMediumTypeface() },
        { "MONTSERRAT", false, montserratMediumTypeface() },   // lower-cased before matching
        { "mOnTsErRaT", true, montserratBoldTypeface() },
        { "Montserrat Light", false, montserratLightTypeface() },
        { "Montserrat Light", true, montserratLightTypeface() }, // light wins over bold
        { "Jost", false, jostBlackTypeface() },
        { "Jost", true, jostBlackTypeface() },                   // no other Jost weight
        { "Montserrat Jost", false, montserratMediumTypeface() }, // Montserrat rule first
        { "Arial", true, montserratMediumTypeface() },
        { "", false, montserratMediumTypeface() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.bold ? " bold" : ""));
        const juce::Font font (c.name, 12.0f, c.bold ? juce::Font::bold : juce::Font::plain);
        EXPECT_EQ (embeddedTypefaceFor (font).get(), c.expected.get());
    }

    // The platform's default sans-serif name also maps to medium, so text with no family set still
    // gets an embedded face.
    const juce::Font platformDefault (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    EXPECT_EQ (embeddedTypefaceFor (platformDefault).get(), montserratMediumTypeface().get());
}

TEST (EmbeddedFonts, LookAndFeelsHandJuceTheEmbeddedTypefaces)
{
    HavrelGlobalLNF global;
    PhatLookAndFeel phat;
    const juce::Font boldMontserrat ("Montserrat", 12.0f, juce::Font::bold);
    const juce::Font other ("Some Missing Family", 12.0f, juce::Font::plain);

    // Both look-and-feels must answer as the mapping does: bold Montserrat gives the bold face, an
    // unknown family the medium one.
    for (juce::LookAndFeel* lnf : { static_cast<juce::LookAndFeel*> (&global), static_cast<juce::LookAndFeel*> (&phat) })
    {
        EXPECT_EQ (lnf->getTypefaceForFont (boldMontserrat).get(), montserratBoldTypeface().get());
        EXPECT_EQ (lnf->getTypefaceForFont (other).get(), montserratMediumTypeface().get());
    }
}

TEST (EmbeddedFonts, TextDrawnWithTheFactoriesLeavesInk)
{
    juce::Image image (juce::Image::ARGB, 120, 40, true);
    {
        // The Graphics lives in its own block so it is released before the pixels are read.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (jostBlack (30.0f));
        g.drawText ("QUARVEL", image.getBounds(), juce::Justification::centred);
    }
    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    // More than 200 of the 120 * 40 = 4800 pixels must be over half opaque.
    EXPECT_GT (inked, 200);
}
