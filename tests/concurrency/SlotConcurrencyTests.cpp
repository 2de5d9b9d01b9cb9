// Audio, automation and slot/state work on their own threads at once, with the message loop
// running on the test thread as a host's would. Built with ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include "QuarvelAudioProcessor.h"
#include "RefreshWaits.h"

#include <atomic>
#include <thread>

namespace
{
// Both the prepare call and the audio thread's buffer use these, so every processBlock call gets
// exactly the block size that was prepared.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// runSeconds is how long all three worker threads overlap. deadlockSeconds caps the wait for the
// slot thread once it has been told to stop; after that the test aborts.
constexpr double runSeconds = 1.5;
constexpr double deadlockSeconds = 60.0;

// Timing starts when the object is built. seconds() turns the millisecond difference into seconds,
// so 1500 ms elapsed gives 1.5.
struct Stopwatch
{
    double started = juce::Time::getMillisecondCounterHiRes();
    double seconds() const { return (juce::Time::getMillisecondCounterHiRes() - started) * 0.001; }
};

/** Reads what the editor reads whenever a change message arrives. */
struct EditorLikeReader : juce::ChangeListener
{
    explicit EditorLikeReader (QuarvelAudioProcessor& p) : processor (p) { processor.addChangeListener (this); }
    ~EditorLikeReader() override { processor.removeChangeListener (this); }

    // Runs on the message thread while the worker threads keep writing the same atomics and names.
    // The reads are only summed into seen, and the test checks only messages.
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        juce::String a, b;
        processor.getSlotPresetNames (a, b);
        for (int slot = 0; slot < 2; ++slot)
        {
            seen += processor.dirty[slot].load() ? 1 : 0;
            seen += processor.hasBaseline[slot].load() ? 1 : 0;
            seen += processor.baseline[slot][0].load() > 0.5f ? 1 : 0;
        }
        seen += processor.isStateA.load() ? 1 : 0;
        ++messages;
    }

    QuarvelAudioProcessor& processor;
    int messages = 0, seen = 0;
};

// Fills both channels with a sine and then advances the phase by 0.01 per sample, 2.56 per block.
// Each block therefore continues the wave where the last one ended. Blocks are processed back to
// back until stop is set.
void runAudio (QuarvelAudioProcessor& processor, const std::atomic<bool>& stop)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    float phase = 0.0f;
    while (! stop.load())
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (phase + 0.01f * (float) i));
        phase += 0.01f * blockSize;
        processor.processBlock (buffer, midi);
    }
}

void runAutomation (QuarvelAudioProcessor& processor, const std::atomic<bool>& stop)
{
    // A fixed seed makes the order of parameter picks and values repeat from run to run, but how
    // they interleave with the other threads still varies.
    juce::Random random (7);
    const auto& params = processor.getParameters();
    while (! stop.load())
    {
        auto* p = params[random.nextInt (params.size())];
        p->beginChangeGesture();
        // The random value is already normalised, in 0..1.
        p->setValueNotifyingHost (random.nextFloat());
        p->endChangeGesture();
        std::this_thread::yield();
    }
}

void runSlotsAndState (QuarvelAudioProcessor& processor, const std::atomic<bool>& stop, std::atomic<int>& operations)
{
    juce::Random random (11);
    // Both blocks live across iterations. Case 5 stores whatever case 4 last copied, and case 7
    // restores the last case 6 save. Until those cases have run, the blocks are empty.
    juce::MemoryBlock clipboard, state;
    while (! stop.load())
    {
        const int slot = random.nextInt (2);
        // Ten cases, picked uniformly, so the default branch is never reached.
        switch (random.nextInt (10))
        {
            case 0: processor.switchToSlotA(); break;
            case 1: processor.switchToSlotB(); break;
            case 2: processor.copySlot (slot, 1 - slot); break;
            case 3: processor.resetSlotToDefaults (slot); break;
            case 4: processor.getSlotStateBlob (slot, clipboard); break;
            case 5:
                // The metadata is written only when the store succeeded.
                if (processor.storeBlobInSlot (slot, clipboard))
                    processor.setSlotMeta (slot, "User/Pasted", random.nextBool(), true, { 0.5f, 0.25f });
                break;
            case 6: processor.getStateInformation (state); break;
            case 7: processor.setStateInformation (state.getData(), (int) state.getSize()); break;
            case 8: processor.captureSlotBaseline (slot); break;
            case 9:
            {
                juce::ValueTree tree;
                processor.getSlotStateTree (slot, tree);
                processor.setSlotPresetName (slot, "User/Renamed " + juce::String (random.nextInt (9)));
                break;
            }
            default: break;
        }
        // Counts every iteration, including ones whose operation returned false.
        ++operations;
    }
}
} // namespace

