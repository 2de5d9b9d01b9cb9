#include "EmbeddedDialogHost.h"

namespace HavrelDialog
{
EmbeddedDialogHost::EmbeddedDialogHost (std::unique_ptr<HavrelModalContent> c, std::function<void (int)> callback)
    : resultCallback (std::move (callback)), content (std::move (c))
{
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    // A click on the dimmed area must not move the focus away from the dialog's field.
    setMouseClickGrabsKeyboardFocus (false);

    if (content != nullptr)
        addAndMakeVisible (*content);

    setWantsKeyboardFocus (true);
    startTimer (tickIntervalMs);
}

EmbeddedDialogHost::~EmbeddedDialogHost()
{
    stopTimer();
    setLookAndFeel (nullptr); // it lives inside the content, which goes next
    resultCallback = nullptr;
    content.reset();
}

void EmbeddedDialogHost::dismiss (int result)
{
    auto callback = resultCallback;
    if (callback == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    juce::MessageManager::callAsync ([callback, result] { callback (result); });
}

void EmbeddedDialogHost::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x80000000));
}

void EmbeddedDialogHost::resized()
{
    if (content == nullptr)
        return;

    const auto w = content->getWidth() > 0 ? content->getWidth() : defaultContentWidth;
    const auto h = content->getHeight() > 0 ? content->getHeight() : defaultContentHeight;
    content->setBounds ((getWidth() - w) / 2, (getHeight() - h) / 2, w, h);
}

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        dismiss (0);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey && content != nullptr
        && (content->canSubmitOnReturn() || key.getModifiers().isCtrlDown()))
    {
        dismiss (1);
        return true;
    }

    return false; // travels on to the editor's shortcuts
}

void EmbeddedDialogHost::timerCallback()
{
    if (content != nullptr)
        content->tick (juce::Time::getMillisecondCounter());
}
} // namespace HavrelDialog
