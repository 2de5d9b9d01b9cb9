// Dialog focus and key routing as JUCE delivers them to a real window.
// Needs an X display: CI runs these under xvfb-run; without one they are skipped.
#include "DialogTestSupport.h"
#include "HavrelDialogs.h"
#include "MessageLoopWaits.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace HavrelDialog;

namespace
{
struct DialogWindowFixture : ::testing::Test
{
    dialogtest::TestDialogOwner owner;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
    std::vector<int> results;
    std::vector<juce::String> texts;

    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display (run under xvfb-run)";

        owner.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        owner.setVisible (true);
        peer = owner.getPeer();
        ASSERT_NE (peer, nullptr);
        // The window's first focus-in event arrives whenever the X server sends it and then hands
        // the focus to the window itself, if that wants it. A window that does not want it keeps
        // the focus where the dialogs put it; keys still reach its keyPressed as they bubble up.
        owner.setWantsKeyboardFocus (false);
        ASSERT_TRUE (testsupport::waitForFocus (*peer)) << "the display gave the window no keyboard focus";
    }

    void TearDown() override
    {
        if (owner.isOnDesktop())
            owner.removeFromDesktop();
    }

    /** Runs the loop until what was posted has been handled. Test processes share one X display,
        so another test's window may take the X focus meanwhile; take it back, and wait until JUCE
        has handed it to the focused component again. */
    void settle()
    {
        EXPECT_TRUE (testsupport::pumpPostedMessages());
        if (peer->isFocused())
            return;
        EXPECT_TRUE (testsupport::waitForFocus (*peer));
        EXPECT_TRUE (testsupport::pumpUntil ([this] { return owner.dialogCount == 0 || owner.hasKeyboardFocus (true); }));
    }

    bool key (const juce::KeyPress& k) { return peer->handleKeyPress (k); }

    void type (const juce::String& text)
    {
        for (auto c : text)
            key (juce::KeyPress ((int) c, {}, c));
    }

    void mouse (juce::Point<float> p, juce::ModifierKeys mods)
    {
        time += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, time);
    }

    void click (juce::Point<float> p)
    {
        mouse (p, uitest::leftButton);
        mouse (p, {});
    }

    /** A press that slides off before the release: no click. */
    void pressAndSlideOff (juce::Point<float> from, juce::Point<float> to)
    {
        mouse (from, uitest::leftButton);
        mouse (to, uitest::leftButton);
        mouse (to, {});
    }

    void showQuestion (const juce::String& cancelText = "CANCEL")
    {
        showConfirm (&owner, "Overwrite", "Replace the preset?", "REPLACE", cancelText,
                     [this] (int r) { results.push_back (r); });
    }

    PresetNameContent& showName()
    {
        showPresetName (&owner, "Save Preset", "Enter a name.", "Untitled", [this] (int r, juce::String& t)
        {
            results.push_back (r);
            texts.push_back (t);
        });
        settle(); // as on screen: the window draws it before anyone types
        return *owner.content<PresetNameContent>();
    }
};
} // namespace

TEST_F (DialogWindowFixture, ConfirmHostHoldsTheFocusAndPassesOtherKeysOn)
{
    struct Case { juce::KeyPress k; int result; };
    for (auto c : { Case { juce::KeyPress (juce::KeyPress::escapeKey), 0 },
                    Case { juce::KeyPress (juce::KeyPress::returnKey), 1 } })
    {
        results.clear();
        owner.shortcutKeys = 0;
        showQuestion();
        EXPECT_TRUE (owner.host()->hasKeyboardFocus (false));

        EXPECT_TRUE (key (juce::KeyPress ('b', {}, 'b')));
        EXPECT_EQ (owner.shortcutKeys, 1) << "the window's shortcuts still act";

        EXPECT_TRUE (key (c.k));
        EXPECT_TRUE (results.empty()) << "one message later";
        settle();
        EXPECT_TRUE (testsupport::pumpUntil ([this] { return ! results.empty() && owner.dialogCount == 0; }));
        EXPECT_EQ (results, std::vector<int> { c.result });
        EXPECT_EQ (owner.dialogCount, 0);
    }
}

