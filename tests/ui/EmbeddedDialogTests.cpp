// In-window dialogs: layout, the single result, key handling, and what happens when the owner
// or the calling thread is wrong. No window needed.
#include "DialogTestSupport.h"
#include "EmbeddedFonts.h"
#include "HavrelDialogs.h"
#include "MessageLoopWaits.h"

#include <gtest/gtest.h>

#include <thread>

using namespace HavrelDialog;
using dialogtest::CountingContent;
using dialogtest::TestDialogOwner;
using testsupport::pumpPostedMessages;

namespace
{
// Each test gets a fresh owner; the recorders append every delivered result, and for the name
// dialog its text, so tests can check how many results arrived and in what order.
struct DialogFixture : ::testing::Test
{
    TestDialogOwner owner;
    std::vector<int> results;
    std::vector<juce::String> texts;

    std::function<void (int)> recordResult()
    {
        return [this] (int r) { results.push_back (r); };
    }

    std::function<void (int, juce::String&)> recordNamed()
    {
        return [this] (int r, juce::String& text)
        {
            results.push_back (r);
            texts.push_back (text);
        };
    }

    // Dereferences the first host's content, so showConfirm must have added a dialog on the
    // message thread.
    ConfirmContent& showQuestion (const juce::String& confirmText = "DELETE", const juce::String& cancelText = "CANCEL")
    {
        showConfirm (&owner, "Delete Preset", "Delete this preset?", confirmText, cancelText, recordResult());
        return *owner.content<ConfirmContent>();
    }

    PresetNameContent& showName (const juce::String& initialText)
    {
        showPresetName (&owner, "Save Preset", "Enter a name for the preset.", initialText, recordNamed());
        return *owner.content<PresetNameContent>();
    }

    // Feeds each character straight to the field's key handler; because the initial text starts
    // selected, the first character replaces it.
    static void typeInto (juce::TextEditor& field, const juce::String& text)
    {
        for (auto c : text)
            field.keyPressed (juce::KeyPress ((int) c, {}, c));
    }
};
} // namespace

TEST_F (DialogFixture, ConfirmSitsCentredInAHostCoveringTheOwner)
{
    auto& content = showQuestion();
    ASSERT_EQ (owner.dialogCount, 1);
    auto* host = owner.host();
    EXPECT_EQ (host->getBounds(), owner.getLocalBounds());
    // Content 480 by 180 centred in the 512 by 528 owner: x = (512 - 480) / 2 = 16, y = (528 -
    // 180) / 2 = 174.
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (16, 174, 480, 180));
    EXPECT_EQ (&content.getLookAndFeel(), &content.dialogLookAndFeel) << "installed on the host, found through the parent";
    EXPECT_EQ (content.brandLabel.getText(), "Havrel  |");
    EXPECT_EQ (content.titleLabel.getText(), "Delete Preset");
    EXPECT_EQ (content.messageLabel.getText(), "Delete this preset?");
    EXPECT_TRUE (results.empty());
}

