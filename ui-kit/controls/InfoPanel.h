#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark glass card behind a side panel's controls; it only paints itself and holds children. */
class InfoPanel : public juce::Component
{
public:
    InfoPanel() = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};
