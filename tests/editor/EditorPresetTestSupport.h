#pragma once

// Preset files for editor tests, and a stand-in for the preset flows' dialogs that records each
// question and lets the test answer it.
#include "EditorTestSupport.h"
#include "PresetStore.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace edtest
{
struct AskedDialog
{
    juce::String title, message, confirmText, cancelText, initialText;
    std::function<void (int)> answer;                   // confirm dialogs
    std::function<void (int, juce::String&)> answerName; // the preset-name dialog
};

/** Replaces the preset flows' dialogs while it lives. */
struct DialogRecorder
{
    std::vector<AskedDialog> asked;
    QuarvelAudioProcessorEditor::PresetFlowDialogs saved = QuarvelAudioProcessorEditor::presetFlowDialogs();

    DialogRecorder()
    {
        auto& hooks = QuarvelAudioProcessorEditor::presetFlowDialogs();
        hooks.confirm = [this] (juce::Component*, const juce::String& title, const juce::String& message,
                                const juce::String& confirmText, const juce::String& cancelText,
                                std::function<void (int)> callback)
        { asked.push_back ({ title, message, confirmText, cancelText, {}, std::move (callback), {} }); };
        hooks.presetName = [this] (juce::Component*, const juce::String& title, const juce::String& message,
                                   const juce::String& initialText, std::function<void (int, juce::String&)> callback)
        { asked.push_back ({ title, message, {}, {}, initialText, {}, std::move (callback) }); };
    }

    ~DialogRecorder() { QuarvelAudioProcessorEditor::presetFlowDialogs() = saved; }

    const AskedDialog& last() const { return asked.back(); }

    /** Answers the last question; copies it first, since the answer may ask the next one. */
    void answer (int result)
    {
        auto callback = asked.back().answer;
        callback (result);
    }

    void answerName (int result, const juce::String& typed)
    {
        auto callback = asked.back().answerName;
        auto text = typed;
        callback (result, text);
    }

    DialogRecorder (const DialogRecorder&) = delete;
    DialogRecorder& operator= (const DialogRecorder&) = delete;
};

inline PresetStore& storeOf (QuarvelAudioProcessor& p) { return *p.presetStore; }

inline float parameterValue (QuarvelAudioProcessor& p, const char* id)
{
    return p.parameterState.getParameter (id)->getValue();
}

/** Writes the live parameters as a user preset, with one parameter set for it first. */
inline juce::File writeUserPreset (QuarvelAudioProcessor& p, const juce::String& name, const char* id, float value)
{
    setParameter (p, id, value);
    auto file = storeOf (p).userPresetFile (name);
    juce::String error;
    EXPECT_TRUE (storeOf (p).savePresetFile (file, error)) << error;
    return file;
}

/** Removes everything in the presets folder but the factory presets, leaving an empty User folder. */
inline void clearUserPresets (QuarvelAudioProcessor& p)
{
    auto& store = storeOf (p);
    for (const auto& f : store.presetsRoot.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (f != store.factoryFolder)
            f.deleteRecursively();
    store.userFolder.createDirectory();
}

/** Clears user presets before and after a test, since tests in one process share the presets folder. */
struct PresetFixture : EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        clearUserPresets (*processor);
    }

    /** Puts the editor on screen and waits for its focus: the call-out box takes the keyboard
        focus, which needs a showing parent, and dismisses itself in a process without it. */
    bool showOnScreen()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return false;
        EXPECT_TRUE (showFocused (*editor)) << "the display gave the window no keyboard focus";
        return true;
    }

    void TearDown() override
    {
        // Dismissed call-out boxes delete themselves later: gone before the presets are.
        const auto boxes = editor != nullptr ? callOutBoxesIn (*editor) : ComponentsOnTheirWay {};
        close();
        EXPECT_TRUE (waitUntilDeleted (boxes));
        clearUserPresets (*processor);
        EditorFixture::TearDown();
    }
};
} // namespace edtest
