#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws only the soft hover highlight of the invisible panel-toggle hit box. */
class HavrelHitboxLNF : public juce::LookAndFeel_V4
{
public:
    HavrelHitboxLNF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavrelHitboxLNF)
};
