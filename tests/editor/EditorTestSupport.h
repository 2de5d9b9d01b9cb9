#pragma once

// An in-process processor with its editor, and helpers to drive and render it.
#include "MessageLoopWaits.h"
#include "QuarvelAudioProcessor.h"
#include "QuarvelAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace edtest
{
inline juce::File outputDir()
{
    auto dir = juce::File (QUARVEL_TEST_OUTPUT_DIR).getChildFile ("editor");
    dir.createDirectory();
    return dir;
}

inline void writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** Runs the message loop for a while, so posted messages and timers are delivered. */
inline void pump (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

inline bool hasDisplay() { return std::getenv ("DISPLAY") != nullptr; }

using testsupport::pumpUntil;

/** Puts the editor on the screen and waits for its window to get the X focus (a window manager
    gives it when it maps the window, or when asked). False when it never came. */
inline bool showFocused (QuarvelAudioProcessorEditor& e)
{
    e.addToDesktop (0);
    e.setVisible (true);
    auto* peer = e.getPeer();
    return peer != nullptr && testsupport::waitForFocus (*peer);
}

inline void setParameter (QuarvelAudioProcessor& p, const char* id, float normalised)
{
    auto* param = p.parameterState.getParameter (id);
    param->beginChangeGesture();
    param->setValueNotifyingHost (normalised);
    param->endChangeGesture();
}

/** A processor prepared for stereo at 48 kHz, and an editor on it. */
struct EditorFixture : ::testing::Test
{
    std::unique_ptr<QuarvelAudioProcessor> processor = std::make_unique<QuarvelAudioProcessor>();
    std::unique_ptr<QuarvelAudioProcessorEditor> editor;

    void SetUp() override
    {
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
    }

    QuarvelAudioProcessorEditor& open()
    {
        editor = std::make_unique<QuarvelAudioProcessorEditor> (*processor);
        return *editor;
    }

    void close()
    {
        if (editor != nullptr)
        {
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    void TearDown() override { close(); }

    juce::Image render()
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }
};
} // namespace edtest