TEST_F (DialogFixture, ConfirmLayoutAt480By180)
{
    struct Case { const char* confirmText; const char* cancelText; const char* shownConfirm; bool cancelShown; int confirmX; };
    // An empty confirm text shows OK and an empty cancel text hides cancel. Two 128-wide buttons
    // with a 20 gap span 276, so confirm starts at (480 - 276) / 2 = 102 and cancel at 102 + 148 =
    // 250; one button starts at (480 - 128) / 2 = 176.
    for (auto c : { Case { "DELETE", "CANCEL", "DELETE", true, 102 },
                    Case { "OK", "", "OK", false, 176 },   // a notice: one button, centred
                    Case { "", "", "OK", false, 176 },
                    Case { "", "KEEP", "OK", true, 102 } })
    {
        SCOPED_TRACE (juce::String (c.confirmText) + "/" + c.cancelText);
        // Built with no owner, so its bounds are the size its constructor sets.
        ConfirmContent content ("Title", "Message", c.confirmText, c.cancelText);
        ASSERT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 480, 180));

        const auto brandWidth = getTextWidth ("Havrel  |", EmbeddedFonts::montserratBold (16.0f));
        ASSERT_GT (brandWidth, 40);
        EXPECT_EQ (content.brandLabel.getBounds(), juce::Rectangle<int> (12, 6, brandWidth, 28));
        // Brand and title together fill x from 12 to 468, so the title gets whatever width the
        // brand text leaves.
        EXPECT_EQ (content.titleLabel.getBounds(), juce::Rectangle<int> (12 + brandWidth, 6, 456 - brandWidth, 28));
        EXPECT_EQ (content.messageLabel.getBounds(), juce::Rectangle<int> (14, 46, 452, 68));
        EXPECT_EQ (content.confirmButton.getBounds(), juce::Rectangle<int> (c.confirmX, 136, 128, 32));
        EXPECT_EQ (content.confirmButton.getButtonText(), c.shownConfirm);
        EXPECT_EQ (content.cancelButton.isVisible(), c.cancelShown);
        if (c.cancelShown)
        {
            EXPECT_EQ (content.cancelButton.getBounds(), juce::Rectangle<int> (250, 136, 128, 32));
        }
    }
}

TEST_F (DialogFixture, PresetNameLayoutAt480By192WithTheInitialTextSelected)
{
    auto& content = showName ("My Preset");
    // 192 tall, centred in 528, gives y = (528 - 192) / 2 = 168.
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (16, 168, 480, 192));
    // The width is zeroed because it depends on the measured brand text; only position and height
    // are compared.
    EXPECT_EQ (content.brandLabel.getBounds().withWidth (0), juce::Rectangle<int> (12, 6, 0, 36));
    EXPECT_EQ (content.messageLabel.getBounds(), juce::Rectangle<int> (12, 74, 456, 16));
    EXPECT_EQ (content.textEditor.getBounds(), juce::Rectangle<int> (24, 96, 432, 32));
    EXPECT_EQ (content.confirmButton.getBounds(), juce::Rectangle<int> (102, 148, 128, 32));
    EXPECT_EQ (content.cancelButton.getBounds(), juce::Rectangle<int> (250, 148, 128, 32));
    EXPECT_EQ (content.confirmButton.getButtonText(), "CONFIRM");
    EXPECT_EQ (content.cancelButton.getButtonText(), "CANCEL");
    EXPECT_FLOAT_EQ (content.messageLabel.getFont().getHeight(), 15.0f);
    EXPECT_FALSE (content.textEditor.isMultiLine());
    // The range 0 to 9 covers all of "My Preset".
    EXPECT_EQ (content.textEditor.getHighlightedRegion(), juce::Range<int> (0, 9)) << "typing replaces the initial text";
}