TEST_F (DialogWindowFixture, TypingANameSurvivesTheWindowRaisingTheDialog)
{
    auto& content = showName();
    ASSERT_TRUE (content.textEditor.hasKeyboardFocus (false));

    // The window raises its top dialog after every flash, menu and load, e.g. while the host
    // automates bypass during typing. Tab, and a press on CONFIRM that slides off before the
    // release, leave the focus in the field too.
    const juce::Point<float> confirm { 16 + 102 + 64, 168 + 148 + 16 }, panel { 16 + 8, 168 + 140 };
    for (auto c : juce::String ("Night Drive"))
    {
        if (c == 'D')
        {
            EXPECT_TRUE (key (juce::KeyPress (juce::KeyPress::tabKey)));
        }
        if (c == 'v')
            pressAndSlideOff (confirm, panel);
        key (juce::KeyPress ((int) c, {}, c));
        owner.raiseTopDialog();
        owner.layoutDialogStack();
    }

    EXPECT_EQ (content.textEditor.getText(), "Night Drive");
    EXPECT_TRUE (content.textEditor.hasKeyboardFocus (false));
    EXPECT_EQ (owner.shortcutKeys, 0) << "no letter reached the window's shortcuts";

    EXPECT_TRUE (key (juce::KeyPress (juce::KeyPress::escapeKey))) << "the field takes Escape";
    settle();
    EXPECT_TRUE (results.empty());

    EXPECT_TRUE (key (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_EQ (texts, std::vector<juce::String> { "Night Drive" });
    settle();
    EXPECT_TRUE (testsupport::pumpUntil ([this] { return owner.dialogCount == 0; }));
}

TEST_F (DialogWindowFixture, TheFocusedFieldHasAWhiteOutline)
{
    auto outlinePixel = [] (PresetNameContent& c)
    {
        // The middle of the field's top edge, in the content's own look.
        return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (240, 96);
    };

    auto& content = showName();
    ASSERT_TRUE (content.textEditor.hasKeyboardFocus (false));
    EXPECT_GT (outlinePixel (content).getBrightness(), 0.9f);

    content.textEditor.giveAwayKeyboardFocus(); // the buttons never take it
    ASSERT_FALSE (content.textEditor.hasKeyboardFocus (true));
    EXPECT_LT (outlinePixel (content).getBrightness(), 0.5f);
}

TEST_F (DialogWindowFixture, ClickOnTheDimmedAreaChangesNothing)
{
    auto& content = showName();
    click ({ 5.0f, 5.0f });
    EXPECT_TRUE (content.textEditor.hasKeyboardFocus (false));
    settle();
    EXPECT_EQ (owner.dialogCount, 1);
    EXPECT_TRUE (content.textEditor.hasKeyboardFocus (false));
    EXPECT_TRUE (results.empty());
}

TEST_F (DialogWindowFixture, ClickingAButtonEndsTheDialogOnce)
{
    struct Case { bool nameDialog; juce::Point<float> at; int result; };
    // Content at (16, 174) or (16, 168); buttons at x 102 and 250, 128 by 32, at y 136 or 148.
    for (auto c : { Case { false, { 16 + 102 + 64, 174 + 136 + 16 }, 1 },
                    Case { false, { 16 + 250 + 64, 174 + 136 + 16 }, 0 },
                    Case { true, { 16 + 250 + 64, 168 + 148 + 16 }, 0 } })
    {
        results.clear();
        if (c.nameDialog)
            showName();
        else
            showQuestion();

        click (c.at);
        click (c.at); // a second click before the removal message
        EXPECT_EQ (results, std::vector<int> { c.result });
        settle();
        EXPECT_TRUE (testsupport::pumpUntil ([this] { return owner.dialogCount == 0; }));
        EXPECT_EQ (results.size(), 1u);
    }
}

TEST_F (DialogWindowFixture, TheNextDialogTakesTheFocus)
{
    showConfirm (&owner, "First", "M", "NEXT", "CANCEL", [this] (int r)
    {
        results.push_back (r);
        showPresetName (&owner, "Save Preset", "Enter a name.", "Untitled", nullptr);
    });
    EXPECT_TRUE (key (juce::KeyPress (juce::KeyPress::returnKey)));
    settle();
    EXPECT_TRUE (testsupport::pumpUntil ([this] { return owner.content<PresetNameContent>() != nullptr; }));
    ASSERT_EQ (owner.dialogCount, 1);
    auto* name = owner.content<PresetNameContent>();
    ASSERT_NE (name, nullptr);
    EXPECT_TRUE (name->textEditor.hasKeyboardFocus (false));
    type ("X");
    EXPECT_EQ (name->textEditor.getText(), "X");
}
