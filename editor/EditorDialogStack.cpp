// The owning stack of in-window dialog hosts; the topmost covers the window and holds the focus.
#include "QuarvelAudioProcessorEditor.h"

void QuarvelAudioProcessorEditor::pushEmbeddedDialog (std::unique_ptr<juce::Component>& host)
{
    if (host == nullptr)
        return;

    if (! isOnMessageThread())
    {
        host.reset();
        return;
    }

    addAndMakeVisible (*host);
    host->setBounds (getLocalBounds());
    host->toFront (true);
    if (host->isShowing())
        host->grabKeyboardFocus();
    dialogStack.push_back (std::move (host));
    layoutDialogStack();
}

void QuarvelAudioProcessorEditor::removeEmbeddedDialog (juce::Component* host)
{
    if (host == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    if (! isOnMessageThread())
    {
        juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<QuarvelAudioProcessorEditor> (this),
                                          safeHost = juce::Component::SafePointer<juce::Component> (host)]
                                         {
                                             if (editor != nullptr && safeHost != nullptr)
                                                 editor->removeEmbeddedDialog (safeHost.getComponent());
                                         });
        return;
    }

    const auto it = std::find_if (dialogStack.begin(), dialogStack.end(),
                                  [host] (const auto& entry) { return entry.get() == host; });
    if (it == dialogStack.end())
        return;

    removeChildComponent (host);
    dialogStack.erase (it);
    layoutDialogStack();
}

void QuarvelAudioProcessorEditor::layoutDialogStack()
{
    dialogCount = (int) dialogStack.size();
    topDialog = dialogStack.empty() ? nullptr : dialogStack.back().get();

    if (topDialog != nullptr)
    {
        topDialog->setBounds (getLocalBounds());
        topDialog->toFront (true);
        if (topDialog->isShowing()) // only a window on screen can take the focus
            topDialog->grabKeyboardFocus();
    }
}
