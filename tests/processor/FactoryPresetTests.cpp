/*
 * Checks the factory presets against fixed expectations: the Presets, Factory and User folders,
 * the exact bytes of the five factory files, a by-name text lookup that matches only exact file
 * names, and the real parameter values each preset loads. The table gives the expected value of
 * each parameter in each preset, and its first column must also equal each parameter's default.
 * The remaining tests edit or delete factory files and build further processors: an existing
 * edited Default is loaded at construction, a missing Default is rewritten from the live
 * parameters, and edited factory files are only replaced by the first processor built in a
 * process.
 */
#include "FactoryPresets.h"
#include "PresetTestSupport.h"

namespace
{
// Expected byte for byte: LF line endings, a blank line after the declaration, and values written
// with the decimals shown.
const char* const glueFactoryText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "\n"
    "<QUARVELParamsV1>\n"
    "  <PARAM id=\"bypassOn\" value=\"0.0\"/>\n"
    "  <PARAM id=\"channelMode\" value=\"0.0\"/>\n"
    "  <PARAM id=\"filterButton\" value=\"1.0\"/>\n"
    "  <PARAM id=\"globalMix\" value=\"92.0\"/>\n"
    "  <PARAM id=\"hpfHz\" value=\"20.0\"/>\n"
    "  <PARAM id=\"inputGain\" value=\"0.0\"/>\n"
    "  <PARAM id=\"limiterButton\" value=\"0.0\"/>\n"
    "  <PARAM id=\"lpfHz\" value=\"16000.0\"/>\n"
    "  <PARAM id=\"msDelayForPhase\" value=\"0.00\"/>\n"
    "  <PARAM id=\"outputGain\" value=\"-0.5\"/>\n"
    "  <PARAM id=\"snapPedalSensitivity\" value=\"6.2\"/>\n"
    "  <PARAM id=\"snapPedalSnap\" value=\"64.0\"/>\n"
    "  <PARAM id=\"snapPedalOutput\" value=\"-1.5\"/>\n"
    "  <PARAM id=\"wetPolarity\" value=\"0.0\"/>\n"
    "</QUARVELParamsV1>\n";

const char* const whisperSmasherText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "\n"
    "<QUARVELParamsV1>\n"
    "  <PARAM id=\"bypassOn\" value=\"0.0\"/>\n"
    "  <PARAM id=\"channelMode\" value=\"0.0\"/>\n"
    "  <PARAM id=\"filterButton\" value=\"1.0\"/>\n"
    "  <PARAM id=\"globalMix\" value=\"85.0\"/>\n"
    "  <PARAM id=\"hpfHz\" value=\"60.0\"/>\n"
    "  <PARAM id=\"inputGain\" value=\"6.0\"/>\n"
    "  <PARAM id=\"limiterButton\" value=\"1.0\"/>\n"
    "  <PARAM id=\"lpfHz\" value=\"15000.0\"/>\n"
    "  <PARAM id=\"msDelayForPhase\" value=\"0.25\"/>\n"
    "  <PARAM id=\"outputGain\" value=\"-2.0\"/>\n"
    "  <PARAM id=\"snapPedalSensitivity\" value=\"9.2\"/>\n"
    "  <PARAM id=\"snapPedalSnap\" value=\"82.0\"/>\n"
    "  <PARAM id=\"snapPedalOutput\" value=\"0.5\"/>\n"
    "  <PARAM id=\"wetPolarity\" value=\"0.0\"/>\n"
    "</QUARVELParamsV1>\n";

// The order here is the column order of factoryTable; index 0, Default, is also checked against
// parameter defaults.
const char* const presetNames[] = { "Default", "Punchy Pancakes", "Glue Factory", "Drumzilla Hug", "Whisper Smasher" };

// Per preset, in the order of presetNames.
struct Row { const char* id; float values[5]; };
// Real parameter values, not normalised ones, one row per parameter id.
const Row factoryTable[] = {
    { "bypassOn", { 0, 0, 0, 0, 0 } },
    { "channelMode", { 0, 0, 0, 0, 0 } },
    { "filterButton", { 0, 0, 1, 0, 1 } },
    { "globalMix", { 100, 100, 92, 100, 85 } },
    { "hpfHz", { 10, 35, 20, 45, 60 } },
    { "inputGain", { 0, 0, 0, 0, 6 } },
    { "limiterButton", { 0, 0, 0, 1, 1 } },
    { "lpfHz", { 20000, 18000, 16000, 19000, 15000 } },
    { "msDelayForPhase", { 0, 0, 0, 0, 0.25f } },
    { "outputGain", { 0, 0, -0.5f, 0, -2 } },
    { "snapPedalSensitivity", { 5, 7.5f, 6.2f, 8.8f, 9.2f } },
    { "snapPedalSnap", { 50, 38, 64, 28, 82 } },
    { "snapPedalOutput", { 0, 1.5f, -1.5f, 2, 0.5f } },
    { "wetPolarity", { 0, 0, 0, 0, 0 } },
};
} // namespace

