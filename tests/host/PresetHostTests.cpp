#include <gtest/gtest.h>

#include "HostTestSupport.h"

TEST (HostedPresets, FirstInstanceWritesFactoryPresetsAndStartsAtDefault)
{
    // HOME is fresh for this process, so nothing exists before the plug-in runs.
    const auto presets = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                             .getChildFile (".config/Havrel-QUARVEL/QUARVEL/Presets");
    ASSERT_FALSE (presets.exists());

    auto instance = HostTest::load();
    ASSERT_NE (instance, nullptr);

    EXPECT_TRUE (presets.getChildFile ("User").isDirectory());
    for (const auto* name : { "Default", "Punchy Pancakes", "Glue Factory", "Drumzilla Hug", "Whisper Smasher" })
    {
        SCOPED_TRACE (name);
        const auto file = presets.getChildFile ("Factory").getChildFile (juce::String (name) + ".havrel");
        ASSERT_TRUE (file.existsAsFile());
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("QUARVELParamsV1"));
        EXPECT_EQ (xml->getNumChildElements(), 14);
    }

    // "Default" equals the parameter defaults; 14 plug-in parameters, then the host's bypass.
    const auto& params = instance->getParameters();
    ASSERT_EQ (params.size(), 15);
    for (int i = 0; i < 14; ++i)
        EXPECT_NEAR (params[i]->getValue(), params[i]->getDefaultValue(), 1e-4f) << params[i]->getName (64);
}

TEST (HostedPresets, DefaultFileValuesAreWhatANewInstanceStartsWith)
{
    auto first = HostTest::load();
    ASSERT_NE (first, nullptr);

    // Later instances of this process keep the file as it is and load it.
    const auto defaultFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                 .getChildFile (".config/Havrel-QUARVEL/QUARVEL/Presets/Factory/Default.havrel");
    ASSERT_TRUE (defaultFile.replaceWithText ("<QUARVELParamsV1><PARAM id=\"globalMix\" value=\"25.0\"/></QUARVELParamsV1>"));

    auto second = HostTest::load();
    ASSERT_NE (second, nullptr);
    auto* mix = HostTest::findParameter (*second, "Global Mix");
    ASSERT_NE (mix, nullptr);
    EXPECT_NEAR (mix->getValue(), 0.25f, 1e-4f);
}
