// The audio thread, the processor's timer and the editor's reads share the meters, the activity
// flag and the parameters. Run under ThreadSanitizer (ctest -L concurrency) to prove no data race.
#include <gtest/gtest.h>

#include "ChainTestSupport.h"

#include <thread>

TEST (ChainConcurrency, AudioThreadTimerAndReadersShareOnlyAtomics)
{
    QuarvelAudioProcessor processor;
    processor.stopTimer(); // the test drives the timer's step itself, from this thread
    ChainTest::prepare (processor, 48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        auto buffer = ChainTest::signal (2, 256, 0.8f);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    float sink = 0.0f;
    for (int i = 0; i < 3000 || blocks.load() < 50; ++i)
    {
        now += 0.016;
        processor.stepMeters (now);
        sink += processor.inputMeterValue.load() + processor.outputMeterValue.load();
        sink += processor.hostActive.load() ? 1.0f : 0.0f;
        processor.rawParameterValues[rawInputGain]->store ((float) (i % 12));
        processor.rawParameterValues[rawBypassOn]->store ((float) (i / 500 % 2));
        processor.rawParameterValues[rawLimiterButton]->store ((float) (i % 3));
        if (i % 200 == 0)
            processor.applyingState = ! processor.applyingState.load();
    }
    stop = true;
    audio.join();
    EXPECT_TRUE (std::isfinite (sink));
    EXPECT_GT (blocks.load(), 0);
}
