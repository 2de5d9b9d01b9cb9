// Another instance saving into the presets folder while this one lists and loads from it. Built with
// ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include "PresetStore.h"
#include "QuarvelAudioProcessor.h"

#include <atomic>
#include <thread>

namespace
{
constexpr int listings = 1000;
constexpr int savesDuringListings = 50;
constexpr double deadlockSeconds = 120.0; // only ends a hung run; nothing is timed
} // namespace

TEST (PresetConcurrency, ListingWhileAnotherInstanceSavesShowsOnlyFinishedPresets)
{
    QuarvelAudioProcessor here, other; // two instances, one presets folder
    auto& store = *here.presetStore;
    auto& otherStore = *other.presetStore;

    // The first save on this thread, so the other instance's parameters have nothing left to write
    // into its state tree while its saves run on their own thread.
    const auto raced = otherStore.userPresetFile ("Race");
    juce::String error;
    ASSERT_TRUE (otherStore.savePresetFile (raced, error)) << error;
    const auto expected = store.listPresetNames();
    ASSERT_TRUE (expected.contains ("User/Race")) << expected.joinIntoString ("|");

    std::atomic<bool> stop { false }, saveFailed { false };
    std::atomic<int> saves { 0 };
    std::thread saver ([&]
    {
        juce::String saveError;
        while (! stop.load())
        {
            if (! otherStore.savePresetFile (raced, saveError))
                saveFailed = true;
            ++saves;
        }
    });

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const int savesBefore = saves.load();
    int listed = 0, wrongListings = 0, failedLoads = 0;
    juce::String firstWrong;
    while ((listed < listings || saves.load() - savesBefore < savesDuringListings)
           && juce::Time::getMillisecondCounterHiRes() - started < deadlockSeconds * 1000.0)
    {
        const auto keys = store.listPresetNames();
        if (keys != expected && wrongListings++ == 0)
            firstWrong = keys.joinIntoString ("|");

        // What is listed is whole whenever it is picked.
        if (! store.loadPresetFile (store.resolvePresetFile ("User/Race")))
            ++failedLoads;
        ++listed;
    }
    const int savesDuring = saves.load() - savesBefore;
    stop = true;
    saver.join();

    EXPECT_GE (savesDuring, savesDuringListings) << "the saves must overlap the listings";
    EXPECT_EQ (wrongListings, 0) << "of " << listed << " listings; the first: " << firstWrong;
    EXPECT_EQ (failedLoads, 0);
    EXPECT_FALSE (saveFailed.load());
}
