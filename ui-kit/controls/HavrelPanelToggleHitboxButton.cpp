/*
 * Forwards each mouse event to juce::TextButton and then steers the HoverFade it owns. Entering or
 * pressing aims the highlight at 1, and leaving aims it at 0. The editor's animation tick calls
 * advanceHoverFade, which repaints only while the fade reports that it ran.
 */
#include "HavrelPanelToggleHitboxButton.h"

void HavrelPanelToggleHitboxButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextButton::mouseEnter (e);
    startHoverFade (1.0f);
}

void HavrelPanelToggleHitboxButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
    startHoverFade (0.0f);
}

void HavrelPanelToggleHitboxButton::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
    // A press restarts the fade towards full highlight from wherever it is now, in case it was
    // fading out.
    startHoverFade (1.0f);
}

void HavrelPanelToggleHitboxButton::mouseUp (const juce::MouseEvent& e)
{
    // The highlight stays lit while the pointer is over the button; leaving fades it.
    juce::TextButton::mouseUp (e);
}

void HavrelPanelToggleHitboxButton::startHoverFade (float target)
{
    // Reads the current millisecond counter, so the clock matches what the editor passes to
    // advanceHoverFade.
    startHoverFade (target, juce::Time::getMillisecondCounter());
}

void HavrelPanelToggleHitboxButton::startHoverFade (float target, juce::uint32 nowMs)
{
    hoverFade.start (target, nowMs);
}

void HavrelPanelToggleHitboxButton::advanceHoverFade (juce::uint32 nowMs)
{
    if (hoverFade.advance (nowMs))
        repaint();
}
