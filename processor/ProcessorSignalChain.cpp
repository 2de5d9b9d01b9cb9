/*
 * Prepares and runs the processing chain. prepareToPlay calls prepareChain, which fixes the rate
 * and block size, builds the fixed and variable filters, settles every smoother to the current
 * parameters and sizes the phase delay line. processBlock splits over-long host blocks into
 * pieces, and processPiece handles each one. It reads parameters once, sets smoother targets,
 * updates limiter and linking state, then chooses a runChainOn instantiation by ramping, stereo
 * and linked. Every path ends in finishBlock, which feeds the meters. While a state is being
 * applied, or after a failed prepare, passThroughUnprocessed only sanitises and meters the audio.
 */
#include "ParameterReading.h"
#include "QuarvelAudioProcessor.h"
#include "SignalChainBlock.h"

#include <limits>

using namespace ParameterReading;

namespace
{
constexpr double fallbackSampleRate = 44100.0;
constexpr double minimumSampleRate = 8000.0;
constexpr int fallbackBlockSize = 64;
// The chain is prepared for two channels, and processBlock processes at most two.
constexpr juce::uint32 chainChannels = 2;

// Ramp lengths. A float constant widened to double floors differently from a double one
// (0.02f -> 881 samples at 44.1 kHz, 0.02 -> 882); both kinds are intended.
constexpr float gainRampSeconds = 0.02f;
constexpr float polarityRampSeconds = 0.05f;
constexpr double filterRampSeconds = 0.02;
constexpr float delayRampSeconds = 0.023f;

constexpr float preCompressorHighPassHz = 20.0f;
constexpr float preCompressorHighPassQ = 0.7f;
constexpr float postCompressorHighPassHz = 12.0f;
constexpr float postCompressorHighPassQ = 0.707f;
constexpr float pedalLowPassMaxHz = 20000.0f;
constexpr float pedalLowPassQ = 0.7f;

constexpr float minCutoffHz = 10.0f;
constexpr float maxCutoffHz = 20000.0f;
constexpr float maxCutoffToSampleRate = 0.49f; // keeps every filter below Nyquist

constexpr float gainMinDb = -30.0f, gainMaxDb = 30.0f;
constexpr float pedalOutputMinDb = -16.0f, pedalOutputMaxDb = 16.0f;
constexpr float sensitivityDefault = 5.0f, sensitivityMax = 10.0f;
constexpr float snapDefault = 50.0f, snapMax = 100.0f;
constexpr float mixDefault = 100.0f, mixMax = 100.0f;
constexpr float maxDelayMs = 6.0f;
// This is maxDelayMs expressed in seconds; it sizes the delay line, while maxDelayMs bounds the
// parameter.
constexpr float maxDelaySeconds = 0.006f;
constexpr int delaySamplesCap = 8192;
// Extra samples allocated beyond maxDelaySamples.
constexpr int delayLineHeadroom = 8;

/** The one rule for a rate: finite and at least 8 kHz, else 44.1 kHz (prepare and blocks alike). */
double validSampleRate (double rate) noexcept
{
    // A rate of 0, a negative rate, NaN or anything below 8 kHz becomes 44100.
    return std::isfinite (rate) && rate >= minimumSampleRate ? rate : fallbackSampleRate;
}

float dbToGain (float db) noexcept { return juce::Decibels::decibelsToGain (db, SnapPedal::minusInfinityDb); }

/** Same-target test of JUCE 8's SmoothedValue: a nearly equal target leaves a running ramp alone. */
bool nearlyEqual (float a, float b) noexcept
{
    // Infinite values match only an identical infinity.
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;
    const auto diff = std::abs (a - b);
    // A relative tolerance: 1.0 and 1.0000001 differ by about 1.2e-7, which is within epsilon·1,
    // so they count as equal.
    return diff <= std::numeric_limits<float>::min()
           || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

void setTarget (LinearSmoother& smoother, float target) noexcept
{
    if (! nearlyEqual (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
}

/** Every parameter of the chain, read once under the audio-thread rule. */
struct ParameterValues
{
    float inputGainDb, outputGainDb, sensitivity, snap, pedalOutputDb, hpfHz, lpfHz, delayMs, mixPercent;
    int limiterIndex, channelModeIndex, placementIndex;
    bool bypass, invertPolarity;
};

bool readSwitch (const std::atomic<float>* p) noexcept
{
    // A missing parameter pointer reads as switched off.
    return p != nullptr && isSwitchOn (p->load (std::memory_order_relaxed));
}

ParameterValues readParameters (const std::array<std::atomic<float>*, numRawParams>& raw, float sampleRate) noexcept
{
    // The upper bound given to both cutoffs. At 44.1 kHz it is about 21609 Hz; at 8 kHz it is 3920
    // Hz, below the 20000 Hz low-pass fallback.
    const auto maxCutoff = sampleRate * maxCutoffToSampleRate;
    ParameterValues v {};
    v.inputGainDb = readClampedFloat (raw[rawInputGain], 0.0f, gainMinDb, gainMaxDb);
    v.outputGainDb = readClampedFloat (raw[rawOutputGain], 0.0f, gainMinDb, gainMaxDb);
    v.sensitivity = readClampedFloat (raw[rawSensitivity], sensitivityDefault, 0.0f, sensitivityMax);
    v.snap = readClampedFloat (raw[rawSnap], snapDefault, 0.0f, snapMax);
    v.pedalOutputDb = readClampedFloat (raw[rawPedalOutput], 0.0f, pedalOutputMinDb, pedalOutputMaxDb);
    v.hpfHz = readClampedFloat (raw[rawHpfHz], minCutoffHz, minCutoffHz, maxCutoff);
    v.lpfHz = readClampedFloat (raw[rawLpfHz], maxCutoffHz, minCutoffHz, maxCutoff);
    v.delayMs = readClampedFloat (raw[rawMsDelay], 0.0f, 0.0f, maxDelayMs);
    v.mixPercent = readClampedFloat (raw[rawGlobalMix], mixDefault, 0.0f, mixMax);
    // The second argument of each choice read is the fallback index.
    v.limiterIndex = readChoiceIndex (raw[rawLimiterButton], (int) LimiterMode::Aggro);
    v.channelModeIndex = readChoiceIndex (raw[rawChannelMode], (int) ChannelMode::DualMono);
    v.placementIndex = readChoiceIndex (raw[rawFilterButton], (int) FiltersPlacement::PostPedal);
    v.bypass = readSwitch (raw[rawBypassOn]);
    v.invertPolarity = readSwitch (raw[rawWetPolarity]);
    return v;
}

float delayTargetSamples (float delayMs, float sampleRate, int maxDelaySamples) noexcept
{
    // For example, 6 ms at 44.1 kHz gives 264.6 samples, capped at maxDelaySamples.
    return std::clamp (delayMs * 0.001f * sampleRate, 0.0f, (float) maxDelaySamples);
}

// Any placement other than PostPedal maps to 0.
float placementValue (int index) noexcept { return index == (int) FiltersPlacement::PostPedal ? 1.0f : 0.0f; }
float polarityValue (bool invert) noexcept { return invert ? -1.0f : 1.0f; }
float activeValue (bool bypass) noexcept { return bypass ? 0.0f : 1.0f; }

double nowSeconds() noexcept { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
} // namespace

//==============================================================================
void QuarvelAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // No exception reaches the host: a prepare that fails (out of memory) leaves audio passing through.
    chainPrepared = false;
    try
    {
        prepareChain (sampleRate, maximumExpectedSamplesPerBlock);
        // Set only after prepareChain returns, so processPiece passes audio through after any
        // failure.
        chainPrepared = true;
    }
    catch (...)
    {
        // Later prepares then skip fillEmptySlotsOnFirstPrepare.
        slotsInitialised = true;
    }
}

void QuarvelAudioProcessor::prepareChain (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto fs = validSampleRate (sampleRate);
    const auto fsF = (float) fs;
    // A non-positive maximum block size falls back to 64 samples.
    preparedBlockSize = maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : fallbackBlockSize;

    if (! slotsInitialised)
        fillEmptySlotsOnFirstPrepare();

    for (auto* v : { &inputPeakState, &outputPeakState, &inputMeterValue, &outputMeterValue })
        v->store (0.0f, std::memory_order_relaxed);
    const auto now = nowSeconds();
    // Stamping both times now keeps stepMeters from treating a fresh prepare as idle.
    lastProcessTime.store (now, std::memory_order_relaxed);
    lastMeterDecayTime.store (now, std::memory_order_relaxed);

    const auto p = readParameters (rawParameterValues, fsF);

    compressorGain.fill (1.0f);
    // Records the linking that processPiece compares against before it calls changeLinking.
    dualMonoActive = p.channelModeIndex == (int) ChannelMode::DualMono ? 1 : 0;

    using Coeffs = juce::dsp::IIR::Coefficients<float>;
    for (auto* stage : { &preCompressorHighPass, &postCompressorHighPass, &pedalLowPass })
        stage->reset();
    SnapPedal::setFilterPairCoefficients (preCompressorHighPass,
                                          Coeffs::makeHighPass (fs, preCompressorHighPassHz, preCompressorHighPassQ));
    SnapPedal::setFilterPairCoefficients (postCompressorHighPass,
                                          Coeffs::makeHighPass (fs, postCompressorHighPassHz, postCompressorHighPassQ));
    // The cutoff is min(0.49·fs, 20000): 20000 Hz at 44.1 kHz and 15680 Hz at 32 kHz.
    SnapPedal::setFilterPairCoefficients (pedalLowPass,
                                          Coeffs::makeLowPass (fs, std::min (fsF * maxCutoffToSampleRate, pedalLowPassMaxHz),
                                                               pedalLowPassQ));

    const juce::dsp::ProcessSpec spec { fs, (juce::uint32) preparedBlockSize, chainChannels };
    // Resonance of 1/√2, about 0.707, for all four variable filters.
    const auto resonance = 1.0f / std::sqrt (2.0f);
    using SvfType = juce::dsp::StateVariableTPTFilterType;
    for (auto* f : { &preHpf, &postHpf, &preLpf, &postLpf })
    {
        const auto isHighPass = f == &preHpf || f == &postHpf;
        f->prepare (spec);
        f->setType (isHighPass ? SvfType::highpass : SvfType::lowpass);
        f->setCutoffFrequency (isHighPass ? p.hpfHz : p.lpfHz);
        f->setResonance (resonance);
        f->reset();
    }

    // reset sets the ramp length for this rate, and setCurrentAndTargetValue drops any ramp, so
    // playback starts exactly at the current settings.
    const auto settle = [fs] (Smoother& s, double rampSeconds, float value)
    {
        s.reset (fs, rampSeconds);
        s.setCurrentAndTargetValue (value);
    };
    settle (hpfSmoother, filterRampSeconds, p.hpfHz);
    settle (lpfSmoother, filterRampSeconds, p.lpfHz);
    settle (placementSmoother, filterRampSeconds, placementValue (p.placementIndex));
    limiterGain.fill (1.0f);
    settle (pedalOutputSmoother, gainRampSeconds, dbToGain (p.pedalOutputDb));
    settle (snapSmoother, gainRampSeconds, p.snap);
    settle (inputGainSmoother, gainRampSeconds, dbToGain (p.inputGainDb));
    settle (outputGainSmoother, gainRampSeconds, dbToGain (p.outputGainDb));
    limiterMode = p.limiterIndex;
    limiterReleaseCoef = SnapPedal::limiterReleaseCoefficient (limiterMode, fsF);
    // Mix is stored as a 0..1 fraction of 100 percent.
    settle (mixSmoother, gainRampSeconds, p.mixPercent / mixMax);
    settle (activeSmoother, gainRampSeconds, activeValue (p.bypass));
    settle (polaritySmoother, polarityRampSeconds, polarityValue (p.invertPolarity));

    // At 44.1 kHz, ceil(264.6) gives 265 samples, and the delay line gets room for 273.
    maxDelaySamples = (int) std::clamp (std::ceil (fsF * maxDelaySeconds), 0.0f, (float) delaySamplesCap);
    phaseDelayLine.setMaximumDelayInSamples (maxDelaySamples + delayLineHeadroom);
    phaseDelayLine.prepare (spec);
    phaseDelayLine.reset();
    settle (delaySmoother, delayRampSeconds, delayTargetSamples (p.delayMs, fsF, maxDelaySamples));
}

//==============================================================================
void QuarvelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    // Channels beyond the first two are left untouched.
    const auto numChannels = juce::jmin (2, buffer.getNumChannels());
    auto* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // Over-long blocks run as pieces the prepared storage was sized for; each piece is a full block.
    const auto chunk = juce::jmax (1, preparedBlockSize);
    if (numSamples <= chunk)
    {
        processPiece (left, right, numSamples);
        return;
    }

    for (int start = 0; start < numSamples; start += chunk)
        processPiece (left != nullptr ? left + start : nullptr, right != nullptr ? right + start : nullptr,
                      juce::jmin (chunk, numSamples - start));
}

void QuarvelAudioProcessor::processPiece (float* left, float* right, int numSamples) noexcept
{
    const auto fs = validSampleRate (getSampleRate());
    const auto fsF = (float) fs;

    // A piece that is empty or has no left channel only refreshes the activity timestamp, so it
    // still counts as audio running.
    if (numSamples <= 0 || left == nullptr)
    {
        lastProcessTime.store (nowSeconds(), std::memory_order_relaxed);
        return;
    }

    updateHostActivity();

    if (applyingState.load (std::memory_order_relaxed) || ! chainPrepared)
    {
        passThroughUnprocessed (left, right, numSamples);
        return;
    }

    const auto p = readParameters (rawParameterValues, fsF);
    const auto stereo = right != nullptr;

    setTarget (activeSmoother, activeValue (p.bypass));
    setTarget (inputGainSmoother, dbToGain (p.inputGainDb));
    setTarget (outputGainSmoother, dbToGain (p.outputGainDb));
    setTarget (mixSmoother, p.mixPercent / mixMax);

    if (p.limiterIndex != limiterMode)
    {
        limiterReleaseCoef = SnapPedal::limiterReleaseCoefficient (p.limiterIndex, fsF);
        limiterMode = p.limiterIndex;
    }

    const auto wantPerChannel = p.channelModeIndex == (int) ChannelMode::DualMono ? 1 : 0;
    // Linking changes only when a right channel exists; mono pieces keep the recorded mode.
    if (stereo && wantPerChannel != dualMonoActive)
    {
        SnapPedal::changeLinking (compressorGain, limiterGain, wantPerChannel == 1);
        dualMonoActive = wantPerChannel;
    }

    setTarget (snapSmoother, p.snap);
    setTarget (pedalOutputSmoother, dbToGain (p.pedalOutputDb));
    setTarget (placementSmoother, placementValue (p.placementIndex));
    setTarget (polaritySmoother, polarityValue (p.invertPolarity));
    setTarget (hpfSmoother, p.hpfHz);
    setTarget (lpfSmoother, p.lpfHz);
    setTarget (delaySmoother, delayTargetSamples (p.delayMs, fsF, maxDelaySamples));

    BlockSettings block;
    // The Snap value of the block start: while Snap ramps, the pedal follows once per block.
    block.pedal = SnapPedal::computeCoefficients (p.sensitivity, snapSmoother.getCurrentValue(), fsF);
    block.limiter = SnapPedal::limiterValues (limiterMode, limiterReleaseCoef);

    // Linked processing applies only in Stereo mode with a right channel; DualMono and other modes
    // run unlinked.
    const auto linked = stereo && p.channelModeIndex == (int) ChannelMode::Stereo;
    // While any smoother is still moving, the chain runs the ramping instantiation; otherwise it
    // runs the non-ramping one.
    const auto ramping = inputGainSmoother.isSmoothing() || outputGainSmoother.isSmoothing()
                         || mixSmoother.isSmoothing() || activeSmoother.isSmoothing()
                         || placementSmoother.isSmoothing() || polaritySmoother.isSmoothing()
                         || delaySmoother.isSmoothing() || pedalOutputSmoother.isSmoothing()
                         || snapSmoother.isSmoothing() || hpfSmoother.isSmoothing() || lpfSmoother.isSmoothing();

    const auto wide = SnapPedal::detail::hasWideChain();
    if (ramping)
    {
        if (! stereo)
            runChainOn<true, false, false> (wide, left, right, numSamples, block);
        else if (linked)
            runChainOn<true, true, true> (wide, left, right, numSamples, block);
        else
            runChainOn<true, true, false> (wide, left, right, numSamples, block);
    }
    else
    {
        if (! stereo)
            runChainOn<false, false, false> (wide, left, right, numSamples, block);
        else if (linked)
            runChainOn<false, true, true> (wide, left, right, numSamples, block);
        else
            runChainOn<false, true, false> (wide, left, right, numSamples, block);
    }

    // The output meter takes the louder of the two channels.
    finishBlock (block.inputPeak, stereo ? std::max (block.outputPeak[0], block.outputPeak[1]) : block.outputPeak[0],
                 fs, numSamples);
}

void QuarvelAudioProcessor::resetChainStates() noexcept
{
    for (auto* stage : { &preCompressorHighPass, &postCompressorHighPass, &pedalLowPass })
        stage->reset();
    for (auto* f : { &preHpf, &postHpf, &preLpf, &postLpf })
        f->reset();
    phaseDelayLine.reset();
    compressorGain.fill (1.0f);
    limiterGain.fill (1.0f);
}

void QuarvelAudioProcessor::passThroughUnprocessed (float* left, float* right, int numSamples) noexcept
{
    const auto* rawInput = rawParameterValues[rawInputGain];
    // The gain comes from the raw parameter value without range clamping and is used only for the
    // input meter.
    const auto g = dbToGain (rawInput != nullptr ? rawInput->load (std::memory_order_relaxed) : 0.0f);

    float inputPeak = 0.0f;
    float outputPeak[2] {};
    float* const data[2] = { left, right };
    // Processing stops at the first null channel, so a missing left channel means nothing is
    // processed.
    for (int ch = 0; ch < 2 && data[ch] != nullptr; ++ch)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            auto& x = data[ch][i];
            // Non-finite samples are replaced with silence in place.
            if (! std::isfinite (x))
                x = 0.0f;
            const auto gained = std::abs (x * g);
            // A product that overflows to infinity is left out of the input peak.
            if (std::isfinite (gained))
                inputPeak = std::max (inputPeak, gained);
            // The output meter shows the sanitised sample without gain, because the audio passes
            // unchanged.
            outputPeak[ch] = std::max (outputPeak[ch], std::abs (x));
        }
    }

    finishBlock (inputPeak, std::max (outputPeak[0], outputPeak[1]), validSampleRate (getSampleRate()), numSamples);
}

void QuarvelAudioProcessor::updateHostActivity() noexcept
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
    {
        hostActive.store (true, std::memory_order_relaxed);
        return;
    }
    const auto position = playHead->getPosition();
    // Counts as active when there is no playhead, no position, or the transport is playing or
    // recording.
    hostActive.store (! position.hasValue() || position->getIsPlaying() || position->getIsRecording(),
                      std::memory_order_relaxed);
}

void QuarvelAudioProcessor::finishBlock (float inputPeak, float outputPeak, double sampleRate, int numSamples) noexcept
{
    updateMeter (inputPeakState, inputMeterValue, inputPeak, sampleRate, numSamples);
    updateMeter (outputPeakState, outputMeterValue, outputPeak, sampleRate, numSamples);
    // stepMeters compares this timestamp with the current time to decide whether audio is still
    // running.
    lastProcessTime.store (nowSeconds(), std::memory_order_relaxed);
}
