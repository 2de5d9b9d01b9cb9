// Host automation moves parameters on the audio thread, block by block, while the editor's
// timer mirrors them on the message thread. Built with ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include "MessageLoopWaits.h"
#include "MsDelayForPhaseControl.h"
#include "QuarvelAudioProcessor.h"
#include "QuarvelAudioProcessorEditor.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double runSeconds = 1.5;

const char* const automatedIds[] = { ParamIDs::filterButton, ParamIDs::wetPolarity, ParamIDs::limiterButton,
                                     ParamIDs::channelMode, ParamIDs::bypassOn, ParamIDs::snapPedalSnap,
                                     ParamIDs::msDelayForPhase, ParamIDs::inputGain };

struct Fixture : ::testing::Test
{
    QuarvelAudioProcessor processor;
    std::unique_ptr<QuarvelAudioProcessorEditor> editor;

    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        editor = std::make_unique<QuarvelAudioProcessorEditor> (processor);

        // With a display the window really shows, so change messages are applied too.
        if (std::getenv ("DISPLAY") != nullptr)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
    }

    void TearDown() override
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::RangedAudioParameter& param (const char* id) { return *processor.parameterState.getParameter (id); }
    bool isOn (const char* id) { return param (id).getValue() > 0.5f; }
    int limiterIndex() { return juce::roundToInt (param (ParamIDs::limiterButton).convertFrom0to1 (param (ParamIDs::limiterButton).getValue())); }

    /** Runs audio on another thread; before each block one parameter moves, as a host's automation does. */
    template <typename Moves>
    void automate (double seconds, Moves&& finalMoves)
    {
        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (5);
            for (int block = 0; ! stop.load(); ++block)
            {
                auto& p = param (automatedIds[(size_t) block % std::size (automatedIds)]);
                p.beginChangeGesture();
                p.setValueNotifyingHost (random.nextFloat());
                p.endChangeGesture();

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, 0.25f * std::sin (0.03f * (float) (block * blockSize + i)));
                processor.processBlock (buffer, midi);
                blocks = block + 1;
            }
            finalMoves();
        });

        // The message thread: the editor's own timer runs in the loop; extra ticks in between. The
        // run lasts until enough blocks have raced the editor, however slowly a busy machine
        // runs the audio thread (up to the deadline, should it hang).
        const auto started = juce::Time::getMillisecondCounterHiRes();
        auto elapsedMs = [started] { return juce::Time::getMillisecondCounterHiRes() - started; };
        while ((elapsedMs() < seconds * 1000.0 || blocks.load() <= 100) && elapsedMs() < testsupport::eventTimeoutMs)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            editor->timerCallback();
            expectTextsMatchTheirCaches();
        }

        stop = true;
        audio.join();
        const auto stoppedMs = juce::Time::getMillisecondCounter();
        EXPECT_GT (blocks.load(), 100);

        // The attachments' updates of the last moves are posted; the delay box takes a new value
        // at most once per refresh interval, so the last tick comes one interval after the moves.
        EXPECT_TRUE (testsupport::pumpPostedMessages());
        EXPECT_TRUE (testsupport::pumpUntil ([stoppedMs]
        {
            return juce::Time::getMillisecondCounter() - stoppedMs > MsDelayForPhaseControl::valueRefreshIntervalMs;
        }));
        editor->timerCallback();
    }

    /** Whatever the timer has seen last, each text belongs to it. */
    void expectTextsMatchTheirCaches()
    {
        auto& e = *editor;
        ASSERT_EQ (e.filtersButton.getButtonText(), e.syncedFiltersPost ? "FILTERS: POST" : "FILTERS: PRE");
        ASSERT_EQ (e.polarityButton.getButtonText(), e.syncedPolarityFlipped ? "PH 180" : "PH 0");
        static const char* const limiterTexts[] = { "OFF", "SAFE", "AGGRO" };
        ASSERT_EQ (e.limiterModeButton.getButtonText(), limiterTexts[e.syncedLimiterIndex]);
        ASSERT_EQ (e.channelModeButton.getButtonText(), e.syncedDualMono ? "DUAL MONO" : "STEREO");
        ASSERT_EQ (e.bypassLed.isVisible(), ! e.syncedBypass);
        ASSERT_EQ (e.presetNameButton.getButtonText().endsWith (" * "), e.slotMirrors[0].dirty);
    }

    /** After automation stopped, every control shows the live value. */
    void expectControlsMatchTheParameters()
    {
        auto& e = *editor;
        EXPECT_EQ (e.filtersButton.getButtonText(), isOn (ParamIDs::filterButton) ? "FILTERS: POST" : "FILTERS: PRE");
        EXPECT_EQ (e.filtersButton.getToggleState(), isOn (ParamIDs::filterButton));
        EXPECT_EQ (e.polarityButton.getButtonText(), isOn (ParamIDs::wetPolarity) ? "PH 180" : "PH 0");
        static const char* const limiterTexts[] = { "OFF", "SAFE", "AGGRO" };
        EXPECT_EQ (e.limiterModeButton.getButtonText(), limiterTexts[limiterIndex()]);
        EXPECT_EQ (e.channelModeButton.getButtonText(), isOn (ParamIDs::channelMode) ? "DUAL MONO" : "STEREO");
        EXPECT_EQ (e.bypassLed.isVisible(), ! isOn (ParamIDs::bypassOn));
        EXPECT_EQ (e.dimmerShown, isOn (ParamIDs::bypassOn));

        auto& snap = param (ParamIDs::snapPedalSnap);
        EXPECT_NEAR (e.pedalSnapKnob.getValue(), snap.convertFrom0to1 (snap.getValue()), 1.0e-3);
        auto& delay = param (ParamIDs::msDelayForPhase);
        EXPECT_NEAR (e.delayBox.getShownValue(),
                     MsDelayForPhaseControl::quantise (delay.convertFrom0to1 (delay.getValue())), 1.0e-4);

        const bool edited = processor.dirty[0].load();
        EXPECT_EQ (e.slotMirrors[0].dirty, edited);
        EXPECT_EQ (e.presetNameButton.getButtonText().endsWith (" * "), edited);
    }
};
} // namespace

