#include "HavrelDialogs.h"

#include "EmbeddedFonts.h"

namespace HavrelDialog
{
namespace
{
bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

std::function<void()> finishWith (const std::function<void (int)>& finishOnce, int result)
{
    return [finishOnce, result]
    {
        if (finishOnce != nullptr)
            finishOnce (result);
    };
}

void installLook (HavrelModalContent& content, juce::Component& host)
{
    if (&host.getLookAndFeel() != &content.dialogLookAndFeel)
        host.setLookAndFeel (&content.dialogLookAndFeel);
}
} // namespace

void showConfirm (juce::Component* editor, const juce::String& title, const juce::String& message,
                  const juce::String& confirmText, const juce::String& cancelText,
                  std::function<void (int)> callback)
{
    // Components are built on the message thread only; elsewhere there is nothing to show.
    if (! onMessageThread())
        return;

    auto onResult = [callback = std::move (callback)] (HavrelModalContent*, int result)
    {
        if (callback != nullptr)
            callback (result);
    };

    std::unique_ptr<HavrelModalContent> content = std::make_unique<ConfirmContent> (title, message, confirmText, cancelText);
    showEmbedded (editor, content, setUpConfirmContent, std::move (onResult));
}

void showPresetName (juce::Component* editor, const juce::String& title, const juce::String& message,
                     const juce::String& initialText, std::function<void (int, juce::String&)> callback)
{
    if (! onMessageThread())
        return;

    auto onResult = [callback = std::move (callback)] (HavrelModalContent* content, int result)
    {
        if (callback == nullptr)
            return;

        juce::String text;
        if (auto* nameContent = dynamic_cast<PresetNameContent*> (content))
            text = nameContent->textEditor.getText();
        callback (result, text);
    };

    auto nameContent = std::make_unique<PresetNameContent> (title, message, initialText);
    nameContent->setSize (PresetNameContent::width, PresetNameContent::height);
    nameContent->messageLabel.setFont (EmbeddedFonts::montserratMedium (15.0f));

    std::unique_ptr<HavrelModalContent> content = std::move (nameContent);
    showEmbedded (editor, content, setUpPresetNameContent, std::move (onResult));
}

void setUpConfirmContent (HavrelModalContent* content, juce::Component* host, std::function<void (int)> finishOnce)
{
    auto* confirm = dynamic_cast<ConfirmContent*> (content);
    if (confirm == nullptr || host == nullptr)
        return;

    confirm->confirmButton.onClick = finishWith (finishOnce, 1);
    confirm->cancelButton.onClick = finishWith (finishOnce, 0);
    installLook (*confirm, *host);
    // The focus stays on the host, so Escape cancels and Return confirms.
}

void setUpPresetNameContent (HavrelModalContent* content, juce::Component* host, std::function<void (int)> finishOnce)
{
    auto* nameContent = dynamic_cast<PresetNameContent*> (content);
    if (nameContent == nullptr || host == nullptr)
        return;

    nameContent->confirmButton.onClick = finishWith (finishOnce, 1);
    nameContent->cancelButton.onClick = finishWith (finishOnce, 0);
    installLook (*nameContent, *host);

    // The host does not want the focus itself (it has a text field), so raising it (the editor
    // does so after flashes, menus and loads) leaves the focus in the field.
    if (nameContent->textEditor.isShowing()) // off screen there is no focus to take
        nameContent->textEditor.grabKeyboardFocus();
    nameContent->textEditor.selectAll();

    nameContent->onSubmit = finishWith (finishOnce, 1);
}
} // namespace HavrelDialog