TEST_F (DialogFixture, EscapeThenAClickBeforeTheLoopRunsDeliversOnlyTheClick)
{
    auto& content = showQuestion();
    EXPECT_TRUE (owner.host()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (results.empty()) << "keys end the dialog one message later";

    // The Escape only posted the ending; this click ends the dialog synchronously and delivers 1.
    content.confirmButton.onClick();
    EXPECT_EQ (results, std::vector<int> { 1 }) << "a click ends it at once";
    EXPECT_EQ (owner.dialogCount, 1) << "removed after the handler returns";

    // The Escape's message was posted before the removal.
    EXPECT_TRUE (testsupport::pumpUntil ([this] { return owner.dialogCount == 0; }));
    // When the Escape message runs, the dialog has already ended, so no 0 follows and the host is
    // removed only once.
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_EQ (owner.dialogCount, 0);
    EXPECT_EQ (owner.removals, 1);
}

TEST_F (DialogFixture, KeysReachingTheHost)
{
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    struct Case { const char* name; bool submitOnReturn; juce::KeyPress key; bool used; std::vector<int> expected; };
    // Plain Return is used only when the content allows submitting on Return; Ctrl+Return submits
    // either way; a letter is never used.
    for (const auto& c : { Case { "Return", true, juce::KeyPress (juce::KeyPress::returnKey), true, { 1 } },
                           Case { "Return, no submit", false, juce::KeyPress (juce::KeyPress::returnKey), false, {} },
                           Case { "Ctrl+Return, no submit", false, juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0), true, { 1 } },
                           Case { "Escape", true, juce::KeyPress (juce::KeyPress::escapeKey), true, { 0 } },
                           Case { "a letter", true, juce::KeyPress ('a', {}, 'a'), false, {} } })
    {
        SCOPED_TRACE (c.name);
        // A fresh owner per case, so one case's dialog cannot affect the next.
        TestDialogOwner window;
        std::vector<int> got;
        std::unique_ptr<HavrelModalContent> content = std::make_unique<CountingContent> (c.submitOnReturn);
        showEmbedded (&window, content, nullptr, [&got] (HavrelModalContent*, int r) { got.push_back (r); });
        ASSERT_EQ (window.dialogCount, 1);

        EXPECT_EQ (window.host()->keyPressed (c.key), c.used);
        // A used key ends the dialog one message later, which removes it one message after that;
        // an unused one posts neither.
        EXPECT_TRUE (pumpPostedMessages (2));
        EXPECT_EQ (got, c.expected);
        EXPECT_EQ (window.dialogCount, c.expected.empty() ? 1 : 0);
    }
    // Zero means every content was destroyed, either on removal or with its case's window.
    EXPECT_EQ (CountingContent::alive.load(), 0);
}

TEST_F (DialogFixture, OwnerGoneBeforeDeliveryCallsNothing)
{
    {
        auto doomed = std::make_unique<TestDialogOwner>();
        showConfirm (doomed.get(), "T", "M", "OK", "CANCEL", recordResult());
        // The Escape posts the ending before the owner is destroyed; pumping must deliver nothing,
        // checked by results staying empty at the end.
        doomed->host()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        doomed.reset(); // the window closes while the Escape message is on its way
        EXPECT_TRUE (pumpPostedMessages());
    }
    {
        auto doomed = std::make_unique<TestDialogOwner>();
        std::unique_ptr<HavrelModalContent> content = std::make_unique<CountingContent>();
        std::function<void (int)> finish;
        // The third argument receives the content, a component and the finish function; keeping
        // finish lets the test call it after the owner is gone.
        showEmbedded (doomed.get(), content, [&finish] (HavrelModalContent*, juce::Component*, std::function<void (int)> f) { finish = f; },
                      [this] (HavrelModalContent*, int r) { results.push_back (r); });
        doomed.reset();
        EXPECT_EQ (CountingContent::alive.load(), 0) << "closing the window deletes the dialog";
        finish (1); // a late button or thread
        EXPECT_TRUE (pumpPostedMessages());
    }
    EXPECT_TRUE (results.empty());
}

TEST_F (DialogFixture, WithoutAnOwnerNothingShowsAndTheContentIsDeleted)
{
    juce::Component notAnOwner;
    // Both null and a plain Component that is not a DialogOwner are refused.
    for (auto* editor : { (juce::Component*) nullptr, &notAnOwner })
    {
        bool called = false;
        std::unique_ptr<HavrelModalContent> content = std::make_unique<CountingContent>();
        showEmbedded (editor, content, [&called] (auto*, auto*, auto) { called = true; }, [&called] (auto*, int) { called = true; });
        // The refused content is deleted and the caller's pointer cleared, and neither hook is
        // called.
        EXPECT_EQ (content, nullptr);
        EXPECT_EQ (CountingContent::alive.load(), 0);

        showConfirm (editor, "T", "M", "OK", "", recordResult());
        showPresetName (editor, "T", "M", "x", recordNamed());
        EXPECT_TRUE (pumpPostedMessages());
        EXPECT_FALSE (called);
        EXPECT_EQ (notAnOwner.getNumChildComponents(), 0);
    }
    EXPECT_TRUE (results.empty());
}