TEST_F (PresetProcessorFixture, FirstStoreWritesFoldersAndTheFiveFactoryFilesWithExactBytes)
{
    EXPECT_EQ (store.presetsRoot, expectedPresetsRoot());
    EXPECT_EQ (store.factoryFolder, expectedPresetsRoot().getChildFile ("Factory"));
    EXPECT_EQ (store.userFolder, expectedPresetsRoot().getChildFile ("User"));
    EXPECT_TRUE (store.userFolder.isDirectory());

    juce::StringArray onDisk;
    for (const auto& f : store.factoryFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        onDisk.add (f.getFileName());
    // Sorting makes the directory listing order irrelevant, and the exact joined string fails on
    // any missing file or extra entry, folders included.
    onDisk.sort (false);
    EXPECT_EQ (onDisk.joinIntoString ("|"), "Default.havrel|Drumzilla Hug.havrel|Glue Factory.havrel|"
                                            "Punchy Pancakes.havrel|Whisper Smasher.havrel");

    EXPECT_EQ (readBytes (store.factoryFolder.getChildFile ("Glue Factory.havrel")), glueFactoryText);
    EXPECT_EQ (readBytes (store.factoryFolder.getChildFile ("Whisper Smasher.havrel")), whisperSmasherText);

    for (const auto* name : presetNames)
    {
        SCOPED_TRACE (name);
        const auto text = readBytes (store.factoryFolder.getChildFile (juce::String (name) + ".havrel"));
        EXPECT_FALSE (text.containsChar ('\r'));
        EXPECT_EQ (text, FactoryPresets::factoryPresetText (juce::String (name) + ".havrel"));
        // Of the five presets, only the last one stores a phase delay of 0.25 ms.
        EXPECT_EQ (text.contains ("\"msDelayForPhase\" value=\"0.25\""), juce::String (name) == "Whisper Smasher");
    }
}

TEST (FactoryPresetText, OnlyTheFiveExactFileNamesHaveText)
{
    // A missing extension, a change of case, a leading space and an empty name all find no text.
    for (const auto* name : { "Glue Factory", "glue factory.havrel", "Glue Factory.HAVREL", " Default.havrel", "" })
        EXPECT_TRUE (FactoryPresets::factoryPresetText (name).isEmpty()) << name;
    EXPECT_EQ (FactoryPresets::factoryPresetText ("Glue Factory.havrel"), glueFactoryText);
}

TEST_F (PresetProcessorFixture, FactoryPresetsLoadTheirTableValuesAndDefaultMatchesParameterDefaults)
{
    for (int preset = 0; preset < 5; ++preset)
    {
        SCOPED_TRACE (presetNames[preset]);
        // Set to a value no preset uses before each load, so a load that failed to set hpfHz would
        // leave 777 and fail the check.
        set (ParamIDs::hpfHz, 777.0f); // something every preset overrides
        ASSERT_TRUE (store.loadPresetFile (store.resolvePresetFile (presetNames[preset])));
        // The tolerance grows with the value: for lpfHz 20000 it is 1e-4 + 0.02 = 0.0201, while
        // for 0 it stays 1e-4.
        for (const auto& row : factoryTable) // the skewed cutoff ranges round in the last float digit
            EXPECT_NEAR (get (row.id), row.values[preset], 1e-4f + 1e-6f * std::abs (row.values[preset])) << row.id;
    }

    for (const auto& row : factoryTable)
    {
        auto& p = param (row.id);
        // The stored default is normalised, so it is converted to a real value before being
        // compared with the Default column.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), row.values[0], 1e-4f) << row.id;
    }
}

TEST_F (PresetProcessorFixture, ConstructionLoadsTheDefaultFile)
{
    // The first processor of the process installed the files; edit Default and build a second one.
    const auto defaultFile = store.factoryFolder.getChildFile ("Default.havrel");
    const auto edited = presetXml ({ { "hpfHz", "123.0" }, { "globalMix", "40.0" } });
    writeRaw (defaultFile, edited);

    QuarvelAudioProcessor second;
    EXPECT_NEAR (second.parameterState.getRawParameterValue (ParamIDs::hpfHz)->load(), 123.0f, 1e-3f);
    EXPECT_NEAR (second.parameterState.getRawParameterValue (ParamIDs::globalMix)->load(), 40.0f, 1e-3f);
    // The file is read, not rewritten, by the second processor.
    EXPECT_EQ (readBytes (defaultFile), edited);
}

TEST_F (PresetProcessorFixture, SecondProcessorInTheProcessLeavesEditedFactoryFilesAlone)
{
    const auto punchy = store.factoryFolder.getChildFile ("Punchy Pancakes.havrel");
    const auto edited = presetXml ({ { "snapPedalSnap", "1.0" } });
    writeRaw (punchy, edited);

    // With Default gone, the next store writes it from the live parameters in its own format.
    ASSERT_TRUE (store.factoryFolder.getChildFile ("Default.havrel").deleteFile());

    QuarvelAudioProcessor second;
    EXPECT_EQ (readBytes (punchy), edited);

    // hpfHz 10.0 is the Default column's value, which the live parameters hold at construction.
    const auto rewritten = readBytes (store.factoryFolder.getChildFile ("Default.havrel"));
    EXPECT_TRUE (rewritten.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUARVELParamsV1>"));
    EXPECT_TRUE (rewritten.contains ("<PARAM id=\"hpfHz\" value=\"10.0\"/>\r\n"));
    EXPECT_TRUE (rewritten.contains ("<PARAM id=\"bypassOn\" value=\"0.0\"/>"));
}

TEST (FactoryPresetInstall, FirstProcessorOfAProcessRestoresHandEditedFactoryFiles)
{
    // A fresh test process stands for a restarted host.
    const auto factory = expectedPresetsRoot().getChildFile ("Factory");
    const auto punchy = factory.getChildFile ("Punchy Pancakes.havrel");
    writeRaw (punchy, presetXml ({ { "snapPedalSnap", "1.0" } }));

    QuarvelAudioProcessor processor;
    // Both the edited file and the Default file hold the built-in text again after the processor
    // is built.
    EXPECT_EQ (readBytes (punchy), FactoryPresets::factoryPresetText ("Punchy Pancakes.havrel"));
    EXPECT_EQ (readBytes (factory.getChildFile ("Default.havrel")), FactoryPresets::factoryPresetText ("Default.havrel"));
}
