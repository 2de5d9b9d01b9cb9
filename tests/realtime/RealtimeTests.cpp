// processBlock must never allocate. This binary replaces the global allocation functions
// (operator new and the malloc family) with counting ones; the count is kept per thread, so
// JUCE's own threads cannot disturb it.
#include <gtest/gtest.h>

#include "ChainTestSupport.h"
#include "RefreshWaits.h"

#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

// Declarations of glibc's own allocator entry points, so the replacement malloc family below can
// hand out real memory without calling malloc and re-entering itself.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// Per-thread switch: only a thread that currently holds an AllocationCounter counts, so
// allocations on any other thread leave this thread's count alone.
thread_local bool counting = false;
thread_local int allocationCount = 0;

// Each replacement that hands out memory calls this once, and no release function does, so the
// count is the number of acquisitions rather than the memory still held.
inline void noteAllocation() noexcept
{
    if (counting)
        ++allocationCount;
}

/** Counts the allocations made on this thread while it exists. */
struct AllocationCounter
{
    // Resets the count and starts counting. Use one counter per thread at a time: the destructor
    // clears the shared flag, so an inner counter ending would stop counting for an outer one too.
    AllocationCounter()
    {
        allocationCount = 0;
        counting = true;
    }
    ~AllocationCounter() { counting = false; }
    // Read this while the counter is still alive; after destruction the count stays as it was but
    // no longer grows.
    int count() const noexcept { return allocationCount; }
};
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}
void* calloc (size_t n, size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}
void* realloc (void* p, size_t size)
{
    // Counts every call, including a shrinking realloc and one with a null pointer.
    noteAllocation();
    return __libc_realloc (p, size);
}
// Releases are not counted, so a test can free memory inside a counted section without changing
// the result.
void free (void* p) { __libc_free (p); }
// Reports failure as ENOMEM when the aligned request returns null, and counts the call either way.
int posix_memalign (void** out, size_t alignment, size_t size)
{
    noteAllocation();
    *out = __libc_memalign (alignment, size);
    return *out != nullptr ? 0 : ENOMEM;
}
void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}
}

// A zero-byte request becomes one byte, so each call still gets its own non-null pointer; a failed
// request throws std::bad_alloc instead of returning null.
void* operator new (std::size_t size)
{
    noteAllocation();
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// The array forms forward to the single-object forms, so each array allocation is counted exactly
// once.
void* operator new[] (std::size_t size) { return operator new (size); }
// The nothrow forms count the same way but return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void* operator new (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (auto* p = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t alignment) { return operator new (size, alignment); }
// Every delete form ignores size and alignment and hands the pointer straight to glibc's free,
// which also releases memory from __libc_memalign.
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }

using ChainTest::prepare;
using ChainTest::set;

namespace
{
// A play head that reports only that the transport is playing, so processBlock runs as it would
// during host playback.
struct PlayingHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        return info;
    }
};

// Writes the raw atomic directly and skips the parameter object's notification path, so the
// counted blocks measure only how processBlock reacts to the new value.
void store (QuarvelAudioProcessor& p, RawParam param, float value)
{
    p.rawParameterValues[(size_t) param]->store (value); // what a host's automation does, without allocating
}
} // namespace

// Three counted acquisitions: new int, malloc(16) and the vector's single buffer of 100 floats.
// The releases come after the check and would not be counted anyway.
TEST (Realtime, CounterSeesAllocations)
{
    AllocationCounter counter;
    auto* a = new int (3);
    void* b = std::malloc (16);
    std::vector<float> c (100);
    EXPECT_EQ (counter.count(), 3);
    delete a;
    std::free (b);
}