TEST_F (DialogFixture, AShowOffTheMessageThreadShowsNothingCallsNothingAndLeaksNothing)
{
    bool called = false;
    std::thread worker ([&]
    {
        // All three calls run on the worker; whatever they post must, once pumped, show nothing
        // and destroy the content on the message thread.
        showConfirm (&owner, "T", "M", "OK", "CANCEL", recordResult());
        showPresetName (&owner, "T", "M", "x", recordNamed());
        std::unique_ptr<HavrelModalContent> content = std::make_unique<CountingContent>();
        showEmbedded (&owner, content, [&called] (auto*, auto*, auto) { called = true; }, [&called] (auto*, int) { called = true; });
    });
    worker.join();

    EXPECT_TRUE (pumpPostedMessages()); // what the worker handed to the message thread
    EXPECT_EQ (owner.dialogCount, 0);
    EXPECT_EQ (owner.getNumChildComponents(), 0);
    EXPECT_FALSE (called);
    EXPECT_TRUE (results.empty());
    EXPECT_EQ (CountingContent::alive.load(), 0);
    EXPECT_EQ (CountingContent::deletedOffMessageThread.load(), 0) << "components die on the message thread";
}

TEST_F (DialogFixture, AFinishFromAnotherThreadArrivesOnceOnTheMessageThread)
{
    std::function<void (int)> finish;
    bool onMessageThread = false;
    std::unique_ptr<HavrelModalContent> content = std::make_unique<CountingContent>();
    showEmbedded (&owner, content, [&finish] (auto*, auto*, std::function<void (int)> f) { finish = f; },
                  [&] (HavrelModalContent*, int r)
                  {
                      onMessageThread = dialogtest::onMessageThread();
                      results.push_back (r);
                  });
    ASSERT_TRUE (finish != nullptr);

    // Two finishes from a worker: only the first, 1, is delivered, and it arrives on the message
    // thread.
    std::thread worker ([finish] { finish (1); finish (0); });
    worker.join();
    EXPECT_TRUE (results.empty());

    EXPECT_TRUE (pumpPostedMessages (2)); // the delivery, then the removal it posts
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_TRUE (onMessageThread);
    EXPECT_EQ (owner.dialogCount, 0);
}

TEST_F (DialogFixture, PresetNameResults)
{
    enum class End { returnInField, confirmButton, cancelButton };
    struct Case { const char* name; const char* typed; End end; int result; const char* text; };
    // Text is passed on exactly as typed, spaces included, and CANCEL still reports the typed text
    // with result 0.
    for (const auto& c : { Case { "Return", "New One", End::returnInField, 1, "New One" },
                           Case { "CONFIRM", " padded ", End::confirmButton, 1, " padded " },
                           Case { "CANCEL", "Typed", End::cancelButton, 0, "Typed" },
                           Case { "empty", "", End::returnInField, 1, "" } })
    {
        SCOPED_TRACE (c.name);
        results.clear();
        texts.clear();
        auto& content = showName ("Old");
        typeInto (content.textEditor, c.typed);
        // Typing nothing leaves "Old" selected, so a backspace clears it to test an empty name.
        if (juce::String (c.typed).isEmpty())
            content.textEditor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));

        // Return goes through JUCE's own key handling, which reads the field after the handler.
        if (c.end == End::returnInField)
            EXPECT_TRUE (content.textEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        else
            (c.end == End::confirmButton ? content.confirmButton : content.cancelButton).onClick();

        EXPECT_EQ (results, std::vector<int> { c.result });
        EXPECT_EQ (texts, std::vector<juce::String> { c.text });
        EXPECT_EQ (owner.dialogCount, 1) << "still there until the handler has returned";
        EXPECT_TRUE (pumpPostedMessages());
        EXPECT_EQ (owner.dialogCount, 0);
        EXPECT_EQ (results.size(), 1u);
    }
}

