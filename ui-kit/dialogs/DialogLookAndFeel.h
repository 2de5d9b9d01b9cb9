#pragma once

#include "HavrelGlobalLNF.h"

namespace HavrelDialog
{
/** The look of the in-window dialogs: rounded text fields with a white outline while focused,
    and no window chrome. A dialog content owns one; its set-up installs it on the host. */
class LookAndFeel : public HavrelGlobalLNF
{
public:
    LookAndFeel() = default;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&, juce::ResizableWindow&) override {}
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int, const juce::Image*, bool) override {}

    static constexpr float cornerSize = 12.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace HavrelDialog
