// The owning stack of in-window dialog hosts; the topmost covers the window and holds the focus.
#include "QuarvelAudioProcessorEditor.h"

#include "EmbeddedDialogHost.h"

namespace
{
HavrelDialog::EmbeddedDialogHost* asDialogHost (juce::Component* c)
{
    return dynamic_cast<HavrelDialog::EmbeddedDialogHost*> (c);
}
} // namespace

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

    // Dialogs come and go on the user's clicks and keys in this window: the top one takes the focus.
    if (topDialog != nullptr)
    {
        topDialog->setBounds (getLocalBounds());
        topDialog->toFront (true);
        if (topDialog->isShowing()) // a hidden window has no focus to give
            topDialog->grabKeyboardFocus();
    }
}

void QuarvelAudioProcessorEditor::raiseTopDialog()
{
    if (dialogCount < 1 || topDialog == nullptr)
        return;

    // Flashes, loads and a host's automation restack the window while another window may hold the
    // focus, and JUCE's grab would ask the system for it: the dialog takes it only from within.
    topDialog->toFront (false);
    auto* peer = getPeer();
    if (peer != nullptr && peer->isFocused() && topDialog->isShowing() && ! topDialog->hasKeyboardFocus (true))
        topDialog->grabKeyboardFocus();
}

bool QuarvelAudioProcessorEditor::topDialogHasTextField() const
{
    auto* host = dialogCount >= 1 ? asDialogHost (topDialog.getComponent()) : nullptr;
    return host != nullptr && host->getTextField() != nullptr;
}

bool QuarvelAudioProcessorEditor::typeIntoTopDialog (const juce::KeyPress& key)
{
    auto* host = dialogCount >= 1 ? asDialogHost (topDialog.getComponent()) : nullptr;
    return host != nullptr && host->typeIntoTextField (key);
}

// Under a click-to-focus window manager every click takes the X focus to the host's top-level
// window and back; JUCE then returns the focus to whatever held it before the click, which may
// be this editor or a button even though a dialog opened meanwhile.
void QuarvelAudioProcessorEditor::keepFocusInTopDialog()
{
    if (closing || dialogCount < 1 || topDialog == nullptr || ! topDialog->isShowing())
        return;

    // Only focus that is in this window already: never take it from another window.
    auto* focused = getCurrentlyFocusedComponent();
    if (focused == nullptr || (focused != this && ! isParentOf (focused)))
        return;

    if (focused != topDialog.getComponent() && ! topDialog->isParentOf (focused))
        topDialog->grabKeyboardFocus();
}

void QuarvelAudioProcessorEditor::focusGained (FocusChangeType)
{
    keepFocusInTopDialog();
}

void QuarvelAudioProcessorEditor::focusOfChildComponentChanged (FocusChangeType)
{
    keepFocusInTopDialog();
}
