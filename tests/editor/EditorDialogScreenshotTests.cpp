// The in-window dialogs and the preset menu as the user sees them over the editor, written to
// test-output/dialogs and checked against the window without them. Needs a display: dialogs and
// the call-out box take the keyboard focus.
#include "EditorTestSupport.h"
#include "PresetStore.h"
#include "ui/DialogPictures.h"

#include <cstdlib>

namespace
{
juce::File dialogsDir()
{
    auto dir = juce::File (QUARVEL_TEST_OUTPUT_DIR).getChildFile ("dialogs");
    dir.createDirectory();
    return dir;
}

struct EditorDialogShots : edtest::EditorFixture
{
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        edtest::EditorFixture::SetUp();
        auto& e = open();
        e.setTopLeftPosition (60, 60);
        // Keep the pointer off the window: a dialog over a hovered button would fade its hover.
        juce::Desktop::getInstance().setMousePosition (e.getScreenBounds().getBottomRight() + juce::Point<int> (100, 100));
        // The dialogs and the menu take the keyboard focus; a menu in a process without it closes.
        ASSERT_TRUE (edtest::showFocused (e)) << "the display gave the window no keyboard focus";
    }

    void TearDown() override
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        edtest::EditorFixture::TearDown();
    }

    /** Where text carets are: they blink for as long as their field has the focus. */
    static void addCaretAreas (juce::Component& window, juce::Component& c, dialogpicture::Rects& areas)
    {
        if (dynamic_cast<juce::CaretComponent*> (&c) != nullptr)
            areas.push_back (window.getLocalArea (&c, c.getLocalBounds()));
        for (auto* child : c.getChildren())
            addCaretAreas (window, *child, areas);
    }

    /** The window once flashes and fades have ended: unchanged over three renders, each after
        every timer due within 100 ms (the animation ticks among them) has been called, however
        late a busy machine calls them. A caret's blink is no animation that ends: it is left out. */
    juce::Image settledPicture()
    {
        dialogpicture::Rects carets;
        addCaretAreas (*editor, *editor, carets);
        auto image = render();
        const auto start = juce::Time::getMillisecondCounter();
        for (int same = 0; same < 3;)
        {
            if (juce::Time::getMillisecondCounter() - start > (juce::uint32) testsupport::eventTimeoutMs)
            {
                ADD_FAILURE() << "the window never holds still";
                break;
            }
            EXPECT_TRUE (testsupport::pumpTimersDue (100));
            auto next = render();
            same = dialogpicture::matches (next, image, image.getBounds(), carets, 0) ? same + 1 : 0;
            image = next;
        }
        return image;
    }

    juce::Image shoot (const juce::String& name)
    {
        auto image = settledPicture();
        edtest::writePng (image, dialogsDir().getChildFile (name));
        return image;
    }
};
} // namespace

TEST_F (EditorDialogShots, DeleteQuestionOverTheEditor)
{
    auto& store = *processor->presetStore;
    juce::String error;
    ASSERT_TRUE (store.savePresetFile (store.userPresetFile ("Night Drive"), error)) << error;
    editor->loadPresetIntoActiveSlot ("User/Night Drive");
    const auto alone = settledPicture();
    editor->confirmDeletePreset();
    ASSERT_EQ (editor->dialogCount, 1);

    dialogpicture::expectDialogPicture (shoot ("confirm.png"), alone,
                                        dialogpicture::confirmLayout (editor->getLocalBounds(), true));
}

TEST_F (EditorDialogShots, PresetNameOverTheEditor)
{
    const auto alone = settledPicture();
    editor->showSavePresetDialog();
    ASSERT_EQ (editor->dialogCount, 1);
    dialogpicture::expectDialogPicture (shoot ("preset-name.png"), alone,
                                        dialogpicture::presetNameLayout (editor->getLocalBounds()));
}

TEST_F (EditorDialogShots, PresetMenuOverTheEditor)
{
    const auto alone = settledPicture();
    editor->showPresetMenu();
    auto* box = editor->presetMenuBox.getComponent();
    ASSERT_NE (box, nullptr);
    const auto image = shoot ("callout-list.png");

    auto* content = dynamic_cast<HavrelDialog::PresetCalloutContent*> (box->getChildComponent (0));
    ASSERT_NE (content, nullptr);
    // Below the preset bar, from 80 pixels left of the "<" button; the buttons stay lit meanwhile.
    const juce::Rectangle<int> panel (56, 55, 406, HavrelDialog::PresetCalloutContent::heightForRows (content->getNumRows()));
    EXPECT_EQ (content->getBoundsInParent() + box->getPosition(), panel);
    dialogpicture::expectCalloutPicture (image, alone, panel, *content, false,
                                         { editor->prevPresetButton.getBounds(), editor->presetNameButton.getBounds(),
                                           editor->nextPresetButton.getBounds() });
    editor->closePresetMenu();
}
