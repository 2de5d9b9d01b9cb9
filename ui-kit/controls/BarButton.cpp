/*
 * Draws and animates a text button whose hover amount, from 0 to 1, is moved by a timer towards a
 * target and then mixed into the fill and text colours. The mouse handlers set the target:
 * entering and pressing aim for 1, leaving aims for 0 unless the owner has set the menu hover
 * lock. A right press goes to onRightClick, and its release is swallowed. paintButton fills a
 * rounded path, draws the text (keeping keptSuffix whole when the text must be shortened) and then
 * adds the optional outlines.
 */
#include "BarButton.h"
#include "HavrelPalette.h"
#include "RoundedCornerPath.h"

#include <algorithm>

namespace
{
// Parsed once: the paint routine runs on every hover step.
const juce::Colour darkFill         { HavrelPalette::darkFill };
const juce::Colour flatFill         { HavrelPalette::hoverFill };
// The resting end of the animated flat fill; flatFill is both its hovered end and the fixed fill
// of other flat buttons.
const juce::Colour flatFillResting  { 0xff383838 };
const juce::Colour accent           { HavrelPalette::accent };
const juce::Colour accentHoverColour { 0xffdc91c2 };
const juce::Colour lightText        { 0xfff2f0e9 };
const juce::Colour darkText         { 0xff1c1c1c };

// A base colour brighter than this hovers towards white and, with auto contrast, gets black text.
constexpr float brightThreshold = 0.65f;
// Hover amounts at or below this draw no hover outline.
constexpr float visibleHover = 0.001f;
constexpr float outlineWidth = 2.0f;
constexpr float hoverOutlineWidth = 1.0f;

bool isBright (juce::Colour c) { return c.getPerceivedBrightness() > brightThreshold; }

/** The test juce::Graphics::drawText uses before it cuts a line. */
bool fitsOneLine (const juce::Font& font, const juce::String& text, float width)
{
    juce::Array<int> glyphNumbers;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphNumbers, offsets);
    // An offset past width plus one pixel of slack means drawText would cut this text.
    return std::none_of (offsets.begin(), offsets.end(), [width] (float x) { return x > width + 1.0f; });
}

// The owner sets these on the component; isMenuHoverLocked and getCurrentColours read them.
const juce::Identifier menuHoverLockProperty { "menuHoverLock" };
const juce::Identifier roleProperty { "role" };
const juce::String shortcutRole { "shortcut" };
} // namespace

BarButton::BarButton (const juce::String& name, const juce::Font& f)
    : juce::Button (name), font (f)
{
}

BarButton::~BarButton()
{
    stopTimer();
}

void BarButton::setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft)
{
    roundTopLeft = topLeft;
    roundTopRight = topRight;
    roundBottomRight = bottomRight;
    roundBottomLeft = bottomLeft;
    repaint();
}

void BarButton::setHoverOutlineEnabled (bool shouldDraw)
{
    hoverOutline = shouldDraw;
    repaint();
}

void BarButton::setAutoContrastText (bool shouldPickContrast)
{
    autoContrastText = shouldPickContrast;
    repaint();
}

void BarButton::setColours (juce::Colour fill, juce::Colour text)
{
    fillColour = fill;
    textColour = text;
    customColours = true;
    repaint();
}

void BarButton::setActive (bool shouldBeActive)
{
    // Unlike the other setters, this one skips the repaint when nothing changes; the inline
    // setters in the header never repaint.
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;
    repaint();
}

bool BarButton::isMenuHoverLocked() const
{
    // A missing property reads as false.
    return static_cast<bool> (getProperties().getWithDefault (menuHoverLockProperty, false));
}

void BarButton::animateHoverTo (float target)
{
    animateHoverTo (target, juce::Time::getMillisecondCounter());
}