// Each path gets a fresh processor. Its set-up hook runs uncounted, then twelve blocks run under
// the counter, with the per-block hook called before each one.
TEST (Realtime, ProcessBlockNeverAllocates)
{
    struct Path
    {
        const char* name;
        double rate = 48000.0;
        // prepared is the block size given to prepare, while block is the size actually processed.
        // It can be larger (4096 against 256), one frame, or zero.
        int prepared = 512, channels = 2, block = 512;
        std::function<void (QuarvelAudioProcessor&)> before; // not counted
        std::function<void (QuarvelAudioProcessor&, int)> between; // counted, before each block
    };
    const auto none = [] (QuarvelAudioProcessor&) {};
    const auto nothing = [] (QuarvelAudioProcessor&, int) {};

    const std::vector<Path> paths = {
        { "steady defaults", 48000.0, 512, 2, 512, none, nothing },
        { "ramping: a parameter every block", 48000.0, 512, 2, 512, none,
          [] (QuarvelAudioProcessor& p, int b) {
              // Values change from block to block, so every block sees new settings. For example,
              // at b = 3: input gain 3, snap 27, hpf 110 Hz, lpf 16500 Hz, delay 3, mix 39,
              // polarity 1, output -3, pedal output 0.
              store (p, rawInputGain, (float) (b % 7));
              store (p, rawSnap, (float) (b * 9 % 100));
              store (p, rawHpfHz, 20.0f + (float) b * 30.0f);
              store (p, rawLpfHz, 18000.0f - (float) b * 500.0f);
              store (p, rawMsDelay, (float) (b % 6));
              store (p, rawGlobalMix, (float) (b * 13 % 100));
              store (p, rawWetPolarity, (float) (b % 2));
              store (p, rawOutputGain, -(float) (b % 5));
              store (p, rawPedalOutput, (float) (b % 3));
          } },
        { "chunked: 4096 frames, prepared 256", 48000.0, 256, 2, 4096, none,
          [] (QuarvelAudioProcessor& p, int b) { store (p, rawInputGain, (float) (b % 4)); } },
        { "pass-through while a state loads", 48000.0, 512, 2, 512,
          [] (QuarvelAudioProcessor& p) { p.applyingState = true; }, nothing },
        { "mono", 44100.0, 512, 1, 512, none,
          [] (QuarvelAudioProcessor& p, int b) { store (p, rawChannelMode, (float) (b % 2)); } },
        { "three channels", 44100.0, 512, 3, 512, none, nothing },
        { "bypass fading in and out", 44100.0, 512, 2, 512, none,
          [] (QuarvelAudioProcessor& p, int b) { store (p, rawBypassOn, (float) (b / 3 % 2)); } },
        { "limiter Off, Safe, Aggro", 44100.0, 512, 2, 512, none,
          [] (QuarvelAudioProcessor& p, int b) { store (p, rawLimiterButton, (float) (b % 3)); store (p, rawOutputGain, 20.0f); } },
        { "placement change", 44100.0, 512, 2, 512, none,
          [] (QuarvelAudioProcessor& p, int b) { store (p, rawFilterButton, (float) (b / 2 % 2)); } },
        { "linking change", 44100.0, 512, 2, 512, none,
          [] (QuarvelAudioProcessor& p, int b) { store (p, rawChannelMode, (float) (b % 2)); } },
        { "8 kHz, everything on", 8000.0, 128, 2, 128,
          [] (QuarvelAudioProcessor& p) { set (p, ParamIDs::limiterButton, 2.0f); set (p, ParamIDs::filterButton, 1.0f);
                                          set (p, ParamIDs::msDelayForPhase, 6.0f); set (p, ParamIDs::globalMix, 50.0f); },
          nothing },
        { "absurd input resets the states", 48000.0, 512, 2, 512, none,
          [] (QuarvelAudioProcessor& p, int) { store (p, rawInputGain, 30.0f); } },
        { "empty blocks", 48000.0, 512, 2, 0, none, nothing },
        { "tiny blocks", 48000.0, 512, 2, 1, none,
          [] (QuarvelAudioProcessor& p, int b) { store (p, rawGlobalMix, (float) (b % 100)); } },
    };

    for (const auto& path : paths)
    {
        // Names the failing path in the assertion output.
        SCOPED_TRACE (path.name);
        QuarvelAudioProcessor processor;
        // Runs before prepare and outside the counter, so it may set parameters through calls that
        // allocate.
        path.before (processor);
        prepare (processor, path.rate, path.prepared);
        PlayingHead head;
        processor.setPlayHead (&head);

        // The source signal is kept at least one frame long so the empty-block path still has a
        // buffer to come from.
        auto buffer = ChainTest::signal (path.channels, std::max (1, path.block), 0.8f);
        // Built before counting. It is refilled from the source each block because processBlock
        // writes its output over the same buffer.
        juce::AudioBuffer<float> block (path.channels, path.block);
        juce::MidiBuffer midi;
        // Decided here, outside the counter, because building a juce::String can allocate.
        const auto absurd = juce::String (path.name).startsWith ("absurd");

        // Created only after all set-up, so the count covers just the per-block hooks, the copies
        // and processBlock.
        AllocationCounter counter;
        for (int b = 0; b < 12; ++b)
        {
            path.between (processor, b);
            // The block > 0 guard skips copying for the empty-block path.
            for (int ch = 0; ch < path.channels && path.block > 0; ++ch)
                block.copyFrom (ch, 0, buffer, ch, 0, path.block);
            if (absurd)
                block.setSample (0, b * 7 % path.block, b % 2 == 0 ? 1.0e38f : std::numeric_limits<float>::quiet_NaN());
            processor.processBlock (block, midi);
        }
        EXPECT_EQ (counter.count(), 0);
        // Detaches the play head before head goes out of scope at the end of the iteration.
        processor.setPlayHead (nullptr);
    }
}

