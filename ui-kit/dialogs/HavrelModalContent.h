#pragma once

#include "DialogLookAndFeel.h"

namespace HavrelDialog
{
/** 1 confirmed (confirm button or Return), 0 cancelled (cancel button or Escape). */
using DialogResult = int;

/** The panel an in-window dialog shows, centred in its EmbeddedDialogHost. */
class HavrelModalContent : public juce::Component
{
public:
    HavrelModalContent();
    ~HavrelModalContent() override = default;

    /** Whether a plain Return reaching the host confirms the dialog (Ctrl+Return always does). */
    virtual bool canSubmitOnReturn() { return true; }

    /** Animation step; the host calls it every 16 ms. */
    virtual void tick (juce::uint32 nowMs) { juce::ignoreUnused (nowMs); }

    /** The text field that holds the keyboard focus while the dialog is on top, or null. */
    virtual juce::TextEditor* getTextField() { return nullptr; }

    void paint (juce::Graphics&) override;

    /** Not installed on the content itself: the dialog's set-up puts it on the host, so the
        content and its children find it through the parent chain. */
    LookAndFeel dialogLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavrelModalContent)
};
} // namespace HavrelDialog
