#pragma once

// Synthetic input and off-screen rendering for control tests: no window or X server needed.
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace uitest
{
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                    juce::ModifierKeys mods = {}, juce::Point<float> downPosition = {},
                                    int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, now, downPosition, now, clicks, dragged };
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys shiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys altLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };
inline const juce::ModifierKeys shiftOnly { juce::ModifierKeys::shiftModifier };

inline juce::MouseWheelDetails wheel (float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails d {};
    d.deltaX = 0.0f;
    d.deltaY = deltaY;
    d.isReversed = reversed;
    d.isSmooth = false;
    d.isInertial = false;
    return d;
}

/** Renders a component (and its children) onto a background into an ARGB image at scale 1. */
inline juce::Image render (juce::Component& c, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (background);
    c.paintEntireComponent (g, true);
    return image;
}

/** A renderer that notes every glyph handed to it (the glyph number and its origin's x, in the
    painted component's own coordinates) and draws it as usual. */
struct GlyphRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        glyphs.push_back ({ glyphNumber, t.getTranslationX() });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    struct Glyph { int number; float x; };
    std::vector<Glyph> glyphs;
};

/** The text a component draws, read back from the glyphs it hands to the renderer. */
struct DrawnText
{
    juce::String text;     // whitespace is never drawn, so it has none
    std::vector<float> x;  // each character's origin
    juce::Image image;
};

/** Renders c and decodes its glyphs as characters of alphabet (and '.') in font; '?' for any other. */
inline DrawnText renderDrawnText (juce::Component& c, const juce::Font& font, const juce::String& alphabet,
                                  juce::Colour background = juce::Colours::black)
{
    std::map<int, juce::juce_wchar> characters;
    for (auto ch : alphabet + ".")
    {
        juce::Array<int> numbers;
        juce::Array<float> offsets;
        font.getGlyphPositions (juce::String::charToString (ch), numbers, offsets);
        if (numbers.size() == 1)
            characters.emplace (numbers.getFirst(), ch);
    }

    DrawnText drawn;
    drawn.image = juce::Image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    GlyphRecorder recorder (drawn.image);
    {
        juce::Graphics g (recorder);
        g.fillAll (background);
        c.paintEntireComponent (g, true);
    }
    for (const auto& glyph : recorder.glyphs)
    {
        const auto found = characters.find (glyph.number);
        drawn.text += juce::String::charToString (found != characters.end() ? found->second : (juce::juce_wchar) '?');
        drawn.x.push_back (glyph.x);
    }
    return drawn;
}

inline bool coloursClose (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance
        && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline juce::File outputDir()
{
    auto dir = juce::File (QUARVEL_TEST_OUTPUT_DIR).getChildFile ("controls");
    dir.createDirectory();
    return dir;
}
} // namespace uitest
