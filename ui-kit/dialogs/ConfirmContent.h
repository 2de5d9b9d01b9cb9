#pragma once

#include "BarButton.h"
#include "HavrelModalContent.h"

namespace HavrelDialog
{
/** A question or notice: title, message, a confirm button and an optional cancel button. */
class ConfirmContent : public HavrelModalContent
{
public:
    /** An empty confirmText reads "OK"; an empty cancelText hides the cancel button. */
    ConfirmContent (const juce::String& title, const juce::String& message,
                    const juce::String& confirmText, const juce::String& cancelText);

    void resized() override;

    juce::Label brandLabel, titleLabel, messageLabel;
    BarButton confirmButton, cancelButton;

    static constexpr int width = 480, height = 180;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmContent)
};
} // namespace HavrelDialog
