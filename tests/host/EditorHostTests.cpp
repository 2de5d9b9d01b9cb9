// The plug-in's own editor in a host's window: embedded, drawn, and opened and closed repeatedly.
#include "HostTestSupport.h"
#include "HostedEditorSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <vector>
#include <thread>

namespace
{

using HostTest::AudioThread;
} // namespace

TEST (HostedEditor, OpensItsOwnWindowAtItsFixedSizeAndDrawsIt)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto instance = HostTest::load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 512);
    EXPECT_EQ (editor->getHeight(), 528);
    // Not JUCE's generic editor: that one has no fixed 512 x 528 size and no image of its own.
    EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);

    {
        HostTest::EditorWindow window (*editor);
        ASSERT_TRUE (window.waitForEmbeddedWindow());
        HostTest::XInput::moveTo ({ 900, 900 });

        const auto shot = HostTest::settledCapture (window.getScreenBounds());
        ASSERT_TRUE (shot.isValid());
        HostTest::writeEditorPng (shot, "hosted.png");

        // What shows is the plug-in's own drawing, not an empty host window: many distinct colours.
        std::set<juce::uint32> colours;
        for (int y = 0; y < shot.getHeight(); y += 8)
            for (int x = 0; x < shot.getWidth(); x += 8)
                colours.insert (shot.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 50u);
    }
    instance->editorBeingDeleted (editor.get());
    editor.reset();
    instance->releaseResources();
}

TEST (HostedEditor, OpensAndClosesTenTimesWhileAudioRuns)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto instance = HostTest::load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    {
        AudioThread audio (*instance);
        for (int round = 0; round < 10; ++round)
        {
            SCOPED_TRACE (round);
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            {
                HostTest::EditorWindow window (*editor);
                EXPECT_TRUE (window.waitForEmbeddedWindow());
                HostTest::pump (50);
            }
            instance->editorBeingDeleted (editor.get());
            editor.reset();
            HostTest::pump (20);
        }
        EXPECT_GT (audio.blocks.load(), 10);
    }
    instance->releaseResources();
}

TEST (HostedEditor, OpeningTheWindowChangesNoParameter)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto instance = HostTest::load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    // Off-default values for every control the window binds, the small knobs' included.
    auto& params = instance->getParameters();
    std::vector<float> set;
    for (int i = 0; i < 14; ++i)
    {
        const float v = params[i]->getNumSteps() < 10 ? params[i]->getDefaultValue() : 0.37f;
        HostTest::setNormalised (*params[i], v);
        set.push_back (params[i]->getValue());
    }
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        HostTest::EditorWindow window (*editor);
        // Drawn, and still once its opening has run its course; then once more after a block
        // (the meters take it in).
        ASSERT_TRUE (window.waitForEmbeddedWindow());
        HostTest::settledCapture (window.getScreenBounds());
        instance->processBlock (buffer, midi);
        HostTest::settledCapture (window.getScreenBounds());

        for (int i = 0; i < 14; ++i)
            EXPECT_NEAR (params[i]->getValue(), set[(size_t) i], 1e-6f) << params[i]->getName (64);
    }
    instance->editorBeingDeleted (editor.get());
    editor.reset();
    instance->releaseResources();
}
