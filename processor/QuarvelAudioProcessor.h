#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "ParameterIDs.h"
#include "ChainScratch.h"
#include "PhaseDelayLine.h"
#include "LinearSmoother.h"
#include "SnapPedal.h"
#include "StereoTptFilter.h"

class PresetStore;

/** The plug-in: parameters, signal chain, meters, A/B slots, host state and presets. */
class QuarvelAudioProcessor : public juce::AudioProcessor,
                              public juce::ChangeBroadcaster,
                              public juce::Timer,
                              public juce::AsyncUpdater,
                              public juce::AudioProcessorValueTreeState::Listener
{
public:
    QuarvelAudioProcessor();
    ~QuarvelAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "QUARVEL"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    /** VST3 hosts list the single program and expect it to be named. */
    const juce::String getProgramName (int index) override { return index == 0 ? "Default" : juce::String(); }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processorLayoutsChanged() override;

    //==============================================================================
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Asks for one change message to listeners; callable from any thread, folds repeats. */
    void requestUiRefresh();

    /** requestUiRefresh on the message thread; elsewhere (the audio thread, under host automation)
        only a flag that the processor's timer turns into a refresh. Never allocates or locks. */
    void requestUiRefreshFromAnyThread() noexcept;

    /** Whether two real values of a parameter read the same to the edited flag: whole units
        (rounded half to even) for frequencies, the mix and choices, else their two-decimal text.
        Compared as numbers, so host automation can reach it on the audio thread. */
    static bool showsSameValue (const juce::String& parameterId, double a, double b) noexcept;

    /** Called by the preset store after it applied a preset file. */
    void handlePresetLoaded (const juce::String& presetKey, const juce::File& file);

    //==============================================================================
    // Members, in construction order.
    juce::AudioProcessorValueTreeState parameterState;
    juce::SpinLock slotStateLock;
    std::array<std::atomic<float>*, numRawParams> rawParameterValues {};

    // Meters and host activity: written by audio and the timer, read by the editor.
    std::atomic<float> inputMeterValue { 0.0f }, outputMeterValue { 0.0f };
    std::atomic<float> inputPeakState { 0.0f }, outputPeakState { 0.0f };
    std::atomic<double> lastProcessTime { 0.0 }, lastMeterDecayTime { 0.0 };

    // A/B slots.
    juce::MemoryBlock stateBlob[2];
    std::atomic<bool> isStateA { true };
    bool slotsInitialised = false;
    std::atomic<bool> applyingState { false };
    juce::SpinLock slotNameLock;
    juce::String presetName[2] { "Factory/Default", "Factory/Default" };
    /** The file each slot's preset was read from or saved to, none when its name came another way.
        Not in the host state: it describes this machine's folders at the time of the load. */
    juce::File presetFile[2];
    std::atomic<bool> dirty[2] {};
    std::atomic<float> baseline[2][ParamIDs::numSlotParameters] {};
    std::atomic<bool> hasBaseline[2] {};
    juce::String listenedParameterIds[ParamIDs::numSlotParameters];
    juce::RangedAudioParameter* listenedParameters[ParamIDs::numSlotParameters] {};
    std::atomic<juce::uint32> dirtySuppressUntilMs { 0 };
    std::atomic<bool> uiShortcutsEnabled { true };
    std::atomic<bool> uiRefreshPending { false };
    std::atomic<bool> suspendDirtyTracking { false };
    /** A refresh asked for off the message thread, posted by the timer: posting allocates and locks. */
    std::atomic<bool> uiRefreshDeferred { false };

    // Signal chain: touched only by prepareToPlay and processBlock, except the meter helpers.
    using Smoother = LinearSmoother;
    StereoBiquad preCompressorHighPass, postCompressorHighPass, pedalLowPass;
    StereoTptFilter preHpf, preLpf, postHpf, postLpf;
    PhaseDelayLine phaseDelayLine;
    int maxDelaySamples = 0;
    Smoother inputGainSmoother, outputGainSmoother, pedalOutputSmoother, snapSmoother, mixSmoother,
        activeSmoother, polaritySmoother, placementSmoother, hpfSmoother, lpfSmoother, delaySmoother;
    std::unique_ptr<PresetStore> presetStore;
    SnapPedal::GainStates compressorGain { 1.0f, 1.0f, 1.0f };
    SnapPedal::GainStates limiterGain { 1.0f, 1.0f, 1.0f };
    int limiterMode = -1;
    float limiterReleaseCoef = 0.0f;
    int dualMonoActive = 0;
    ChainScratch scratch;

    /** One block's ballistics for a meter: instant attack, 100 ms release, then the display position. */
    static void updateMeter (std::atomic<float>& peakState, std::atomic<float>& meterValue, float blockPeak,
                             double sampleRate, int numSamples) noexcept;
    /** Display position 0..1 of a level in dB. */
    static float meterPositionForDb (float levelDb) noexcept;
    /** The timer's work at a given time in seconds: meter decay and host-activity timeout. */
    void stepMeters (double nowSeconds) noexcept;

    std::atomic<bool> hostActive { false };

    // Channel counts of the main buses, for the editor: a host may change the layout on another
    // thread, so the editor never walks the bus objects itself.
    std::atomic<int> mainInputChannels { 0 }, mainOutputChannels { 0 };
    int preparedBlockSize = 0;
    bool chainPrepared = false; // a failed or missing prepare passes audio through

    //==============================================================================
    // A/B slots (slot arguments are clamped: < 0 -> A, > 1 -> B).
    void captureStateBlob (juce::MemoryBlock& out);
    bool applyStateBlob (const juce::MemoryBlock& blob);
    bool isValidStateBlob (const juce::MemoryBlock& blob) const;
    /** True when the slot is live afterwards; false when refused (the other slot stays live). */
    bool switchToSlotA();
    bool switchToSlotB();
    bool copySlot (int from, int to);
    bool resetSlotToDefaults (int slot);
    bool storeBlobInSlot (int slot, const juce::MemoryBlock& blob);
    /** The slot's name, edited flag and baseline; its preset file when given, else none. */
    void setSlotMeta (int slot, const juce::String& name, bool isDirty, bool slotHasBaseline,
                      const std::vector<float>& values, const juce::File& file = {});
    bool getSlotStateBlob (int slot, juce::MemoryBlock& out);
    bool getSlotStateTree (int slot, juce::ValueTree& out);
    void captureSlotBaseline (int slot);
    void updateSlotDirty (int slot);
    /** Names the slot's preset; the slot then has no preset file. */
    void setSlotPresetName (int slot, const juce::String& name);
    /** Names the slot's preset with the file it was read from or saved to. */
    void setSlotPreset (int slot, const juce::String& name, const juce::File& file);
    void getSlotPreset (int slot, juce::String& name, juce::File& file) const;
    void getSlotPresetNames (juce::String& a, juce::String& b) const;
    /** Names both slots' presets, neither with a file. */
    void setSlotPresetNames (const juce::String& a, const juce::String& b);

    //==============================================================================
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

private:
    /** First prepare only: empty slots take the live settings. */
    void fillEmptySlotsOnFirstPrepare();

    struct BlockSettings;
    void prepareChain (double sampleRate, int maximumExpectedSamplesPerBlock);
    /** One piece of at most preparedBlockSize samples, channels 0 and (when right != null) 1. */
    void processPiece (float* left, float* right, int numSamples) noexcept;
    /** While a state loads, or before a successful prepare: audio as it came, non-finite samples as 0, meters kept. */
    void passThroughUnprocessed (float* left, float* right, int numSamples) noexcept;
    /** The chain for one piece, compiled twice: for the x86-64 baseline, and for AVX-512, whose
        32 vector registers hold every stage's state and factors. The same arithmetic either way. */
    template <bool ramping, bool stereo, bool linked>
    int runChainPortable (float* left, float* right, int numSamples, int first, BlockSettings&) noexcept;
    template <bool ramping, bool stereo, bool linked>
    int runChainWide (float* left, float* right, int numSamples, int first, BlockSettings&) noexcept;
    template <bool ramping, bool stereo, bool linked>
    void runChainOn (bool wide, float* left, float* right, int numSamples, BlockSettings&) noexcept;
    /** The stretches from first on, up to the first one that must be guarded, whose start it
        returns with its tables ready (numSamples when none is). */
    template <bool ramping, bool stereo, bool linked>
    int runChain (float* left, float* right, int numSamples, int first, BlockSettings&) noexcept;
    /** Frames from .. count - 1 of a stretch; guarded, with every overflow check on. */
    template <bool ramping, bool stereo, bool linked, bool guarded>
    void runStretch (float* const* data, int from, int count, BlockSettings&) noexcept;
    /** A stretch whose input or states are large: frame by frame, so that an overflow is caught in
        its own frame, in the output or in any state. */
    template <bool ramping, bool stereo, bool linked>
    void runGuardedStretch (float* left, float* right, int start, int numSamples, BlockSettings&) noexcept;
    void setCutoffs (float hpfHz, float lpfHz) noexcept;
    bool statesWithin (float bound) const noexcept;
    /** After an absurd value overflowed the chain: clear every state so nothing stays NaN. */
    void resetChainStates() noexcept;
    void updateHostActivity() noexcept;
    void finishBlock (float inputPeak, float outputPeak, double sampleRate, int numSamples) noexcept;

    // Slot and host-state helpers.
    static void stripSlotMetadata (juce::ValueTree& tree);
    static void removeParamChild (juce::ValueTree& tree, const juce::String& id);
    static bool copyParamChild (const juce::ValueTree& from, juce::ValueTree& to, const juce::String& id);
    static void setTreeToDefaults (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);
    void finishStateLoad();
    bool isActiveSlot (int slot) const noexcept;
    juce::String slotBaselineText (int slot) const;
    void readSlotBaseline (int slot, const juce::String& text);
    static juce::MemoryBlock decodeSlotBlob (const juce::String& text);
    static void normaliseStoredSlotBlob (juce::MemoryBlock& blob);
    void getStateInformationUnguarded (juce::MemoryBlock& destData);
    void setStateInformationUnguarded (const void* data, int sizeInBytes);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarvelAudioProcessor)
};