void BarButton::animateHoverTo (float target, juce::uint32 nowMs)
{
    // While locked, every target becomes 1, so no fade-out can start while the owner's menu shows.
    if (isMenuHoverLocked())
        target = 1.0f;

    // The blend starts from the current amount, so reversing mid-fade is smooth: leaving at 0.4
    // fades from 0.4 to 0 over a full 150 ms.
    hoverFrom = hoverAmount;
    hoverTarget = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = nowMs;
    hoverAnimating = true;
    // 33 ms ticks give about five steps per 150 ms fade.
    startTimer (hoverTimerIntervalMs);
}

void BarButton::advanceHover (juce::uint32 nowMs)
{
    // Subtracting as unsigned integers before converting keeps the elapsed time right when the
    // millisecond counter wraps.
    const auto elapsedMs = static_cast<float> (nowMs - hoverStartMs);
    // For example, 66 ms into a fade from 0 to 1 gives t = 0.44 and a hover amount of 0.44.
    const auto t = juce::jlimit (0.0f, 1.0f, elapsedMs / static_cast<float> (hoverFadeMs));
    hoverAmount = hoverFrom + (hoverTarget - hoverFrom) * t;

    if (t >= 1.0f)
    {
        // Snapping to the exact target removes any rounding left over from the blend.
        hoverAmount = hoverTarget;
        hoverAnimating = false;
        stopTimer();
    }

    repaint();
}

void BarButton::timerCallback()
{
    if (! isShowing())
    {
        // A hidden button freezes where it is; the next animateHoverTo continues from there.
        stopTimer();
        hoverAnimating = false;
        return;
    }

    advanceHover (juce::Time::getMillisecondCounter());
}

void BarButton::resetHover()
{
    stopTimer();
    hoverAnimating = false;
    // Clearing all three means the next blend starts from 0; unlike animateHoverTo, this ignores
    // the lock.
    hoverAmount = hoverFrom = hoverTarget = 0.0f;
    repaint();
}

void BarButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    animateHoverTo (1.0f);
}

void BarButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    if (! isMenuHoverLocked())
        animateHoverTo (0.0f);
}

void BarButton::mouseDown (const juce::MouseEvent& e)
{
    // Both buttons light the hover before the right-button branch.
    animateHoverTo (1.0f);

    if (e.mods.isRightButtonDown())
    {
        // The owner opens a menu instead: never press, toggle or click.
        rightClickPending = true;

        // With no callback set, a right press only lights the hover.
        if (onRightClick)
            onRightClick (e);

        return;
    }

    rightClickPending = false;
    juce::Button::mouseDown (e);
}

void BarButton::mouseUp (const juce::MouseEvent& e)
{
    // Swallowing this release means juce::Button never sees an up without its down.
    if (rightClickPending)
    {
        rightClickPending = false;
        return;
    }

    juce::Button::mouseUp (e);
}

bool BarButton::keyPressed (const juce::KeyPress&)
{
    return false; // the editor's shortcuts listen on the parents
}

BarButton::Colours BarButton::getCurrentColours() const
{
    Colours c;

    if (filled)
    {
        // Without setColours, a filled button uses darkFill with white text.
        const auto baseFill = customColours ? fillColour : darkFill;
        const auto baseText = customColours ? textColour : juce::Colours::white;

        const bool shortcutAccent = accentHover
                                    && getProperties()[roleProperty].toString() == shortcutRole
                                    && baseFill == accent;

        // The first match wins: a shortcut accent, then any accent hover, then a bright base going
        // to white, and otherwise flatFill.
        const auto hoverColour = shortcutAccent ? accentHoverColour
                               : accentHover    ? accent
                               : isBright (baseFill) ? juce::Colours::white
                                                     : flatFill;

        c.fill = baseFill.interpolatedWith (hoverColour, juce::jlimit (0.0f, 1.0f, hoverAmount));
        c.text = forceLightText ? juce::Colours::white : baseText;

        // Auto contrast reads the blended fill, so the text can flip from white to black partway
        // through a hover.
        if (autoContrastText && ! forceLightText && ! shortcutAccent)
            c.text = isBright (c.fill) ? juce::Colours::black : juce::Colours::white;
    }
    else
    {
        const bool enabled = isEnabled();
        // Disabled flat buttons ignore the hover.
        const auto h = enabled ? juce::jlimit (0.0f, 1.0f, hoverAmount) : 0.0f;

        // Without animatedFlatFill the fill stays fixed; the hover then shows only as the outline
        // in paintButton.
        c.fill = animatedFlatFill ? flatFillResting.interpolatedWith (flatFill, h) : flatFill;
        c.text = enabled && (forceLightText || getToggleState() || active) ? lightText : darkText;
    }

    return c;
}

