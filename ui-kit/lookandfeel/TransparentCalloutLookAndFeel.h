#pragma once

#include "HavrelGlobalLNF.h"

#include <memory>

/** Makes a juce::CallOutBox invisible around its content: no background, no border. */
class TransparentCalloutLookAndFeel : public HavrelGlobalLNF
{
public:
    TransparentCalloutLookAndFeel() = default;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override {}
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransparentCalloutLookAndFeel)
};

/** The one instance shared by all editors of the process; it lives while an editor holds it,
    and the next request after the last holder let go makes a new one. Any thread. */
std::shared_ptr<TransparentCalloutLookAndFeel> getSharedCalloutLookAndFeel();
