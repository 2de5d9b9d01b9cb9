#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace HavrelDialog
{
/** A text editor whose Return goes to onReturn when that is set. */
class HavrelDialogTextEditor : public juce::TextEditor
{
public:
    HavrelDialogTextEditor() = default;

    std::function<void()> onReturn;

    void returnPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavrelDialogTextEditor)
};
} // namespace HavrelDialog
