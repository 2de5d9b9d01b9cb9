#pragma once

#include "HoverFade.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The invisible button over the wordmark that opens and closes the left info panel.
    It shows only a soft highlight that fades in on hover and out on exit (drawn by HavrelHitboxLNF). */
class HavrelPanelToggleHitboxButton : public juce::TextButton
{
public:
    explicit HavrelPanelToggleHitboxButton (const juce::String& name = {}) : juce::TextButton (name) {}

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Starts a fade from the current amount towards target (clamped to 0..1). */
    void startHoverFade (float target);
    void startHoverFade (float target, juce::uint32 nowMs);

    /** One step of the editor's animation tick; repaints while the fade runs. */
    void advanceHoverFade (juce::uint32 nowMs);

    float getHoverAmount() const noexcept { return hoverFade.amount; }
    const HoverFade& getHoverFade() const noexcept { return hoverFade; }
    HoverFade& getHoverFade() noexcept { return hoverFade; }

private:
    HoverFade hoverFade;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavrelPanelToggleHitboxButton)
};
