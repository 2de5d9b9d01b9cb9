#include "EmbeddedDialog.h"

#include "DialogOwner.h"
#include "EmbeddedDialogHost.h"

#include <atomic>

namespace HavrelDialog
{
namespace
{
/** What every copy of a dialog's completion function shares. The pointers are set and read on
    the message thread only; the flag decides the one winning call from any thread. */
struct DialogCompletion
{
    std::atomic<bool> finished { false };
    juce::Component::SafePointer<juce::Component> editor;
    juce::Component::SafePointer<juce::Component> host;
    HavrelModalContent* content = nullptr;
    OnResult onResult;
};

bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

/** A component may only die on the message thread: a content handed in elsewhere is sent there. */
void disposeOnMessageThread (std::unique_ptr<HavrelModalContent> content)
{
    if (content == nullptr)
        return;

    if (onMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return; // deleted here: no message thread to hand it to

    auto holder = std::make_shared<std::unique_ptr<HavrelModalContent>> (std::move (content));
    juce::MessageManager::callAsync ([holder] { holder->reset(); });
}

void removeHost (juce::Component::SafePointer<juce::Component> editor, juce::Component::SafePointer<juce::Component> host)
{
    if (editor == nullptr || host == nullptr)
        return;

    if (auto* owner = dynamic_cast<DialogOwner*> (editor.getComponent()))
        owner->removeEmbeddedDialog (host.getComponent());
}

void deliverResult (std::shared_ptr<DialogCompletion> completion, int result)
{
    if (completion->editor == nullptr || completion->host == nullptr)
        return;

    if (completion->onResult != nullptr && completion->content != nullptr)
        completion->onResult (completion->content, result);

    // The button or text field that ended the dialog may still be inside its own handler, and
    // JUCE reads its state after that returns: remove the host one message later.
    juce::MessageManager::callAsync ([editor = completion->editor, host = completion->host]
                                     { removeHost (editor, host); });
}
} // namespace

void showEmbedded (juce::Component* editor, std::unique_ptr<HavrelModalContent>& content,
                   OnCreated onCreated, OnResult onResult)
{
    if (! onMessageThread())
    {
        disposeOnMessageThread (std::move (content));
        return;
    }

    auto* owner = dynamic_cast<DialogOwner*> (editor);
    if (owner == nullptr || content == nullptr)
    {
        content.reset();
        return;
    }

    auto completion = std::make_shared<DialogCompletion>();
    auto* contentPtr = content.get();
    auto host = std::make_unique<EmbeddedDialogHost> (std::move (content), nullptr);

    completion->editor = editor;
    completion->host = host.get();
    completion->content = contentPtr;
    completion->onResult = std::move (onResult);

    std::function<void (int)> finishOnce = [completion] (int result)
    {
        auto keep = completion; // the std::function holding this lambda may die during delivery
        if (keep->finished.exchange (true))
            return;

        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm == nullptr)
            return;

        if (mm->isThisTheMessageThread())
            deliverResult (keep, result);
        else
            juce::MessageManager::callAsync ([keep, result] { deliverResult (keep, result); });
    };

    host->resultCallback = finishOnce;

    juce::Component::SafePointer<juce::Component> safeHost (host.get());
    std::unique_ptr<juce::Component> pushed (std::move (host));
    owner->pushEmbeddedDialog (pushed);

    if (pushed != nullptr || safeHost == nullptr)
        return; // the owner refused it: it is deleted unshown, with its content

    if (onCreated != nullptr)
        onCreated (contentPtr, safeHost.getComponent(), finishOnce);
}
} // namespace HavrelDialog