TEST_F (Fixture, EditorStaysInStepWithAutomationFromTheAudioThread)
{
    std::array<float, ParamIDs::numSlotParameters> baseline {};
    ASSERT_TRUE (processor.hasBaseline[0].load());
    for (size_t i = 0; i < baseline.size(); ++i)
        baseline[i] = processor.baseline[0][i].load();

    // Automation ends off the baseline: the edited mark shows.
    automate (runSeconds, [this]
    {
        auto& snap = param (ParamIDs::snapPedalSnap);
        snap.setValueNotifyingHost (snap.getValue() > 0.5f ? 0.1f : 0.9f);
    });
    ASSERT_TRUE (processor.dirty[0].load());
    expectControlsMatchTheParameters();

    // Automation ends back on the baseline: the mark goes.
    automate (runSeconds / 2, [this, &baseline]
    {
        for (size_t i = 0; i < baseline.size(); ++i)
            param (ParamIDs::slotOrder[i]).setValueNotifyingHost (baseline[i]);
    });
    EXPECT_FALSE (processor.dirty[0].load());
    expectControlsMatchTheParameters();
}

TEST_F (Fixture, HostThreadChangingTheBusLayoutReachesTheChannelButton)
{
    auto layoutOf = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        return layout;
    };

    // Some hosts set the layout from a thread of their own while the window is open.
    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };
    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            processor.setBusesLayout (layoutOf (i % 2 == 0 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo()));
            ++changes;
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
        processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono()));
    });

    // Until enough changes have raced the window, however slowly a busy machine runs the host thread.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto elapsedMs = [started] { return juce::Time::getMillisecondCounterHiRes() - started; };
    while ((elapsedMs() < 500.0 || changes.load() < 50) && elapsedMs() < testsupport::eventTimeoutMs)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        editor->lastMeterStepMs = juce::Time::getMillisecondCounter() - 100;
        editor->timerCallback();
        const auto text = editor->channelModeButton.getButtonText();
        ASSERT_EQ (text == "MONO", editor->lastMainBusChannels != (std::array<int, 2> { 2, 2 })) << text;
    }

    stop = true;
    host.join();
    editor->lastMeterStepMs = juce::Time::getMillisecondCounter() - 100;
    editor->timerCallback();
    EXPECT_EQ (editor->channelModeButton.getButtonText(), "MONO");
    EXPECT_FALSE (editor->channelModeButton.getClickingTogglesState());
}

TEST_F (Fixture, SlotKeyLookupWhileAHostThreadRestoresState)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };
    std::thread host ([&]
    {
        while (! stop.load())
        {
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            ++restores;
        }
    });

    // A blank slot name sends the lookup to the state tree, which the restores replace. The message
    // loop stays still meanwhile, so nothing but the lookup itself orders it against the restores.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - started < 500.0 || restores.load() < 5)
    {
        {
            const juce::SpinLock::ScopedLockType lock (processor.slotNameLock);
            processor.presetName[1] = {};
        }
        editor->refreshSlotPresetKey (1);
    }

    stop = true;
    host.join();
    // What the last lookup left; a refresh from the restores' change messages would fill it in.
    EXPECT_FALSE (editor->slotMirrors[1].presetKey.isEmpty());
}
