/*
 * Builds the processor and routes parameter changes and UI refreshes. The constructor sets up
 * matching stereo buses and the parameter tree, caches raw value pointers, listens to every slot
 * parameter it finds, creates the preset store with the two loading flags, loads the default
 * preset and starts a 16 ms timer. Parameter changes update the active slot's edited flag unless a
 * state load or a baseline suppression window is in effect. Refresh requests fold into one async
 * change message; requests off the message thread only set a flag. The destructor unregisters
 * listeners and stops both timers before releasing the preset store.
 */
#include "QuarvelAudioProcessor.h"
#include "PresetStore.h"
#include "QuarvelAudioProcessorEditor.h"

namespace
{
// Presets live in <user application data>/Havrel-QUARVEL/QUARVEL/Presets.
constexpr auto presetCompanyFolder = "Havrel-QUARVEL";
constexpr auto presetProductFolder = "QUARVEL";
} // namespace

QuarvelAudioProcessor::QuarvelAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, nullptr, "QUARVELParamsV1", createParameterLayout())
{
    processorLayoutsChanged(); // the base class set up the buses before this override existed

    using namespace ParamIDs;
    static constexpr const char* rawIds[numRawParams] = { inputGain, snapPedalSensitivity, snapPedalSnap,
                                                          snapPedalOutput, outputGain, bypassOn,
                                                          limiterButton, channelMode, filterButton,
                                                          hpfHz, lpfHz, wetPolarity, msDelayForPhase,
                                                          globalMix };
    // Entry i of rawParameterValues follows entry i of rawIds, so the two orders must stay the
    // same.
    for (int i = 0; i < numRawParams; ++i)
        rawParameterValues[(size_t) i] = parameterState.getRawParameterValue (rawIds[i]);

    for (int i = 0; i < numSlotParameters; ++i)
    {
        listenedParameterIds[i] = slotOrder[i];
        listenedParameters[i] = parameterState.getParameter (listenedParameterIds[i]);
        // A slot ID with no parameter keeps a null pointer and no listener; updateSlotDirty skips
        // such entries.
        if (listenedParameters[i] != nullptr)
            parameterState.addParameterListener (listenedParameterIds[i], this);
    }

    presetStore = std::make_unique<PresetStore> (parameterState, presetCompanyFolder, presetProductFolder,
                                                 &applyingState, &suspendDirtyTracking,
                                                 [this] (const juce::String& key, const juce::File& file) { handlePresetLoaded (key, file); });
    presetStore->loadDefaultPreset();

    // Both clocks start at construction time, so the first meter decay and host-activity timeout
    // are measured from now rather than from zero.
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    lastProcessTime.store (now, std::memory_order_relaxed);
    lastMeterDecayTime.store (now, std::memory_order_relaxed);
    startTimer (16);
}

QuarvelAudioProcessor::~QuarvelAudioProcessor()
{
    cancelPendingUpdate();
    for (auto& id : listenedParameterIds)
        if (id.isNotEmpty())
            parameterState.removeParameterListener (id, this);
    stopTimer();
    // Hosts may delete us off this module's message thread (JUCE's VST3 wrapper returns to a
    // thread of its own once the last editor closes): stop the parameter tree's flush timer too,
    // before it is destroyed. It is a private base, hence the C-style cast.
    ((juce::Timer*) &parameterState)->stopTimer();
    presetStore.reset();
}

bool QuarvelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // Only mono or stereo output, with an enabled input of the same layout; stereo in, mono out is
    // refused.
    if (out.size() != 1 && out.size() != 2)
        return false;
    const auto in = layouts.getMainInputChannelSet();
    return ! in.isDisabled() && in == out;
}

void QuarvelAudioProcessor::processorLayoutsChanged()
{
    mainInputChannels.store (getMainBusNumInputChannels());
    mainOutputChannels.store (getMainBusNumOutputChannels());
}

juce::AudioProcessorEditor* QuarvelAudioProcessor::createEditor()
{
    return new QuarvelAudioProcessorEditor (*this);
}

void QuarvelAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // While a state loads, changes come from the loaded state, not from edits, so they must not
    // mark the slot edited.
    if (suspendDirtyTracking.load (std::memory_order_relaxed) || applyingState.load (std::memory_order_relaxed))
        return;

    const auto now = juce::Time::getMillisecondCounter();
    const auto deadline = dirtySuppressUntilMs.load (std::memory_order_relaxed);
    // The signed difference survives counter wrap: deadline 5 and now 0xFFFFFFF0 give 21, still
    // suppressed. Zero means no window.
    if (deadline != 0 && (juce::int32) (deadline - now) > 0)
        return;

    for (const auto& id : listenedParameterIds)
    {
        if (id == parameterID)
        {
            // The whole active slot is compared with its baseline again, not just the changed
            // parameter.
            updateSlotDirty (isStateA.load (std::memory_order_relaxed) ? 0 : 1);
            return;
        }
    }
}

void QuarvelAudioProcessor::requestUiRefresh()
{
    // exchange hands back the old flag, so only the first request posts an update until
    // handleAsyncUpdate clears it.
    if (! uiRefreshPending.exchange (true))
        triggerAsyncUpdate();
}

void QuarvelAudioProcessor::requestUiRefreshFromAnyThread() noexcept
{
    // Off the message thread only a flag is stored, since posting an async update allocates and
    // locks.
    if (juce::MessageManager::existsAndIsCurrentThread())
        requestUiRefresh();
    else
        uiRefreshDeferred.store (true);
}

void QuarvelAudioProcessor::handleAsyncUpdate()
{
    // Cleared before sending, so a refresh asked for by a listener during the message posts a
    // fresh update.
    uiRefreshPending = false;
    sendChangeMessage();
}

void QuarvelAudioProcessor::handlePresetLoaded (const juce::String& presetKey, const juce::File& file)
{
    // A loaded preset names the active slot and becomes its baseline, so the slot reads as clean.
    const int active = isStateA.load (std::memory_order_relaxed) ? 0 : 1;
    setSlotPreset (active, presetKey, file);
    // The baseline is taken from the just-applied values, so the slot reads as clean.
    captureSlotBaseline (active);
    requestUiRefresh();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuarvelAudioProcessor();
}
