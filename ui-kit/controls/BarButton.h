#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The plug-in's text button: a filled or flat rounded shape with centred text whose colours
    blend with a hover amount that animates over 150 ms. Right clicks go to onRightClick and
    never press the button; key presses always pass on to the parents.

    Reads two component properties set by its owner: "menuHoverLock" (keep the hover lit while
    a menu it opened shows) and "role" ("shortcut" gives an accent fill its own hover colour). */
class BarButton : public juce::Button,
                  private juce::Timer
{
public:
    BarButton (const juce::String& name, const juce::Font& font);
    ~BarButton() override;

    std::function<void (const juce::MouseEvent&)> onRightClick;
    juce::Font font;
    bool active = false;
    bool drawOutline = false;
    bool forceLightText = false;
    float cornerRadius = 12.0f;
    bool roundTopLeft = true, roundTopRight = true, roundBottomRight = true, roundBottomLeft = true;
    bool filled = false;
    bool accentHover = false;
    bool customColours = false;
    juce::Colour fillColour { 0x00000000 };
    juce::Colour textColour { 0x00000000 };
    bool autoContrastText = false;
    bool rightClickPending = false;
    bool animatedFlatFill = false;
    bool hoverOutline = true;
    float hoverAmount = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTarget = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;
    juce::Justification justification { juce::Justification::centred };
    int textInset = 0;
    /** Text at the end of the button text (before trailing spaces) that shortening never cuts:
        when the text is too long, the part before it takes the ellipsis instead. */
    juce::String keptSuffix;

    static constexpr int hoverFadeMs = 150;
    static constexpr int hoverTimerIntervalMs = 33;

    void setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft);
    void setHoverOutlineEnabled (bool shouldDraw);
    void setAutoContrastText (bool shouldPickContrast);
    void setColours (juce::Colour fill, juce::Colour text);
    void setActive (bool shouldBeActive);

    void setFilled (bool shouldBeFilled)            { filled = shouldBeFilled; }
    void setAccentHover (bool shouldAccent)         { accentHover = shouldAccent; }
    void setCornerRadius (float radius)             { cornerRadius = radius; }
    void setDrawOutline (bool shouldDraw)           { drawOutline = shouldDraw; }

    float getCornerRadius() const noexcept          { return cornerRadius; }

    /** Starts a 150 ms hover blend towards target (1 while menuHoverLock is set). */
    void animateHoverTo (float target);
    void animateHoverTo (float target, juce::uint32 nowMs);

    /** One step of the hover blend at nowMs; the timer calls it while the button shows. */
    void advanceHover (juce::uint32 nowMs);

    /** Stops any blend and puts the hover back to 0. */
    void resetHover();

    bool isHoverTimerRunning() const noexcept       { return isTimerRunning(); }

    /** The fill and text colours paintButton uses for the current state. */
    struct Colours { juce::Colour fill, text; };
    Colours getCurrentColours() const;

    /** The area the text is drawn into, after the left and right insets. */
    juce::Rectangle<int> getTextArea() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void timerCallback() override;
    bool isMenuHoverLocked() const;
    void drawButtonText (juce::Graphics&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};
