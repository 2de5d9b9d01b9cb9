#pragma once

#include "HavrelModalContent.h"

#include <functional>
#include <memory>

namespace HavrelDialog
{
/** Covers the whole editor, dims it, takes its clicks and shows one dialog content centred.
    Owned by the editor's dialog stack; owns the content. Message thread only. */
class EmbeddedDialogHost : public juce::Component,
                           private juce::Timer
{
public:
    EmbeddedDialogHost (std::unique_ptr<HavrelModalContent> content, std::function<void (int)> resultCallback);
    ~EmbeddedDialogHost() override;

    /** Ends the dialog one message later through resultCallback, never inside the caller. */
    void dismiss (int result);

    HavrelModalContent* getContent() const noexcept { return content.get(); }

    /** The content's text field, or null. */
    juce::TextEditor* getTextField() const;

    /** A key that reached the window beneath while this dialog is on top. A dialog with a text
        field takes the key into the field, which takes the focus back: true when the field used
        it, and for Tab. Without a text field: false, the key is not ours. */
    bool typeIntoTextField (const juce::KeyPress&);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    /** Called with the result when the host itself ends the dialog (Escape, Return). */
    std::function<void (int)> resultCallback;

    static constexpr int tickIntervalMs = 16;
    static constexpr int defaultContentWidth = 480;
    static constexpr int defaultContentHeight = 384;

private:
    void timerCallback() override;

    std::unique_ptr<HavrelModalContent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
};
} // namespace HavrelDialog
