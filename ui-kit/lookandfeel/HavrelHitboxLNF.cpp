/*
 * Paints only a rounded, dark, translucent highlight for hit-box buttons. A
 * HavrelPanelToggleHitboxButton gives its own hover amount, and any other button uses 1 while
 * hovered or pressed and 0 otherwise.
 */
#include "HavrelHitboxLNF.h"

#include "HavrelPanelToggleHitboxButton.h"

namespace
{
const juce::Colour highlightColour { 0xff1c1c1c };
constexpr float highlightOpacity = 0.8f;
constexpr float highlightCorner = 12.0f;
constexpr float invisibleAmount = 0.001f;
} // namespace

void HavrelHitboxLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool isHighlighted, bool isDown)
{
    float amount = 0.0f;
    if (auto* hitbox = dynamic_cast<HavrelPanelToggleHitboxButton*> (&button))
        amount = hitbox->getHoverAmount();
    else
        amount = (isHighlighted || isDown) ? 1.0f : 0.0f;

    // The negated test also skips a NaN amount, and any amount up to 0.001 draws nothing.
    if (! (amount > invisibleAmount))
        return;

    g.setColour (highlightColour.withAlpha (amount * highlightOpacity));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), highlightCorner);
}
