#pragma once

// An in-process processor with its editor, and helpers to drive and render it.
#include "MessageLoopWaits.h"
#include "QuarvelAudioProcessor.h"
#include "QuarvelAudioProcessorEditor.h"
#include "processor/RefreshWaits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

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
    gives it when it maps the window, or when asked) and for JUCE to have taken it in: a call-out
    box of a process JUCE sees in the background dismisses itself. False when it never came. */
inline bool showFocused (QuarvelAudioProcessorEditor& e)
{
    e.addToDesktop (0);
    e.setVisible (true);
    auto* peer = e.getPeer();
    return peer != nullptr && testsupport::waitForFocus (*peer)
        && pumpUntil ([] { return juce::Process::isForegroundProcess(); });
}

/** Runs the loop until the processor's refreshes have reached the showing window: none on its
    way, the change message delivered and the window's own update from it run. */
inline bool pumpUntilRefreshed (QuarvelAudioProcessorEditor& e, QuarvelAudioProcessor& p)
{
    return testsupport::pumpUntilRefreshesDelivered (p)
        && pumpUntil ([&e] { return ! e.slotsChanged.load() && ! e.isUpdatePending(); });
}

using ComponentsOnTheirWay = std::vector<juce::Component::SafePointer<juce::Component>>;

/** The call-out boxes in a window, open or dismissed and still to delete themselves. */
inline ComponentsOnTheirWay callOutBoxesIn (juce::Component& window)
{
    ComponentsOnTheirWay boxes;
    for (auto* child : window.getChildren())
        if (dynamic_cast<juce::CallOutBox*> (child) != nullptr)
            boxes.emplace_back (child);
    return boxes;
}

/** Runs the loop until every one of them has been deleted. */
inline bool waitUntilDeleted (const ComponentsOnTheirWay& components)
{
    return pumpUntil ([&components]
    {
        return std::all_of (components.begin(), components.end(), [] (const auto& c) { return c == nullptr; });
    });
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