TEST (SlotConcurrency, AudioAutomationAndSlotWorkRunTogetherAndEndConsistent)
{
    QuarvelAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    EditorLikeReader reader (processor);

    std::atomic<bool> stopAutomation { false }, stopSlots { false }, stopAudio { false };
    std::atomic<bool> slotsFinished { false };
    std::atomic<int> operations { 0 };

    std::thread audio ([&] { runAudio (processor, stopAudio); });
    std::thread automation ([&] { runAutomation (processor, stopAutomation); });
    std::thread slots ([&]
    {
        runSlotsAndState (processor, stopSlots, operations);

        // Last word once automation has stopped: the active slot back to its defaults.
        while (! stopAutomation.load())
            std::this_thread::yield();
        // Picks whichever slot is live after the random switches, so the reset hits the slot the
        // final checks inspect.
        const int active = processor.isStateA.load() ? 0 : 1;
        processor.resetSlotToDefaults (active);
        slotsFinished = true;
    });

    // The test thread is the message thread: keep delivering timers and change messages.
    Stopwatch clock;
    // Pumps in 10 ms slices so that timers and change messages posted by the other threads run
    // here during the whole run.
    while (clock.seconds() < runSeconds)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // Automation is joined before stopSlots is set. The slot thread leaves its loop only after
    // that, so no automated value can land after its final reset.
    stopAutomation = true;
    automation.join();
    stopSlots = true;
    // Keeps pumping while waiting, in case the slot work needs the message thread. Past the limit
    // the test aborts, because join would otherwise block forever.
    while (! slotsFinished.load() && clock.seconds() < deadlockSeconds)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    if (! slotsFinished.load())
    {
        ADD_FAILURE() << "slot thread did not finish: deadlock";
        std::abort();
    }
    slots.join();
    // Audio stops last, so processing overlaps the final reset too.
    stopAudio = true;
    audio.join();
    EXPECT_TRUE (testsupport::pumpUntilRefreshesDelivered (processor));

    // At least 21 slot operations must have run for the mix to count as exercised.
    EXPECT_GT (operations.load(), 20);
    EXPECT_GT (reader.messages, 0);
    // Neither flag may stay set once every operation has returned.
    EXPECT_FALSE (processor.applyingState.load());
    EXPECT_FALSE (processor.suspendDirtyTracking.load());

    // The active slot holds exactly what the last operation left.
    const int active = processor.isStateA.load() ? 0 : 1;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged->getParameterID() != ParamIDs::bypassOn)
        {
            // Real values: a switch automated to 0.3 and reset to off may keep 0.3 as its normalised value.
            EXPECT_NEAR (ranged->convertFrom0to1 (p->getValue()), ranged->convertFrom0to1 (p->getDefaultValue()), 1.0e-4f)
                << ranged->getParameterID();
        }
    }
    juce::String a, b;
    processor.getSlotPresetNames (a, b);
    // After the reset, the active slot's name must be back to the factory default.
    EXPECT_EQ (active == 0 ? a : b, "Factory/Default");
    EXPECT_FALSE (processor.dirty[active].load());
    EXPECT_TRUE (processor.hasBaseline[active].load());

    // And the whole state still round-trips.
    juce::MemoryBlock saved, again;
    processor.getStateInformation (saved);
    // A fresh processor that has never been prepared restores the saved state and saves it again.
    // Byte equality shows nothing is lost on the way.
    QuarvelAudioProcessor fresh;
    fresh.setStateInformation (saved.getData(), (int) saved.getSize());
    fresh.getStateInformation (again);
    EXPECT_EQ (again, saved);
}
