#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Routes every font to the embedded typefaces; the base of the call-out and dialog look-and-feels. */
class HavrelGlobalLNF : public juce::LookAndFeel_V4
{
public:
    HavrelGlobalLNF() = default;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavrelGlobalLNF)
};
