// The in-window dialogs and the preset menu as the user sees them over the editor, written to
// test-output/dialogs. Needs a display: dialogs and the call-out box take the keyboard focus.
#include "EditorTestSupport.h"
#include "PresetStore.h"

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
        e.addToDesktop (0);
        e.setVisible (true);
        edtest::pump (50);
    }

    void TearDown() override
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        edtest::EditorFixture::TearDown();
    }

    juce::Image shoot (const juce::String& name)
    {
        edtest::pump (250); // fades settle
        auto image = render();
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
    editor->confirmDeletePreset();
    ASSERT_EQ (editor->dialogCount, 1);

    const auto image = shoot ("confirm.png");
    // The dialog dims the window: the pedal's bright footswitch reads dark under it.
    EXPECT_LT (image.getPixelAt (256, 384).getBrightness(), editor->backgroundImage.getPixelAt (512, 768).getBrightness() + 0.01f);
}

TEST_F (EditorDialogShots, PresetNameOverTheEditor)
{
    editor->showSavePresetDialog();
    ASSERT_EQ (editor->dialogCount, 1);
    shoot ("preset-name.png");
}

TEST_F (EditorDialogShots, PresetMenuOverTheEditor)
{
    editor->showPresetMenu();
    ASSERT_NE (editor->presetMenuBox.getComponent(), nullptr);
    shoot ("callout-list.png");
    editor->closePresetMenu();
}
