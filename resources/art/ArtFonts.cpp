/*
 * Loads three typefaces from TTF files in one folder and hands out fonts built from them at a
 * given height and letter spacing. loadFrom must succeed before medium, bold or black are used,
 * since each wraps whatever pointer loadFrom stored.
 */
#include "ArtFonts.h"

namespace
{
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    // A failed read and an empty file are both treated as missing, giving a null pointer.
    if (! file.loadFileAsData (data) || data.getSize() == 0)
        return {};
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

juce::Font fontFor (const juce::Typeface::Ptr& typeface, float height, float tracking)
{
    juce::Font font (typeface);
    font.setHeight (height);
    font.setExtraKerningFactor (tracking);
    return font;
}
} // namespace

bool ArtFonts::loadFrom (const juce::File& folder)
{
    montserratMedium = loadTypeface (folder.getChildFile ("MontserratMedium.ttf"));
    montserratBold = loadTypeface (folder.getChildFile ("MontserratBold.ttf"));
    jostBlack = loadTypeface (folder.getChildFile ("JostBlack.ttf"));
    return montserratMedium != nullptr && montserratBold != nullptr && jostBlack != nullptr;
}

juce::Font ArtFonts::medium (float h, float tracking) const { return fontFor (montserratMedium, h, tracking); }
juce::Font ArtFonts::bold (float h, float tracking) const { return fontFor (montserratBold, h, tracking); }
juce::Font ArtFonts::black (float h, float tracking) const { return fontFor (jostBlack, h, tracking); }
