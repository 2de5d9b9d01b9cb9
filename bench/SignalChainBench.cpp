// ns per frame of processBlock at 48 kHz. Every case copies fresh input into the block first,
// so PlainCopy is the floor the others sit on.
#include <benchmark/benchmark.h>

#include "QuarvelAudioProcessor.h"

#include <cmath>

namespace
{
// Source length equals one second at this rate. runCase wraps its read position to zero when the
// next block would run past the end, so the tail of the source is skipped. With 2048-frame blocks,
// 23 blocks fit (47104 frames); the next would end at 49152 > 48000, so the last 896 frames are
// never read.
constexpr double sampleRate = 48000.0;
constexpr int sourceLength = 48000;

/** A second of two-tone stereo input with a loud burst, so the compressor and limiter work. */
const juce::AudioBuffer<float>& sourceSignal()
{
    // Built on the first call only, as a function-local static whose initialisation C++ runs once.
    // Both channels are filled, so mono cases simply read channel 0.
    static const auto source = []
    {
        juce::AudioBuffer<float> b (2, sourceLength);
        for (int i = 0; i < sourceLength; ++i)
        {
            const auto t = (double) i / sampleRate;
            // Every 12000 samples (a quarter second) the first 3000 are loud, e.g. i = 12500 gives
            // 500 < 3000, so 0.9; i = 16000 gives 4000, so 0.2.
            const auto envelope = i % 12000 < 3000 ? 0.9 : 0.2;
            b.setSample (0, i, (float) (envelope * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)));
            b.setSample (1, i, (float) (envelope * std::sin (2.0 * juce::MathConstants<double>::pi * 165.0 * t + 0.3)));
        }
        return b;
    }();
    return source;
}

void setParameter (QuarvelAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameterState.getParameter (id);
    // The value is given in the parameter's own units and mapped through its range to the
    // normalised 0..1 that setValueNotifyingHost expects.
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

void everythingOn (QuarvelAudioProcessor& p)
{
    // Called before prepareToPlay in runCase, so the processor is prepared with these settings
    // already in place.
    setParameter (p, ParamIDs::limiterButton, 2.0f);
    setParameter (p, ParamIDs::filterButton, 1.0f);
    setParameter (p, ParamIDs::msDelayForPhase, 6.0f);
    setParameter (p, ParamIDs::globalMix, 50.0f);
    setParameter (p, ParamIDs::channelMode, 1.0f);
    setParameter (p, ParamIDs::hpfHz, 80.0f);
    setParameter (p, ParamIDs::lpfHz, 12000.0f);
}

enum class Case { plainCopy, defaults, everythingOn, ramping };

void runCase (benchmark::State& state, Case which, int numChannels)
{
    // The block size comes from the Arg of each registration below. A fresh processor is built for
    // every run, so no state carries over between cases or sizes.
    const auto blockSize = (int) state.range (0);
    QuarvelAudioProcessor processor;
    if (which == Case::everythingOn)
        everythingOn (processor);
    // Rate and block size are set on the processor before prepareToPlay so both agree with what
    // processBlock will receive.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto& source = sourceSignal();
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    bool flip = false;

    for (auto _ : state)
    {
        // Wraps before copying, so the copy below never reads past sourceLength.
        if (position + blockSize > sourceLength)
            position = 0;
        // processBlock works in place, so each iteration refills the block with fresh input;
        // without this the chain would reprocess its own output.
        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, 0, source, ch, position, blockSize);
        position += blockSize;

        if (which == Case::ramping)
        {
            // A new input gain every block keeps the smoothers ramping.
            flip = ! flip;
            // Alternating between two values stores a new target every block, so the gain never
            // settles.
            processor.rawParameterValues[rawInputGain]->store (flip ? 0.5f : 0.0f);
        }
        // PlainCopy skips processing, measuring the refill alone as the floor the other cases
        // include.
        if (which != Case::plainCopy)
            processor.processBlock (block, midi);
        // Keeps the compiler from treating the copy and processing as dead work, since the block
        // is otherwise never read.
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // Seconds per frame, printed with an SI prefix (e.g. 39.5ns).
    state.counters["per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void PlainCopy (benchmark::State& s) { runCase (s, Case::plainCopy, 2); }
void Defaults (benchmark::State& s) { runCase (s, Case::defaults, 2); }
void EverythingOn (benchmark::State& s) { runCase (s, Case::everythingOn, 2); }
void Ramping (benchmark::State& s) { runCase (s, Case::ramping, 2); }
void DefaultsMono (benchmark::State& s) { runCase (s, Case::defaults, 1); }

/** The x86-64 baseline forms, as a machine without AVX-512 and AVX2 runs them. */
template <void (*run) (benchmark::State&)>
void Baseline (benchmark::State& s)
{
    // The flag is process-wide, so it is restored after the run; otherwise every later benchmark
    // would also run the narrow forms.
    SnapPedal::detail::allowWideVectors (false);
    run (s);
    SnapPedal::detail::allowWideVectors (true);
}
} // namespace

// Each Arg is one block size, read back as state.range (0).
BENCHMARK (PlainCopy)->Arg (32)->Arg (128)->Arg (512)->Arg (2048);
BENCHMARK (Defaults)->Arg (32)->Arg (128)->Arg (512)->Arg (2048);
BENCHMARK (EverythingOn)->Arg (32)->Arg (128)->Arg (512)->Arg (2048);
BENCHMARK (Ramping)->Arg (32)->Arg (128)->Arg (512)->Arg (2048);
BENCHMARK (DefaultsMono)->Arg (512);
BENCHMARK (Baseline<Defaults>)->Name ("DefaultsBaseline")->Arg (512);
BENCHMARK (Baseline<EverythingOn>)->Name ("EverythingOnBaseline")->Arg (512);
BENCHMARK (Baseline<Ramping>)->Name ("RampingBaseline")->Arg (512);

int main (int argc, char** argv)
{
    // Keeps JUCE initialised for the whole run, before any processor is constructed and until
    // after the benchmarks finish.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    // Exits with status 1 when a command-line flag is not recognised, before anything runs.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
