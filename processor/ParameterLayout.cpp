/*
 * Declares every parameter the processor exposes and gathers them into three groups: general,
 * pedal and advanced. Every ID gets version hint 0 through pid. Plain ranges go through stepped.
 * The two filter cutoffs share one skewed 10 Hz to 20 kHz range built by cutoff. The defaults
 * given here are repeated by the first row of the factory preset table, so a change to a default
 * must be made there as well.
 */
#include "QuarvelAudioProcessor.h"

namespace
{
// Every parameter uses version hint 0.
juce::ParameterID pid (const char* id) { return { id, 0 }; }

std::unique_ptr<juce::AudioParameterFloat> stepped (const char* id, const char* name, float lo, float hi, float def)
{
    // This constructor builds the range with a 0.01 step and a linear skew.
    return std::make_unique<juce::AudioParameterFloat> (pid (id), name, lo, hi, def);
}

std::unique_ptr<juce::AudioParameterFloat> cutoff (const char* id, const char* name, float def)
{
    // The range has no step size, so any frequency inside it can be set.
    juce::NormalisableRange<float> range (10.0f, 20000.0f);
    // Without the skew, 1 kHz would sit at about 5% of the travel: (1000 − 10) / 19990 ≈ 0.05.
    range.setSkewForCentre (1000.0f); // 1 kHz at mid travel
    return std::make_unique<juce::AudioParameterFloat> (pid (id), name, range, def);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout QuarvelAudioProcessor::createParameterLayout()
{
    using namespace ParamIDs;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Each group uses "/" as its separator, and its parameters appear in the order they are
    // passed.
    layout.add (std::make_unique<juce::AudioProcessorParameterGroup> (
        "general", "General", "/",
        std::make_unique<juce::AudioParameterBool> (pid (bypassOn), "Bypass", false),
        stepped (inputGain, "Input", -30.0f, 30.0f, 0.0f),
        stepped (outputGain, "Output", -30.0f, 30.0f, 0.0f)));

    layout.add (std::make_unique<juce::AudioProcessorParameterGroup> (
        "pedal", "Pedal", "/",
        stepped (snapPedalSensitivity, "Sensitivity", 0.0f, 10.0f, 5.0f),
        stepped (snapPedalSnap, "Snap", 0.0f, 100.0f, 50.0f),
        stepped (snapPedalOutput, "Output", -16.0f, 16.0f, 0.0f)));

    // Every choice defaults to index 0. The delay's range has its own 0.01 step on 0 to 6 ms with
    // no skew.
    layout.add (std::make_unique<juce::AudioProcessorParameterGroup> (
        "advanced", "Advanced", "/",
        std::make_unique<juce::AudioParameterChoice> (pid (limiterButton), "Limiter Mode",
                                                      juce::StringArray { "Off", "Safe", "Aggro" }, 0),
        std::make_unique<juce::AudioParameterChoice> (pid (channelMode), "Channel Mode (ignored in mono)",
                                                      juce::StringArray { "Stereo", "Dual Mono" }, 0),
        cutoff (hpfHz, "HPF", 10.0f),
        cutoff (lpfHz, "LPF", 20000.0f),
        std::make_unique<juce::AudioParameterChoice> (pid (filterButton), "Filters Placement",
                                                      juce::StringArray { "Pre Pedal", "Post Pedal" }, 0),
        std::make_unique<juce::AudioParameterBool> (pid (wetPolarity), "Phase Flip", false),
        std::make_unique<juce::AudioParameterFloat> (pid (msDelayForPhase), "Delay (ms)",
                                                     juce::NormalisableRange<float> (0.0f, 6.0f, 0.01f), 0.0f),
        stepped (globalMix, "Global Mix", 0.0f, 100.0f, 100.0f)));

    // The caller takes ownership of all the groups through the returned layout.
    return layout;
}