TEST_F (DialogFixture, EscapeInTheNameFieldOnlyCollapsesTheSelection)
{
    auto& content = showName ("Keep");
    // The field uses the Escape itself, so the host never sees it and no ending is posted.
    EXPECT_TRUE (content.textEditor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (pumpPostedMessages (2)); // had it ended the dialog: the result, then the removal
    EXPECT_TRUE (results.empty());
    EXPECT_EQ (owner.dialogCount, 1);
}

TEST_F (DialogFixture, AResultCallbackCanOpenTheNextDialog)
{
    // The handler opens a second dialog while the first is still in the stack, so for a moment two
    // are open with the new one on top.
    showConfirm (&owner, "First", "M", "NEXT", "CANCEL", [this] (int r)
    {
        results.push_back (r);
        showConfirm (&owner, "Second", "M", "OK", "", recordResult());
    });
    auto* first = owner.host (0);
    owner.content<ConfirmContent> (0)->confirmButton.onClick();

    EXPECT_EQ (owner.dialogCount, 2);
    EXPECT_NE (owner.topDialog.getComponent(), first);
    EXPECT_TRUE (pumpPostedMessages());
    // The first dialog's posted removal leaves the second as the only one, now at index 0.
    ASSERT_EQ (owner.dialogCount, 1);
    EXPECT_EQ (owner.content<ConfirmContent> (0)->titleLabel.getText(), "Second");
    EXPECT_EQ (results, std::vector<int> { 1 });
}

TEST_F (DialogFixture, HostCentresContentOfAnySize)
{
    struct Case { int w, h; juce::Rectangle<int> expected; };
    // Both contents stay in the same owner's stack. A 0 by 0 content takes 480 by 384 at y = (528
    // - 384) / 2 = 72; a 600 by 560 one is still centred, at x = (512 - 600) / 2 = -44, y = (528 -
    // 560) / 2 = -16.
    for (auto c : { Case { 0, 0, { 16, 72, 480, 384 } },       // no size yet: the default
                    Case { 600, 560, { -44, -16, 600, 560 } } }) // larger: clipped by the host
    {
        auto content = std::make_unique<CountingContent>();
        content->setSize (c.w, c.h);
        std::unique_ptr<HavrelModalContent> base = std::move (content);
        // The raw pointer is taken before showEmbedded moves ownership out of base.
        auto* raw = base.get();
        showEmbedded (&owner, base, nullptr, nullptr);
        EXPECT_EQ (raw->getBounds(), c.expected);
    }
}

TEST_F (DialogFixture, HostDimsTheWindowAndTakesItsClicks)
{
    // Component::getComponentAt finds nothing in a hidden component, so the owner is made visible
    // for the hit tests.
    owner.setVisible (true);
    auto& content = showQuestion();
    auto* host = owner.host();
    EXPECT_EQ (owner.getComponentAt (5, 5), host) << "the dimmed area belongs to the host";
    // The confirm button sits at (102, 136) inside content at (16, 174), so its centre is (16 +
    // 102 + 64, 174 + 136 + 16) = (182, 326).
    EXPECT_TRUE (content.isParentOf (owner.getComponentAt (182, 326))) << "the confirm button";

    juce::Image image (juce::Image::ARGB, 512, 528, true);
    juce::Graphics g (image);
    owner.paintEntireComponent (g, true);
    const auto dimmed = image.getPixelAt (5, 5);
    // The corner pixel's red must be within 2 of half of 0x2d, and the pixel fully opaque.
    EXPECT_NEAR (dimmed.getRed(), 0x2d / 2, 2);
    EXPECT_EQ (dimmed.getAlpha(), 255);
}
