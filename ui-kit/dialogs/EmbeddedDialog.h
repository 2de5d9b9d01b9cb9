#pragma once

#include "HavrelModalContent.h"

#include <functional>
#include <memory>

namespace HavrelDialog
{
/** Called once the dialog shows, with its content, its host and the dialog's completion function. */
using OnCreated = std::function<void (HavrelModalContent*, juce::Component*, std::function<void (int)>)>;

/** Called once with the content (still alive) and the DialogResult, on the message thread. */
using OnResult = std::function<void (HavrelModalContent*, int)>;

/** Wraps the content in an EmbeddedDialogHost and pushes it on the editor's dialog stack; the
    editor must be a DialogOwner. The first completion wins; its result reaches onResult on the
    message thread, and the host is removed one message later, so a dialog that ends inside one
    of its own handlers is never deleted under that handler.

    With no owner, no content or off the message thread nothing is shown, no callback is ever
    called and the content is deleted (on the message thread). */
void showEmbedded (juce::Component* editor, std::unique_ptr<HavrelModalContent>& content,
                   OnCreated onCreated, OnResult onResult);
} // namespace HavrelDialog