juce::Rectangle<int> BarButton::getTextArea() const
{
    // Each jmax stops the width going negative: width 10 with inset 8 gives max(2 − 8, 0) = 0.
    const auto width = juce::jmax (juce::jmax (getWidth() - textInset, 0) - textInset, 0);
    return { textInset, 0, width, getHeight() };
}

void BarButton::drawButtonText (juce::Graphics& g) const
{
    const auto text = getButtonText();
    const auto area = getTextArea().toFloat();
    const auto body = text.trimEnd();
    g.setFont (font);

    // Otherwise drawText shortens the text itself and may cut the suffix.
    if (keptSuffix.isNotEmpty() && body.endsWith (keptSuffix) && ! fitsOneLine (font, text, area.getWidth()))
    {
        // The tail includes any trailing spaces: for "Long x2 " with keptSuffix "x2", the body has
        // length 7, so the tail is substring(5), "x2 ".
        const auto tail = text.substring (body.length() - keptSuffix.length());
        const auto tailWidth = font.getStringWidthFloat (tail);

        // If even the tail is wider than the area, the code falls back to plain drawText.
        if (tailWidth <= area.getWidth())
        {
            juce::GlyphArrangement glyphs;
            // The head gets the ellipsis and only the width the tail leaves.
            glyphs.addCurtailedLineOfText (font, text.dropLastCharacters (tail.length()), 0.0f, 0.0f,
                                           area.getWidth() - tailWidth, true);
            // An empty head puts the tail at 0.
            const auto headRight = glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true).getRight() : 0.0f;
            glyphs.addLineOfText (font, tail, headRight, 0.0f);
            // Both parts are justified together, so a centred button centres the whole shortened
            // line.
            glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(),
                                  area.getHeight(), justification);
            glyphs.draw (g);
            return;
        }
    }

    g.drawText (text, area, justification, true);
}

void BarButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const RoundedCorners corners { roundTopLeft, roundTopRight, roundBottomRight, roundBottomLeft };
    const auto colours = getCurrentColours();

    g.setColour (colours.fill);
    g.fillPath (makeRoundedCornerPath ({ 0.0f, 0.0f, w, h }, cornerRadius, corners));

    g.setColour (colours.text);
    drawButtonText (g);

    const juce::PathStrokeType stroke (outlineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    if (drawOutline)
    {
        g.setColour (darkText);
        // A 2 px stroke centred 1 px inside the edge covers pixels 0 to 2, so it stays within the
        // bounds; the radius shrinks by the same 1 px.
        g.strokePath (makeRoundedCornerPath ({ 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) },
                                             juce::jmax (cornerRadius - 1.0f, 0.0f), corners),
                      stroke);
    }

    // The outline's alpha follows hoverAmount, so it fades in and out with the blend.
    if (! filled && ! animatedFlatFill && hoverAmount > visibleHover && hoverOutline)
    {
        const auto outlineColour = autoContrastText && isBright (colours.fill) ? juce::Colours::black
                                                                               : juce::Colours::white;
        g.setColour (outlineColour.withAlpha (hoverAmount));
        // A half-pixel inset centres the 1 px stroke on the edge pixels.
        g.strokePath (makeRoundedCornerPath ({ 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) },
                                             juce::jmax (cornerRadius - 0.5f, 0.0f), corners),
                      juce::PathStrokeType (hoverOutlineWidth, juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded));
    }
}
