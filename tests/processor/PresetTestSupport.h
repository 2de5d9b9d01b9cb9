#pragma once

#include <gtest/gtest.h>

#include "ParameterIDs.h"
#include "PresetStore.h"
#include "QuarvelAudioProcessor.h"

/** Where a processor of this test process keeps its presets (HOME is fresh per test process). */
inline juce::File expectedPresetsRoot()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".config/Havrel-QUARVEL/QUARVEL/Presets");
}

inline juce::String readBytes (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block.toString();
}

/** Writes a file directly, without the store's own writer. */
inline void writeRaw (const juce::File& f, const juce::String& text)
{
    f.getParentDirectory().createDirectory();
    f.deleteFile();
    juce::FileOutputStream out (f);
    ASSERT_TRUE (out.openedOk()) << f.getFullPathName();
    out.writeText (text, false, false, nullptr);
}

/** One PARAM line per pair, in a hand-written preset file. */
inline juce::String presetXml (std::initializer_list<std::pair<const char*, const char*>> params,
                               const juce::String& rootTag = "QUARVELParamsV1")
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag + ">\n");
    for (const auto& [id, value] : params)
        text << "  <PARAM id=\"" << id << "\" value=\"" << value << "\"/>\n";
    return text + "</" + rootTag + ">\n";
}

struct PresetProcessorFixture : ::testing::Test
{
    QuarvelAudioProcessor processor;
    PresetStore& store = *processor.presetStore;

    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.parameterState.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float get (const char* id) { return processor.parameterState.getRawParameterValue (id)->load(); }

    void set (const char* id, float realValue)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (realValue));
    }

    std::map<juce::String, float> allValues()
    {
        std::map<juce::String, float> values;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                values[ranged->getParameterID()] = get (ranged->getParameterID().toRawUTF8());
        return values;
    }
};
