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

    // With a text field the host gives the focus to the field, the only child that takes it, and
    // keeps it there when the window raises the host: keys not used by the field still bubble
    // up to keyPressed.
    setWantsKeyboardFocus (getTextField() == nullptr);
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

juce::TextEditor* EmbeddedDialogHost::getTextField() const
{
    return content != nullptr ? content->getTextField() : nullptr;
}

bool EmbeddedDialogHost::typeIntoTextField (const juce::KeyPress& key)
{
    auto* field = getTextField();
    if (field == nullptr)
        return false;

    if (field->isShowing() && ! field->hasKeyboardFocus (true))
        field->grabKeyboardFocus();

    // Tab would move the focus on, out of the dialog into the window beneath.
    return field->keyPressed (key) || key.isKeyCode (juce::KeyPress::tabKey);
}

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    // The field did not use the key; Tab must still not take the focus away from it.
    if (key.isKeyCode (juce::KeyPress::tabKey) && getTextField() != nullptr)
    {
        if (auto* field = getTextField(); field->isShowing())
            field->grabKeyboardFocus();
        return true;
    }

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
