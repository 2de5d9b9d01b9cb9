#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "BarButton.h"

/** The A/B slot menu: four stacked rows (copy to the other slot, copy state, paste state,
    reset). It has no look of its own; the call-out box around it draws nothing either. */
class HavrelStateMenu : public juce::Component
{
public:
    HavrelStateMenu (const juce::String& title, bool pasteEnabled, std::function<void()> copyAction,
                     std::function<void()> copyStateAction, std::function<void()> pasteStateAction,
                     std::function<void()> resetAction);
    ~HavrelStateMenu() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    static constexpr int menuWidth = 160;
    static constexpr int menuHeight = 128;
    static constexpr int rowHeight = 32;

    BarButton copyButton, copyStateButton, pasteStateButton, resetButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavrelStateMenu)
};

/** A row's click: runs the action first, then dismisses the call-out box that hosts the menu
    (when the menu still exists), so a row click always closes the menu. */
void closeHostingCallOut (juce::Component::SafePointer<juce::Component> menu, const std::function<void()>& action);
