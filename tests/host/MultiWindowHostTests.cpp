// Several instances with their windows open in one host, as on a user's desktop: closing one
// window, or deleting its instance, must leave every other window working.
#include "HostTestSupport.h"
#include "HostedEditorSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using HostTest::pump;
using HostTest::waitUntil;

// Points of the 512 x 528 window.
const juce::Point<int> bypassFootswitch { 256, 384 };
const juce::Rectangle<int> bypassArea { 216, 280, 80, 136 }; // the LED and the footswitch
const juce::Rectangle<int> inputMeterArea { 64, 176, 8, 176 };
const juce::Rectangle<int> outputMeterArea { 440, 176, 8, 176 };

/** Audio whose level rises and falls every 200 ms, so the meters never settle. */
struct SwellingAudio
{
    explicit SwellingAudio (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}
    ~SwellingAudio()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; running; ++block)
        {
            const float level = (block / 50) % 2 == 0 ? 0.8f : 0.02f; // a block every ~4 ms
            for (int i = 0; i < 512; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, level * std::sin (0.06f * (float) (block * 512 + i)));
            plugin.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (4));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** One instance of the plug-in with its audio running and its window open at a screen position. */
struct OpenInstance
{
    explicit OpenInstance (juce::Point<int> origin)
        : instance (HostTest::load())
    {
        if (instance == nullptr)
            return;
        instance->prepareToPlay (48000.0, 512);
        bypass = HostTest::findParameter (*instance, "Bypass", "General");
        audio = std::make_unique<SwellingAudio> (*instance);
        editor.reset (instance->createEditorIfNeeded());
        if (editor != nullptr)
        {
            window = std::make_unique<HostTest::EditorWindow> (*editor);
            window->setTopLeftPosition (origin);
        }
    }

    ~OpenInstance()
    {
        closeWindow();
        audio.reset();
        if (instance != nullptr)
            instance->releaseResources();
    }

    void closeWindow()
    {
        if (editor == nullptr)
            return;
        window.reset();
        instance->editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::Rectangle<int> screen (juce::Rectangle<int> area) const { return area + window->getScreenPosition(); }

    bool bypassed() const { return bypass->getValue() > 0.5f; }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* bypass = nullptr;
    std::unique_ptr<SwellingAudio> audio;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostTest::EditorWindow> window;
};

/** The window answers a real click: the footswitch toggles Bypass in the host and the window
    repaints it; its meters keep moving with the audio. Stops at the first thing that does not
    happen, so a frozen window fails in one deadline. */
bool windowWorks (OpenInstance& open)
{
    constexpr int deadlineMs = 20000;
    const auto meters = [&open] { return HostTest::captureScreen (open.screen (inputMeterArea.getUnion (outputMeterArea))); };
    for (int change = 0; change < 3; ++change)
    {
        const auto before = meters();
        if (! waitUntil ([&] { return HostTest::differingPixels (before, meters()) > 0; }, deadlineMs))
        {
            ADD_FAILURE() << "the meters stopped";
            return false;
        }
    }

    const bool wasBypassed = open.bypassed();
    const auto footswitchBefore = HostTest::settledCapture (open.screen (bypassArea));
    HostTest::XInput::click (open.window->getScreenPosition() + bypassFootswitch);
    if (! waitUntil ([&] { return open.bypassed() != wasBypassed; }, deadlineMs))
    {
        ADD_FAILURE() << "the click did not reach the plug-in";
        return false;
    }
    if (! waitUntil ([&] { return HostTest::differingPixels (footswitchBefore, HostTest::captureScreen (open.screen (bypassArea))) > 100; },
                     deadlineMs))
    {
        ADD_FAILURE() << "the window did not repaint";
        return false;
    }
    return true;
}
} // namespace

TEST (HostedEditorWindows, ClosingOrDeletingOneLeavesTheOtherWorking)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    struct Case { const char* name; int closed; bool deleteInstance; };
    for (auto c : { Case { "close the first window", 0, false }, Case { "close the second window", 1, false },
                    Case { "delete the first instance", 0, true }, Case { "delete the second instance", 1, true } })
    {
        SCOPED_TRACE (c.name);
        HostTest::XInput::moveTo ({ 1200, 1000 });
        std::unique_ptr<OpenInstance> open[] { std::make_unique<OpenInstance> (juce::Point<int> { 40, 40 }),
                                               std::make_unique<OpenInstance> (juce::Point<int> { 600, 40 }) };
        for (auto& o : open)
        {
            ASSERT_NE (o->window, nullptr);
            ASSERT_TRUE (o->window->waitForEmbeddedWindow (20000));
        }
        for (auto& o : open)
            ASSERT_TRUE (windowWorks (*o));

        if (c.deleteInstance)
            open[c.closed].reset();
        else
            open[c.closed]->closeWindow();
        pump (200);

        EXPECT_TRUE (windowWorks (*open[1 - c.closed]));
    }
}