TEST (Realtime, HostAutomationOnTheAudioThreadNeverAllocates)
{
    // A VST3 host's automation reaches the parameters through setValueNotifyingHost on the audio
    // thread, between blocks; the edited-flag listener runs right there.
    QuarvelAudioProcessor processor;
    prepare (processor, 48000.0, 512);
    // Takes the reference state that dirty[0] is later compared against.
    processor.captureSlotBaseline (0);

    // Deliver the refreshes asked for so far now, so that none is pending from here on.
    processor.handleUpdateNowIfNeeded();
    processor.dispatchPendingMessages();
    ASSERT_FALSE (processor.isUpdatePending());

    // Counts change-broadcaster callbacks, which arrive only through the message loop, never from
    // the audio thread directly.
    struct ChangeCount : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } changes;
    processor.addChangeListener (&changes);

    auto* snap = processor.parameterState.getParameter (ParamIDs::snapPedalSnap);
    auto* hpf = processor.parameterState.getParameter (ParamIDs::hpfHz);
    // The normalised value the loop returns snap to on odd blocks.
    const auto snapDefault = snap->getValue();
    // Starts at -1 so the check fails if the thread never gets as far as reading its count.
    int allocations = -1;
    bool editedWhileAway = false;

    // A real separate thread plays the audio thread. Because the counter is thread_local, only
    // this thread's allocations are seen.
    std::thread audio ([&] {
        auto buffer = ChainTest::signal (2, 512, 0.5f);
        juce::MidiBuffer midi;
        AllocationCounter counter;
        // Ten blocks. Even b moves snap to 0.9 and odd b restores the default. The last block, b =
        // 9, restores snap and sets hpf to 0.1 × (9 % 3) = 0.
        for (int b = 0; b < 10; ++b)
        {
            // Away from the baseline and back: the edited flag flips, asking for refreshes each time.
            snap->setValueNotifyingHost (b % 2 == 0 ? 0.9f : snapDefault);
            hpf->setValueNotifyingHost (0.1f * (float) (b % 3));
            // Records whether the edited flag was ever raised during the run, since its final
            // value is cleared again.
            editedWhileAway = editedWhileAway || processor.dirty[0].load();
            processor.processBlock (buffer, midi);
        }
        allocations = counter.count();
    });
    // Join before reading allocations and editedWhileAway, which the thread wrote.
    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (editedWhileAway);
    EXPECT_FALSE (processor.dirty[0].load()); // the last block put both back at the baseline

    // Nothing was posted from the audio thread (posting allocates only when the queue grows, so
    // the count above may miss it): the refreshes wait for the processor's timer.
    EXPECT_FALSE (processor.isUpdatePending());
    EXPECT_FALSE (processor.uiRefreshPending.load());
    EXPECT_TRUE (processor.uiRefreshDeferred.load());

    // Kept so the timer can be restarted with the same interval after stopping it.
    const auto timerIntervalMs = processor.getTimerInterval();
    processor.stopTimer();
    // Had the audio thread posted a refresh: its update, then the change message that sends.
    EXPECT_TRUE (testsupport::pumpPostedMessages (2));
    EXPECT_EQ (changes.count, 0) << "no change message without the timer";

    // With the timer running again, they arrive once.
    processor.startTimer (timerIntervalMs);
    // With the timer running, pumping continues until the deferred refresh is delivered, and it
    // must produce exactly one change message.
    EXPECT_TRUE (testsupport::pumpUntilRefreshesDelivered (processor));
    EXPECT_EQ (changes.count, 1);
    processor.removeChangeListener (&changes);
}
