/*
 * Builds the text of the five factory preset files from a compiled-in table of values.
 * factoryPresetText looks up the row whose file name matches and passes its fields to
 * makePresetXml. makePresetXml writes one PARAM line per parameter inside a fixed root element.
 * Bypass, channel mode and wet polarity are written as zero for every preset, since the table has
 * no columns for them.
 */
#include "FactoryPresets.h"
#include "ParameterIDs.h"

namespace FactoryPresets
{
namespace
{
// One table row per preset. The fields are in the same order as makePresetXml's arguments, and the
// two ints are choice indices.
struct FactoryValues
{
    const char* fileName;
    float inputGainDb, outputGainDb, sensitivity, snap, pedalOutputDb, mixPercent, hpfHz, lpfHz;
    int limiterIndex, filterPlacementIndex;
    float delayMs;
};

// "Default" equals the parameter defaults.
constexpr FactoryValues factoryTable[numPresets] = {
    { fileNames[0], 0.0f, 0.0f, 5.0f, 50.0f, 0.0f, 100.0f, 10.0f, 20000.0f, 0, 0, 0.0f },
    { fileNames[1], 0.0f, 0.0f, 7.5f, 38.0f, 1.5f, 100.0f, 35.0f, 18000.0f, 0, 0, 0.0f },
    { fileNames[2], 0.0f, -0.5f, 6.2f, 64.0f, -1.5f, 92.0f, 20.0f, 16000.0f, 0, 1, 0.0f },
    { fileNames[3], 0.0f, 0.0f, 8.8f, 28.0f, 2.0f, 100.0f, 45.0f, 19000.0f, 1, 0, 0.0f },
    { fileNames[4], 6.0f, -2.0f, 9.2f, 82.0f, 0.5f, 85.0f, 60.0f, 15000.0f, 1, 1, 0.25f },
};

// With one decimal, 7.5 is written "7.5" and 20000 is written "20000.0".
constexpr int valueDecimals = 1;
// The delay keeps two decimals so that the 0.25 ms of the last row is written exactly rather than
// rounded to one place.
constexpr int delayDecimals = 2;

juce::String paramLine (const char* id, const juce::String& valueText)
{
    // The id is inserted as given, and each line is indented two spaces and ends with a line feed
    // only.
    return "  <PARAM id=\"" + juce::String (id) + "\" value=\"" + valueText + "\"/>\n";
}

// Choice indices also pass through here as floats, so limiter index 1 is written as "1.0".
juce::String valueText (float v) { return juce::String (v, valueDecimals); }
} // namespace

juce::String makePresetXml (float inputGainDb, float outputGainDb, float sensitivity, float snap, float pedalOutputDb,
                            float mixPercent, float hpfCutoffHz, float lpfCutoffHz, int limiterIndex, int filterPlacementIndex,
                            float delayMs)
{
    // Shared "0.0" text for the three parameters that no preset sets.
    const auto off = valueText (0.0f);

    juce::String text;
    // The text is fixed character for character, so any change to the order, spacing or root name
    // changes every factory file written.
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "\n"
         << "<QUARVELParamsV1>\n"
         << paramLine (ParamIDs::bypassOn, off)
         << paramLine (ParamIDs::channelMode, off)
         << paramLine (ParamIDs::filterButton, valueText ((float) filterPlacementIndex))
         << paramLine (ParamIDs::globalMix, valueText (mixPercent))
         << paramLine (ParamIDs::hpfHz, valueText (hpfCutoffHz))
         << paramLine (ParamIDs::inputGain, valueText (inputGainDb))
         << paramLine (ParamIDs::limiterButton, valueText ((float) limiterIndex))
         << paramLine (ParamIDs::lpfHz, valueText (lpfCutoffHz))
         << paramLine (ParamIDs::msDelayForPhase, juce::String (delayMs, delayDecimals))
         << paramLine (ParamIDs::outputGain, valueText (outputGainDb))
         << paramLine (ParamIDs::snapPedalSensitivity, valueText (sensitivity))
         << paramLine (ParamIDs::snapPedalSnap, valueText (snap))
         << paramLine (ParamIDs::snapPedalOutput, valueText (pedalOutputDb))
         << paramLine (ParamIDs::wetPolarity, off)
         << "</QUARVELParamsV1>\n";
    return text;
}

juce::String factoryPresetText (const juce::String& fileName)
{
    // Linear scan over the table. The == test is case-sensitive, as the header states.
    for (const auto& p : factoryTable)
        if (fileName == p.fileName)
            return makePresetXml (p.inputGainDb, p.outputGainDb, p.sensitivity, p.snap, p.pedalOutputDb, p.mixPercent,
                                  p.hpfHz, p.lpfHz, p.limiterIndex, p.filterPlacementIndex, p.delayMs);
    // Any name not in the table, including an empty one, gets an empty string.
    return {};
}
} // namespace FactoryPresets
