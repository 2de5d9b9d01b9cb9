#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace HavrelDialog
{
/** A list box that knows which row the pointer is over, for a hover highlight. It listens to
    the row components too, since they cover the list and take its mouse moves. */
class HoverListBox : public juce::ListBox
{
public:
    HoverListBox (const juce::String& name, juce::ListBoxModel* model);
    ~HoverListBox() override;

    /** The row under the pointer, or -1. */
    int getHoveredRow() const noexcept { return hoveredRow; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

private:
    void updateHoveredRow (const juce::MouseEvent&);
    void attachToRowContainer();

    juce::WeakReference<juce::Component> rowContainer;
    int hoveredRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
};
} // namespace HavrelDialog
