/*
 * Provides a fixed 512 by 528 owner component that keeps in-window dialog hosts in a vector, last
 * pushed on top, plus helpers for the tests. Hosts arrive through pushEmbeddedDialog, which takes
 * ownership and fills the window. They leave through removeEmbeddedDialog, which forwards calls
 * from other threads to the message thread. Both end in layoutDialogStack, which keeps dialogCount
 * and topDialog in step with the vector. CountingContent's process-wide counters track live
 * instances and destructions off the message thread, and outputDir gives the folder rendered
 * pictures go to.
 */
#pragma once

// A stand-in editor for dialog tests: a 512 by 528 dark component that owns a stack of dialog
// hosts the way the plug-in window does.
#include "DialogOwner.h"
#include "EmbeddedDialogHost.h"
#include "HavrelPalette.h"

#include <atomic>
#include <vector>

namespace dialogtest
{
// Uses getInstanceWithoutCreating, so asking never creates a MessageManager; when none exists this
// reports false.
inline bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

class TestDialogOwner : public juce::Component,
                        public HavrelDialog::DialogOwner
{
public:
    TestDialogOwner()
    {
        setSize (512, 528);
        setWantsKeyboardFocus (true);
    }

    ~TestDialogOwner() override
    {
        // Open dialogs die silently with the window.
        for (auto& host : stack)
            removeChildComponent (host.get());
        stack.clear();
        // After the vector is cleared this resets dialogCount to 0 and topDialog to null.
        layoutDialogStack();
    }

    // Takes ownership by moving out of the caller's pointer, so after a push the caller's pointer
    // is null; a null host is ignored.
    void pushEmbeddedDialog (std::unique_ptr<juce::Component>& host) override
    {
        if (host == nullptr)
            return;

        if (! onMessageThread())
        {
            // Off the message thread the host is destroyed here instead of added, which also
            // leaves the caller's pointer null.
            host.reset();
            return;
        }

        host->setVisible (true);
        addChildComponent (*host);
        host->setBounds (getLocalBounds());
        host->toFront (true);
        if (host->isShowing()) // off screen (most tests) there is no focus to take
            host->grabKeyboardFocus();
        stack.push_back (std::move (host));
        layoutDialogStack();
    }

    void removeEmbeddedDialog (juce::Component* host) override
    {
        // Ignored for a null host or when no MessageManager exists.
        if (host == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return;

        if (! onMessageThread())
        {
            // The SafePointers make the posted call do nothing if the owner or the host has been
            // deleted before the message thread runs it.
            juce::MessageManager::callAsync ([self = juce::Component::SafePointer<TestDialogOwner> (this),
                                              safeHost = juce::Component::SafePointer<juce::Component> (host)]
            {
                if (self != nullptr && safeHost != nullptr)
                    self->removeEmbeddedDialog (safeHost.getComponent());
            });
            return;
        }

        const auto it = std::find_if (stack.begin(), stack.end(), [host] (const auto& p) { return p.get() == host; });
        // A host that is not in the stack is ignored and not counted in removals.
        if (it == stack.end())
            return;

        ++removals;
        // Detached first; erasing the vector entry then destroys the host through its unique_ptr.
        removeChildComponent (host);
        stack.erase (it);
        layoutDialogStack();
    }

    void layoutDialogStack()
    {
        // Runs after every stack change; the last element is the top, index 0 the oldest.
        dialogCount = (int) stack.size();
        topDialog = stack.empty() ? nullptr : stack.back().get();
        if (topDialog != nullptr)
        {
            topDialog->setBounds (getLocalBounds());
            topDialog->toFront (true);
            if (topDialog->isShowing())
                topDialog->grabKeyboardFocus();
        }
    }

    /** What the window does after a flash overlay, a slot menu or a preset load. */
    void raiseTopDialog()
    {
        if (dialogCount >= 1 && topDialog != nullptr)
        {
            topDialog->setBounds (getLocalBounds());
            topDialog->toFront (true);
        }
    }

    HavrelDialog::EmbeddedDialogHost* host (size_t index = 0) const
    {
        // Index 0 is the first-pushed dialog; an index past the end, or a host that is not an
        // EmbeddedDialogHost, gives null.
        return index < stack.size() ? dynamic_cast<HavrelDialog::EmbeddedDialogHost*> (stack[index].get()) : nullptr;
    }

    template <typename ContentType>
    ContentType* content (size_t index = 0) const
    {
        auto* h = host (index);
        // Null either when there is no such host or when its content is of another type.
        return h != nullptr ? dynamic_cast<ContentType*> (h->getContent()) : nullptr;
    }

    bool keyPressed (const juce::KeyPress&) override
    {
        // Counts and consumes every key that reaches the owner itself, so a test can see whether a
        // dialog let a key through.
        ++shortcutKeys; // stands for the window's shortcuts
        return true;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (HavrelPalette::darkFill)); }

    std::vector<std::unique_ptr<juce::Component>> stack;
    int dialogCount = 0;
    juce::Component::SafePointer<juce::Component> topDialog;
    int shortcutKeys = 0;
    int removals = 0;
};

/** A plain content that counts its instances and where they die. */
struct CountingContent : HavrelDialog::HavrelModalContent
{
    explicit CountingContent (bool submitOnReturn = true) : submit (submitOnReturn) { ++alive; }
    ~CountingContent() override
    {
        --alive;
        if (! onMessageThread())
            ++deletedOffMessageThread;
    }

    bool canSubmitOnReturn() override { return submit; }

    bool submit;
    // Static and atomic, so the count is shared by every instance and every test, and a destructor
    // running on a worker thread can change it.
    static inline std::atomic<int> alive { 0 };
    static inline std::atomic<int> deletedOffMessageThread { 0 };
};

inline juce::File outputDir()
{
    // QUARVEL_TEST_OUTPUT_DIR comes from the build; createDirectory leaves an existing folder
    // alone, so each call returns the same folder.
    auto dir = juce::File (QUARVEL_TEST_OUTPUT_DIR).getChildFile ("dialogs");
    dir.createDirectory();
    return dir;
}
} // namespace dialogtest
