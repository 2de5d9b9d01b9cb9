#pragma once

#include "BarButton.h"
#include "HavrelDialogTextEditor.h"
#include "HavrelModalContent.h"

namespace HavrelDialog
{
/** Title, message, a one-line text field, "CONFIRM" and "CANCEL". */
class TextInputContent : public HavrelModalContent
{
public:
    TextInputContent (const juce::String& title, const juce::String& message, const juce::String& initialText);

    void resized() override;
    juce::TextEditor* getTextField() override { return &textEditor; }

    /** Called by Return in the text field. */
    std::function<void()> onSubmit;

    juce::Label brandLabel, titleLabel, messageLabel;
    HavrelDialogTextEditor textEditor;
    BarButton confirmButton, cancelButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputContent)
};
} // namespace HavrelDialog
