/*
 * Tests the preset store's file handling. This covers saving the live parameters as CR LF XML,
 * resolving typed or listed keys to files inside the presets folder, and listing presets. It also
 * covers loading files that may be hand-written, corrupt, oversized, foreign or not regular files
 * at all. ProbeStore builds a second store over the processor's parameter state, with its own
 * flags and a callback that records each key and file a load reports, so a test can see whether a
 * load went through without using the processor's slot bookkeeping. The XML guard, the strict
 * UTF-8 check, the name sanitiser and the reserved-name check are tested directly. Linux helpers
 * near the end watch folder entries with inotify and cap file size with setrlimit so that writes
 * fail part-way.
 */
#include "PresetFileReading.h"
#include "PresetFileSystem.h"
#include "StateSerialisation.h"
#include "MessageLoopWaits.h"
#include "PresetTestSupport.h"

#include <csignal>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
/** A store of its own on the processor's parameters, with its own flags and a record of what it loaded. */
struct ProbeStore
{
    // The store receives the addresses of applying and suspend and a lambda that writes the two
    // arrays. All four members are declared before store, so they are built before the store can
    // use them.
    explicit ProbeStore (juce::AudioProcessorValueTreeState& state)
        : store (state, "Havrel-QUARVEL", "QUARVEL", &applying, &suspend,
                 [this] (const juce::String& key, const juce::File& file)
                 {
                     // The store calls this after a load it accepted. Tests expect the arrays to
                     // stay empty after every refused file, so each entry marks one applied
                     // preset.
                     loadedKeys.add (key);
                     loadedFiles.add (file);
                 })
    {
    }

    // These flags belong to this probe instead of the processor, so loads through it leave the
    // processor's own flags alone. Tests expect both to be false again once a load returns.
    std::atomic<bool> applying { false }, suspend { false };
    juce::StringArray loadedKeys;
    juce::Array<juce::File> loadedFiles;
    PresetStore store;
};

/** Records the loading flags whenever a parameter changes. */
struct FlagSpy : juce::AudioProcessorValueTreeState::Listener
{
    FlagSpy (ProbeStore& p) : probe (p) {}
    // Runs on each change of a parameter it listens to and ANDs in both flags. allSet therefore
    // stays true only if every change happened while the store held both flags set.
    void parameterChanged (const juce::String&, float) override
    {
        ++calls;
        allSet = allSet && probe.applying.load() && probe.suspend.load();
    }
    ProbeStore& probe;
    int calls = 0;
    bool allSet = true;
};

} // namespace

//==============================================================================
TEST_F (PresetProcessorFixture, UserPresetRoundTripsEveryValueAndIsWrittenWithCrLf)
{
    // The values span toggles, choices and fractional floats such as 7.3 and 1.75. The reload is
    // compared with ==, so every one of them must survive the text round trip exactly.
    const std::pair<const char*, float> values[] = {
        { ParamIDs::bypassOn, 1 }, { ParamIDs::inputGain, -12.5f }, { ParamIDs::outputGain, 3.25f },
        { ParamIDs::snapPedalSensitivity, 7.3f }, { ParamIDs::snapPedalSnap, 12 }, { ParamIDs::snapPedalOutput, -4 },
        { ParamIDs::limiterButton, 2 }, { ParamIDs::channelMode, 1 }, { ParamIDs::hpfHz, 250 },
        { ParamIDs::lpfHz, 6000 }, { ParamIDs::filterButton, 1 }, { ParamIDs::wetPolarity, 1 },
        { ParamIDs::msDelayForPhase, 1.75f }, { ParamIDs::globalMix, 33 },
    };
    for (const auto& [id, v] : values)
        set (id, v);
    const auto saved = allValues();

    // The surrounding spaces are trimmed, giving My Preset.havrel in the user folder.
    const auto file = store.userPresetFile ("  My Preset ");
    EXPECT_EQ (file, store.userFolder.getChildFile ("My Preset.havrel"));
    // The error starts out non-empty, so the check below proves that a successful save clears it.
    juce::String error ("stale");
    ASSERT_TRUE (store.savePresetFile (file, error));
    EXPECT_TRUE (error.isEmpty());

    const auto text = readBytes (file);
    // Checks the exact leading bytes: the declaration, a blank line and the root, each ended by CR
    // LF. The replace-then-search below proves that no bare LF remains anywhere in the file.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUARVELParamsV1>\r\n"));
    EXPECT_EQ (text.replace ("\r\n", "").containsChar ('\n'), false) << "every line ends with CR LF";
    EXPECT_TRUE (text.contains ("<PARAM id=\"bypassOn\" value=\"1.0\"/>"));
    // Slot and name data stay out of preset files; only parameters are written.
    EXPECT_FALSE (text.contains ("isStateA") || text.contains ("presetName"));

    // Resets each saved parameter to its default through the parameter's own range, so the load
    // has to move every one of them back.
    for (const auto& [id, v] : values)
        set (id, param (id).convertFrom0to1 (param (id).getDefaultValue()));

    ProbeStore probe (processor.parameterState);
    ASSERT_TRUE (probe.store.loadPresetFile (file));
    EXPECT_EQ (allValues(), saved);
    // The reported key is the folder name plus the trimmed name without its extension, and the
    // reported file is the one just saved.
    EXPECT_EQ (probe.loadedKeys.joinIntoString ("|"), "User/My Preset");
    EXPECT_EQ (probe.loadedFiles, juce::Array<juce::File> { file });
    EXPECT_FALSE (probe.applying.load() || probe.suspend.load());
}

TEST_F (PresetProcessorFixture, LoadingSetsBothFlagsWhileParametersChange)
{
    ProbeStore probe (processor.parameterState);
    FlagSpy spy (probe);
    processor.parameterState.addParameterListener (ParamIDs::hpfHz, &spy);

    // Moving hpfHz away first means the load has to change it. The spy then expects exactly one
    // callback during that load, with both flags set.
    set (ParamIDs::hpfHz, 5000);
    spy.calls = 0;
    spy.allSet = true;
    ASSERT_TRUE (probe.store.loadPresetFile (probe.store.resolvePresetFile ("Factory/Glue Factory")));
    EXPECT_EQ (spy.calls, 1);
    EXPECT_TRUE (spy.allSet);
    // Both flags must be cleared again after the load, or later edits would still be treated as
    // part of loading.
    EXPECT_FALSE (probe.applying.load() || probe.suspend.load());
    EXPECT_EQ (probe.loadedKeys.joinIntoString ("|"), "Factory/Glue Factory");

    processor.parameterState.removeParameterListener (ParamIDs::hpfHz, &spy);
}

TEST_F (PresetProcessorFixture, PresetsCarryBypassBothWays)
{
    set (ParamIDs::bypassOn, 1);
    juce::String error;
    ASSERT_TRUE (store.savePresetFile (store.userPresetFile ("Bypassed"), error));

    // Bypass travels with presets: the factory preset turns it off and the saved user preset turns
    // it back on.
    ASSERT_TRUE (store.loadPresetFile (store.resolvePresetFile ("Punchy Pancakes")));
    EXPECT_EQ (get (ParamIDs::bypassOn), 0.0f);
    ASSERT_TRUE (store.loadPresetFile (store.resolvePresetFile ("User/Bypassed")));
    EXPECT_EQ (get (ParamIDs::bypassOn), 1.0f);
}

TEST_F (PresetProcessorFixture, HandWrittenFilesLoadWithDefaultsClampingAndUnknownElements)
{
    // hpfHz is missing, so it takes its default; the rest is in another order, with junk around it.
    const auto file = store.userFolder.getChildFile ("Hand.havrel");
    writeRaw (file, "<?xml version=\"1.0\"?>\n<QUARVELParamsV1 isStateA=\"0\" presetName=\"User/Other\" extra=\"1\">\n"
                    "  <PARAM value=\"-6.5\" id=\"inputGain\"/>\n"
                    "  <PARAM id=\"noSuchParameter\" value=\"3\"/>\n"
                    "  <PARAM id=\"lpfHz\" value=\"99999999\"/>\n"       // above range
                    "  <PARAM id=\"globalMix\" value=\"-40\"/>\n"        // below range
                    "  <PARAM id=\"snapPedalSnap\" value=\"lots\"/>\n"   // not a number
                    "  <PARAM id=\"outputGain\" value=\"nan\"/>\n"
                    "  <PARAM id=\"snapPedalOutput\" value=\"1e999\"/>\n"
                    "  <PARAM id=\"limiterButton\" value=\"7\"/>\n"
                    "  <PARAM id=\"channelMode\"/>\n"                    // no value
                    "  <Something else=\"x\"><PARAM id=\"globalMix\" value=\"50\"/></Something>\n"
                    "</QUARVELParamsV1>\n");
    // Each value set here differs from what the file should leave. A load that skipped a parameter
    // instead of applying its fallback would therefore show up below.
    set (ParamIDs::hpfHz, 500);
    set (ParamIDs::channelMode, 1);
    set (ParamIDs::outputGain, 5);
    set (ParamIDs::snapPedalOutput, 3);

    ProbeStore probe (processor.parameterState);
    ASSERT_TRUE (probe.store.loadPresetFile (file));
    EXPECT_EQ (probe.loadedKeys.joinIntoString ("|"), "User/Hand");

    // hpfHz is absent from the file, so it takes 10, the same value a fresh processor reads.
    // Out-of-range values clamp to the range ends: 20000, 0 and 2 for limiterButton's 7. The
    // globalMix nested inside Something is ignored.
    EXPECT_EQ (get (ParamIDs::hpfHz), 10.0f);
    EXPECT_EQ (get (ParamIDs::inputGain), -6.5f);
    EXPECT_EQ (get (ParamIDs::lpfHz), 20000.0f);
    EXPECT_EQ (get (ParamIDs::globalMix), 0.0f);
    EXPECT_EQ (get (ParamIDs::limiterButton), 2.0f);
    EXPECT_EQ (get (ParamIDs::channelMode), 0.0f);
    EXPECT_EQ (get (ParamIDs::outputGain), 0.0f);      // non-finite values fall back to the default
    EXPECT_EQ (get (ParamIDs::snapPedalOutput), 0.0f);
    for (const auto& [id, v] : allValues())
        EXPECT_TRUE (std::isfinite (v)) << id;
    // The presetName attribute on the root must not be copied into the parameter state.
    EXPECT_FALSE (processor.parameterState.copyState().hasProperty ("presetName"));
}

TEST_F (PresetProcessorFixture, RepeatedParametersApplyTheLastAndSaveWhatWasApplied)
{
    const auto file = store.userFolder.getChildFile ("Twice.havrel");
    // Duplicate PARAM entries apply in file order, so the second wins. globalMix, set to 50
    // beforehand, has no PARAM and returns to 100; the OTHER element does not set it.
    writeRaw (file, "<QUARVELParamsV1>\n"
                    "  <PARAM id=\"hpfHz\" value=\"250.0\"/>\n"
                    "  <PARAM id=\"hpfHz\" value=\"125.0\"/>\n"
                    "  <OTHER id=\"globalMix\" value=\"33.0\"/>\n"  // not a PARAM: sets nothing
                    "</QUARVELParamsV1>\n");
    set (ParamIDs::globalMix, 50);
    ASSERT_TRUE (store.loadPresetFile (file));
    EXPECT_NEAR (get (ParamIDs::hpfHz), 125.0f, 1e-3f);
    EXPECT_EQ (get (ParamIDs::globalMix), 100.0f);

    juce::String error;
    const auto resaved = store.userPresetFile ("Resaved");
    ASSERT_TRUE (store.savePresetFile (resaved, error));
    const auto text = readBytes (resaved);
    // indexOf equals lastIndexOf only when hpfHz appears once, so the resave writes a single entry
    // per parameter.
    EXPECT_EQ (text.indexOf ("\"hpfHz\""), text.lastIndexOf ("\"hpfHz\"")) << text;
    EXPECT_FALSE (text.contains ("OTHER"));

    // Reloading after moving hpfHz away proves that the resaved file holds 125, the value that was
    // applied.
    set (ParamIDs::hpfHz, 900);
    ASSERT_TRUE (store.loadPresetFile (resaved));
    EXPECT_NEAR (get (ParamIDs::hpfHz), 125.0f, 1e-3f);
}

TEST_F (PresetProcessorFixture, HandWrittenFilesWithCommentsAndLatin1BytesLoad)
{
    // People annotate presets: many comments, markup and ampersands inside them, text in Latin-1.
    juce::String notes;
    // Two hundred comments containing markup and ampersands, then CDATA, stray text and
    // single-quoted attributes with spaces around the equals sign. The loader must get past all of
    // this.
    for (int i = 0; i < 200; ++i)
        notes << "  <!-- note " << i << ": <b>loud</b> & proud -->\n";
    const auto withComments = "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<QUARVELParamsV1>\n" + notes
                              + "  <PARAM id=\"hpfHz\" value=\"80\"/>\n  <![CDATA[ raw <text> ]]> and words\n"
                              + "  <PARAM id='inputGain' value = '-3.5' />\n</QUARVELParamsV1>\n<!-- the end -->\n";

    const auto latin1 = store.userFolder.getChildFile ("Latin1.havrel");
    // The comment byte and the note bytes do not form strict UTF-8; the note bytes are the
    // sequence the strict UTF-8 test refuses as overlong. This file therefore loads only if such
    // text is read some other way.
    const char latin1Bytes[] = "<QUARVELParamsV1>\n  <!-- r\xe9glage doux -->\n  <PARAM id=\"hpfHz\" value=\"80\"/>\n"
                               "  <PARAM id=\"inputGain\" value=\"-3.5\" note=\"\xe0\x8e\xa2\"/>\n</QUARVELParamsV1>\n";
    // sizeof minus one drops the literal's terminating NUL, so the file ends at the last newline.
    ASSERT_TRUE (latin1.replaceWithData (latin1Bytes, sizeof (latin1Bytes) - 1));

    const auto commented = store.userFolder.getChildFile ("Commented.havrel");
    writeRaw (commented, withComments);

    for (const auto& file : { commented, latin1 })
    {
        SCOPED_TRACE (file.getFileName());
        set (ParamIDs::hpfHz, 500);
        set (ParamIDs::inputGain, 6);
        ASSERT_TRUE (store.loadPresetFile (file));
        EXPECT_NEAR (get (ParamIDs::hpfHz), 80.0f, 1e-3f);
        EXPECT_EQ (get (ParamIDs::inputGain), -3.5f);

        // What was loaded is live, so a slot or host state must carry it.
        juce::MemoryBlock captured;
        // A capture after each load proves that the accepted text is also something a slot or host
        // state can hold.
        processor.captureStateBlob (captured);
        EXPECT_TRUE (processor.isValidStateBlob (captured));
    }
}

TEST_F (PresetProcessorFixture, Utf16FilesWithAByteOrderMarkLoad)
{
    const auto file = store.userFolder.getChildFile ("Wide.havrel");
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // With both flags true, writeText writes UTF-16 with a byte order mark. The stream closes
        // at the end of the block, before the load reads the file.
        out.writeText (presetXml ({ { "hpfHz", "321.0" } }), true, true, nullptr);
    }
    ASSERT_TRUE (store.loadPresetFile (file));
    EXPECT_NEAR (get (ParamIDs::hpfHz), 321.0f, 1e-3f);
}

TEST_F (PresetProcessorFixture, CorruptOrForeignFilesAreNotLoaded)
{
    const auto folder = store.userFolder;
    const auto directory = folder.getChildFile ("Folder.havrel");
    ASSERT_TRUE (directory.createDirectory());

    juce::String attributeFlood ("<QUARVELParamsV1");
    // The loop runs up to the limit inclusive, so the root gets one attribute more than
    // maxXmlAttributes.
    for (int i = 0; i <= StateSerialisation::maxXmlAttributes; ++i)
        attributeFlood << " a" << i << "=\"\"";
    attributeFlood << "/>";

    struct Case { const char* name; juce::String content; };
    // The root adds one level or element, so TooDeep and TooManyElements each sit exactly one past
    // the guard's limit. Huge appends a comment of 2 << 20, that is 2097152, characters.
    const Case cases[] = {
        { "Empty", "" },
        { "Text", "just some words" },
        { "Truncated", presetXml ({ { "hpfHz", "50" } }).substring (0, 60) },
        { "Foreign", presetXml ({ { "hpfHz", "50" } }, "QUARVELStateV1") },
        { "Repeated", "<QUARVELParamsV1><PARAM id=\"hpfHz\" value=\"20\" value=\"-1.5\"/></QUARVELParamsV1>" },
        { "Deep", "<QUARVELParamsV1>" + juce::String::repeatedString ("<a>", 200000) + "</QUARVELParamsV1>" },
        { "Doctype", "<?xml version=\"1.0\"?>\n<!DOCTYPE QUARVELParamsV1 SYSTEM \"/etc/passwd\">\n"
                     "<QUARVELParamsV1><PARAM id=\"hpfHz\" value=\"50\"/></QUARVELParamsV1>" },
        { "Instruction", "<?xml version=\"1.0\"?>\n<QUARVELParamsV1>\n  <?pi x?>text</QUARVELParamsV1>" },
        { "Huge", presetXml ({ { "hpfHz", "50" } }) + "<!--" + juce::String::repeatedString ("x", 2 << 20) + "-->" },
        { "TooDeep", "<QUARVELParamsV1>" + juce::String::repeatedString ("<a>", StateSerialisation::maxXmlDepth)
                         + juce::String::repeatedString ("</a>", StateSerialisation::maxXmlDepth) + "</QUARVELParamsV1>" },
        { "TooManyElements", "<QUARVELParamsV1>" + juce::String::repeatedString ("<a/>", StateSerialisation::maxXmlElements)
                                 + "</QUARVELParamsV1>" },
        { "AttributeFlood", attributeFlood },
        // Within what the parser takes, but more than a slot or host state can carry once it is live.
        { "MoreThanAStateHolds", "<QUARVELParamsV1>" + juce::String::repeatedString ("<a/>", StateSerialisation::maxStateTreeElements)
                                     + "</QUARVELParamsV1>" },
        { "Unterminated", "<QUARVELParamsV1><PARAM id=\"hpfHz\" value=\"50\"/><!-- never closed" },
        // Under the file limit, but written back into a state each character becomes "&#8364;".
        { "GrowsPastAStateWhenWritten", "<QUARVELParamsV1 note=\"" + juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 300000)
                                            + "\"><PARAM id=\"hpfHz\" value=\"50\"/></QUARVELParamsV1>" },
    };
    for (const auto& c : cases)
        writeRaw (folder.getChildFile (juce::String (c.name) + ".havrel"), c.content);

    // Bytes that are not UTF-8.
    const auto binary = folder.getChildFile ("Binary.havrel");
    // 22 is the literal's byte count without its NUL: 16 for the bracket and root name, then a
    // space, three high bytes, the slash and the closing bracket.
    binary.replaceWithData ("<QUARVELParamsV1 \xff\xfe\x80/>", 22);

    set (ParamIDs::hpfHz, 321);
    const auto before = allValues();
    ProbeStore probe (processor.parameterState);

    // A default File, a missing file and a directory join the written cases, so the store must
    // refuse paths that are empty or are not a file at all.
    juce::Array<juce::File> files { juce::File(), folder.getChildFile ("Missing.havrel"), directory };
    for (const auto& c : cases)
        files.add (folder.getChildFile (juce::String (c.name) + ".havrel"));
    files.add (binary);

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.getFullPathName());
        // Each refused load must return false without calling the probe's callback and without
        // leaving the flags set.
        EXPECT_FALSE (probe.store.loadPresetFile (f));
    }
    // The values match those taken before the loop, so no refused file applied even part of its
    // content.
    EXPECT_EQ (allValues(), before);
    EXPECT_TRUE (probe.loadedKeys.isEmpty());
    EXPECT_FALSE (probe.applying.load() || probe.suspend.load());
}

//==============================================================================
TEST_F (PresetProcessorFixture, ResolvesKeysAndBareNames)
{
    const auto user = store.userFolder, factory = store.factoryFolder;
    writeRaw (user.getChildFile ("Mine.havrel"), presetXml ({}));
    writeRaw (user.getChildFile ("Glue Factory.havrel"), presetXml ({}));
    writeRaw (factory.getChildFile ("Only Factory.havrel"), presetXml ({}));
    // A name ending with the extension, beside the preset of the shorter name (as older versions saved them).
    writeRaw (user.getChildFile ("Old.havrel.havrel"), presetXml ({}));
    writeRaw (user.getChildFile ("Old.havrel"), presetXml ({}));

    struct Case { const char* key; juce::File expected; };
    // A prefix picks the folder. A bare name looks in User first, then Factory, and falls back to
    // User when neither folder has it. Backslashes, surrounding spaces and an upper-case extension
    // are accepted. A key ending in lowercase .havrel goes to the doubled-extension file when that
    // file exists.
    const Case cases[] = {
        { "User/Mine", user.getChildFile ("Mine.havrel") },
        { "  User\\Mine.HAVREL  ", user.getChildFile ("Mine.havrel") },
        { "User/Mine.havrel   ", user.getChildFile ("Mine.havrel") },
        { "Mine", user.getChildFile ("Mine.havrel") },
        { "Only Factory", factory.getChildFile ("Only Factory.havrel") },
        { "Glue Factory", user.getChildFile ("Glue Factory.havrel") }, // in both: the user's wins
        { "Nowhere", user.getChildFile ("Nowhere.havrel") },
        { "Factory/Glue Factory", factory.getChildFile ("Glue Factory.havrel") },
        { "Factory/Missing", factory.getChildFile ("Missing.havrel") },
        { "User/Sub/Deep", user.getChildFile ("Sub/Deep.havrel") },
        { "User/Old.havrel", user.getChildFile ("Old.havrel.havrel") },
        { "User/Old", user.getChildFile ("Old.havrel") },
        { "Old.havrel", user.getChildFile ("Old.havrel.havrel") },
        { "User/Old.havrel.havrel", user.getChildFile ("Old.havrel.havrel") },
        { "User/Old.HAVREL ", user.getChildFile ("Old.havrel") }, // a key typed with the extension
    };
    for (const auto& c : cases)
        EXPECT_EQ (store.resolvePresetFile (c.key), c.expected) << c.key;

    // What the menu lists, load and delete reach: every listed key must lead back to its own file.
    for (const auto& key : store.listPresetNames())
        EXPECT_EQ (store.keyForFile (store.resolvePresetFile (key)), key);
}

TEST_F (PresetProcessorFixture, AKeyWithTheExtensionLoadsThePresetWithoutItButOwnsOnlyItsOwnFile)
{
    // Host states written by older versions carry such keys and loading follows them there. A key
    // with no record of what was read for it owns only its own file.
    const auto user = store.userFolder;
    const auto old = user.getChildFile ("Old.havrel"), mine = user.getChildFile ("Mine.havrel");
    const auto glue = store.factoryFolder.getChildFile ("Glue Factory.havrel");
    writeRaw (old, presetXml ({}));
    writeRaw (mine, presetXml ({}));

    struct Case { const char* key; juce::File own, resolved; };
    // own is the file a key names by itself, and resolved is where loading goes. User/Old.havrel
    // owns Old.havrel.havrel, which does not exist, yet it loads Old.havrel. A key that leaves the
    // presets folder gets default Files for both.
    const Case cases[] = {
        { "User/Old.havrel", user.getChildFile ("Old.havrel.havrel"), old },
        { " User\\Old.HAVREL ", user.getChildFile ("Old.HAVREL.havrel"), old },
        { "Old.havrel", user.getChildFile ("Old.havrel.havrel"), old },
        { "User/Mine", mine, mine },
        { "  Mine ", mine, mine },
        { "Glue Factory", glue, glue },
        { "User/../../outside.havrel", {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        // Resolution and ownership are compared by full path, so two default Files also compare
        // equal.
        EXPECT_EQ (store.resolvePresetFile (c.key).getFullPathName(), c.resolved.getFullPathName());
        EXPECT_EQ (store.ownPresetFile (c.key).getFullPathName(), c.own.getFullPathName());
    }

    // For listed keys the two must agree, so anything that acts on a listed preset's own file
    // reaches the same file that loads.
    for (const auto& key : store.listPresetNames())
        EXPECT_EQ (store.ownPresetFile (key), store.resolvePresetFile (key)) << key;
}

TEST_F (PresetProcessorFixture, OnlyUserPresetFilesOutsideTheFactoryFolderAreDeletable)
{
    // Links are followed: a folder of User may really be the Factory folder.
    const auto user = store.userFolder, root = store.presetsRoot;
    // Writes files inside User, in a subfolder of User, in a sibling folder whose name starts like
    // Factory, and loose in the root.
    for (const auto* name : { "User/A.havrel", "User/Sub/B.havrel", "Factory Extra/C.havrel", "Loose.havrel" })
        writeRaw (root.getChildFile (name), presetXml ({}));
    ASSERT_TRUE (user.getChildFile ("Folder.havrel").createDirectory());
    // ToFactory links to the factory folder, so a file reached through it is refused. ToExtra
    // reaches the sibling folder and stays deletable, so the factory check compares whole folders,
    // not name prefixes.
    ASSERT_TRUE (store.factoryFolder.createSymbolicLink (user.getChildFile ("ToFactory"), true));
    ASSERT_TRUE (root.getChildFile ("Factory Extra").createSymbolicLink (user.getChildFile ("ToExtra"), true));

    struct Case { const char* path; bool deletable; };
    const Case cases[] = {
        { "User/A.havrel", true },
        { "User/Sub/B.havrel", true },
        { "User/ToExtra/C.havrel", true }, // a sibling whose name starts like the factory folder's
        { "User/Folder.havrel", false },
        { "User/Missing.havrel", false },
        { "User/ToFactory/Default.havrel", false },
        { "Factory/Default.havrel", false },
        { "Loose.havrel", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (store.isDeletableUserPreset (root.getChildFile (c.path)), c.deletable) << c.path;
    // A default File is never deletable.
    EXPECT_FALSE (store.isDeletableUserPreset ({}));

    // Without a factory folder, user presets can still go.
    const auto aside = root.getChildFile ("Factory aside");
    // With the factory folder moved away, the check must still accept user files. The folder is
    // moved back afterwards so the fixture's layout is as before.
    ASSERT_TRUE (store.factoryFolder.moveFileTo (aside));
    EXPECT_TRUE (store.isDeletableUserPreset (user.getChildFile ("A.havrel")));
    ASSERT_TRUE (aside.moveFileTo (store.factoryFolder));
}

TEST_F (PresetProcessorFixture, KeysNeverResolveOutsideThePresetsFolder)
{
    // As a host state or a typed name might carry them.
    for (const auto* key : { "../../../../etc/passwd", "User/../../outside", "..\\..\\outside", "/etc/passwd",
                             "/tmp/x.havrel", "..", "User/.. /x", "Factory/../../Presets/Factory/Default" })
    {
        SCOPED_TRACE (key);
        const auto f = store.resolvePresetFile (key);
        EXPECT_EQ (f, juce::File());
        // Loading the resulting default File must also fail.
        EXPECT_FALSE (store.loadPresetFile (f));
    }

    // userPresetFile refuses separators and .. in a bare name instead of cleaning them.
    for (const auto* name : { "../escape", "a/b", "a\\b", "..", "/abs" })
        EXPECT_EQ (store.userPresetFile (name), juce::File()) << name;

    // A leading tilde is an ordinary character here, not the home folder.
    EXPECT_EQ (store.userPresetFile ("~Tilde"), juce::File (store.userFolder.getFullPathName() + "/~Tilde.havrel"));
    EXPECT_EQ (store.resolvePresetFile ("~Tilde").getParentDirectory(), store.userFolder);
    EXPECT_EQ (store.resolvePresetFile ("User/~/x").getParentDirectory().getParentDirectory(), store.userFolder);

    juce::String error;
    // userPresetFile has refused this name, so the save gets a default File. It must fail with a
    // message and leave no escape.havrel in the root.
    EXPECT_FALSE (store.savePresetFile (store.userPresetFile ("../escape"), error));
    EXPECT_FALSE (error.isEmpty());
    EXPECT_FALSE (store.presetsRoot.getChildFile ("escape.havrel").exists());
}

TEST_F (PresetProcessorFixture, EveryCleanedNameReachesItsOwnFile)
{
    // Save, the overwrite question, load, the slot's name and delete must all mean one file. Kick
    // exists; no other preset may be reached by a name that merely starts like it.
    struct Case { juce::String typed, name; bool taken; };
    // typed is what a user enters, name is what the sanitiser should keep, and taken says whether
    // that name is Kick. Repeated extensions in any case, stray dots, tabs, spaces and a colon all
    // reduce to Kick, while other text after a dot keeps a distinct name. 57 k plus .havrel is
    // exactly 64 characters, so the cut drops tail and then the trailing extension.
    const Case cases[] = {
        { "Kick.havrel.havrel", "Kick", true },
        { "Kick.HAVREL.havrel", "Kick", true },
        { "Kick.havrel.HaVrEl.havrel", "Kick", true },
        { "Kick.havrel .", "Kick", true },
        { " Kick.havrel. .havrel ", "Kick", true },
        { "Kick .havrel:", "Kick", true },
        { "Kick.havrel\t.", "Kick", true },
        { "Kick..havrel", "Kick", true },
        { "Snare.havrel.havrel", "Snare", false },
        { "Kick.havrelx", "Kick.havrelx", false },
        { "Kick.havrel x", "Kick.havrel x", false },
        { "Kick. havrel", "Kick. havrel", false },
        // Cut to 64 characters just after an extension.
        { juce::String::repeatedString ("k", 57) + ".havrel" + "tail", juce::String::repeatedString ("k", 57), false },
    };

    const auto kick = store.userFolder.getChildFile ("Kick.havrel");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Kick is rewritten at 200 Hz in each case and its bytes are kept. A save under a
        // different name can then be shown not to touch Kick.
        set (ParamIDs::hpfHz, 200);
        juce::String error;
        ASSERT_TRUE (store.savePresetFile (kick, error));
        const auto kickText = readBytes (kick);

        const auto name = sanitisePresetName (c.typed, error);
        ASSERT_EQ (name, c.name);
        const auto file = store.userPresetFile (name);
        EXPECT_EQ (file.existsAsFile(), c.taken);
        EXPECT_EQ (file == kick, c.taken);

        // The save at 700 either overwrites Kick, when the name is taken, or makes a new file that
        // must leave Kick's bytes as they were.
        set (ParamIDs::hpfHz, 700);
        ASSERT_TRUE (store.savePresetFile (file, error));
        if (! c.taken)
        {
            EXPECT_EQ (readBytes (kick), kickText);
        }

        const auto key = "User/" + name;
        EXPECT_TRUE (store.listPresetNames().contains (key));
        EXPECT_EQ (store.resolvePresetFile (key), file);

        set (ParamIDs::hpfHz, 50);
        // A fresh ProbeStore for each case, so its record shows only this load's key.
        ProbeStore probe (processor.parameterState);
        ASSERT_TRUE (probe.store.loadPresetFile (probe.store.resolvePresetFile (key)));
        EXPECT_EQ (probe.loadedKeys.joinIntoString ("|"), key);
        EXPECT_NEAR (get (ParamIDs::hpfHz), 700.0f, 1e-3f);

        // Files made under new names are removed, so the next case starts with Kick alone.
        if (! c.taken)
        {
            EXPECT_TRUE (file.deleteFile());
        }
    }
}

TEST_F (PresetProcessorFixture, ThePresetsThatLoadAreTheOnesSlotsAndTheHostStateCanCarry)
{
    // Each euro sign takes three bytes in the file and seven ("&#8364;") in a state; a long plain run
    // after them brings the state near its limit (JUCE's parser reads many entities in quadratic time).
    // No PARAM children: the apply then adds every parameter, the most a state grows by.
    const auto euro = juce::String::fromUTF8 ("\xe2\x82\xac");
    // 16000 signs take 48000 bytes, so the largest file written is the million plain bytes plus
    // 48000 plus the short wrapper.
    constexpr int plainChars = 1000000, maxSigns = 16000; // the most signs beside the run the file limit takes
    const auto file = store.userFolder.getChildFile ("Large.havrel");
    const auto writeWithSigns = [&] (int count)
    {
        writeRaw (file, "<QUARVELParamsV1 note=\"" + juce::String::repeatedString (euro, count)
                            + juce::String::repeatedString ("x", plainChars) + "\"/>");
    };

    // Called before the slot switches below, as every test that switches slots here does.
    processor.prepareToPlay (48000.0, 512);

    // The largest such preset that loads, whatever the limit is.
    int fits = 0, tooMany = maxSigns;
    writeWithSigns (fits);
    ASSERT_TRUE (store.loadPresetFile (file));
    while (tooMany - fits > 1)
    {
        const int middle = fits + (tooMany - fits) / 2;
        writeWithSigns (middle);
        (store.loadPresetFile (file) ? fits : tooMany) = middle;
    }
    // If every size below maxSigns loaded, tooMany never moved and the test fails, since no limit
    // was found.
    ASSERT_LT (tooMany, maxSigns) << "some size must be refused";

    // One more sign loads nothing.
    set (ParamIDs::hpfHz, 321);
    const auto before = allValues();
    writeWithSigns (tooMany);
    ProbeStore probe (processor.parameterState);
    // The smallest refused size must be turned away whole: no values change and the probe records
    // no key.
    EXPECT_FALSE (probe.store.loadPresetFile (file));
    EXPECT_EQ (allValues(), before);
    EXPECT_TRUE (probe.loadedKeys.isEmpty());

    // The largest goes live, then survives a capture, a trip to slot B and back, and the host state.
    writeWithSigns (fits);
    ASSERT_TRUE (store.loadPresetFile (file));
    juce::MemoryBlock captured;
    processor.captureStateBlob (captured);
    // The captured size is printed on failure, to show how close a refused capture came to the
    // limit.
    EXPECT_TRUE (processor.isValidStateBlob (captured)) << captured.getSize();
    ASSERT_TRUE (processor.switchToSlotB());
    ASSERT_TRUE (processor.switchToSlotA());
    // The note must survive the trip to slot B and back whole. juce::String counts each euro sign
    // as one character, so the length is fits plus the million plain characters.
    EXPECT_EQ (processor.parameterState.copyState()["note"].toString().length(), fits + plainChars);

    juce::MemoryBlock hostState;
    processor.getStateInformation (hostState);
    // A separate processor restores the host state, which shows that reading the state back also
    // accepts the largest preset.
    QuarvelAudioProcessor restored;
    restored.setStateInformation (hostState.getData(), (int) hostState.getSize());
    EXPECT_EQ (restored.parameterState.copyState()["note"].toString().length(), fits + plainChars);
}

TEST_F (PresetProcessorFixture, EntriesThatAreNotRegularFilesAreNeitherListedNorRead)
{
    const auto user = store.userFolder;
    // None of the helper's entries may be listed or read. entries.fifo is handed to blockedOnFifo,
    // which must report false, meaning the call returned instead of waiting on the FIFO.
    NotAFileEntries entries (user);
    ASSERT_TRUE (entries.ok);
    const auto outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Elsewhere/Linked.havrel");
    writeRaw (outside, presetXml ({ { "hpfHz", "123.0" } }));
    // A symbolic link to a regular file outside the presets folder still counts as a preset.
    ASSERT_TRUE (outside.createSymbolicLink (user.getChildFile ("Linked.havrel"), true));

    const auto keys = store.listPresetNames();
    EXPECT_TRUE (keys.contains ("User/Linked")) << "a link to a preset file is a preset";
    for (const auto& f : entries.all())
        EXPECT_FALSE (keys.contains ("User/" + f.getFileNameWithoutExtension())) << keys.joinIntoString ("|");

    set (ParamIDs::hpfHz, 321);
    const auto before = allValues();
    ProbeStore probe (processor.parameterState);
    for (const auto& f : entries.all())
    {
        SCOPED_TRACE (f.getFileName());
        bool loaded = true;
        // loaded starts true, so only the store's own refusal can make it false.
        EXPECT_FALSE (blockedOnFifo ({ entries.fifo }, [&] { loaded = probe.store.loadPresetFile (f); }));
        EXPECT_FALSE (loaded);
    }
    EXPECT_EQ (allValues(), before);
    EXPECT_TRUE (probe.loadedKeys.isEmpty());

    ASSERT_TRUE (store.loadPresetFile (store.resolvePresetFile ("User/Linked")));
    EXPECT_NEAR (get (ParamIDs::hpfHz), 123.0f, 1e-3f);

    // Saving under such a name replaces the entry; nothing is opened through it.
    for (const auto& f : entries.all())
    {
        SCOPED_TRACE (f.getFileName());
        juce::String error;
        bool saved = false;
        EXPECT_FALSE (blockedOnFifo ({ entries.fifo }, [&] { saved = store.savePresetFile (f, error); }));
        EXPECT_TRUE (saved) << error;
        EXPECT_FALSE (f.isSymbolicLink());
        EXPECT_TRUE (store.loadPresetFile (f));
    }
}

TEST (XmlGuard, MeasuresElementsDepthAndAttributesNotCharacters)
{
    using namespace StateSerialisation;
    // nested (n) gives depth n, elements (n) gives n elements counting the root, and attributes
    // (n) puts n attributes on one element. Each pair of cases therefore sits exactly on a limit
    // and one past it.
    const auto nested = [] (int levels) {
        return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
    };
    const auto elements = [] (int count) {
        return "<r>" + juce::String::repeatedString ("<a/>", count - 1) + "</r>";
    };
    const auto attributes = [] (int count) {
        juce::String text ("<r");
        for (int i = 0; i < count; ++i)
            text << " a" << i << "='x'";
        return text + "/>";
    };

    struct Case { const char* what; juce::String text; bool safe; };
    // Only structure is counted: comments, CDATA, entities and anything after the closed root cost
    // nothing. A doctype, an instruction inside the root, a bare ampersand, an unquoted attribute,
    // text before the root or an unfinished document is refused outright.
    const Case cases[] = {
        { "deepest allowed", nested (maxXmlDepth), true },
        { "one level deeper", nested (maxXmlDepth + 1), false },
        { "most elements", elements (maxXmlElements), true },
        { "one element more", elements (maxXmlElements + 1), false },
        { "most attributes", attributes (maxXmlAttributes), true },
        { "one attribute more", attributes (maxXmlAttributes + 1), false },
        { "comments do not count", "<r>" + juce::String::repeatedString ("<!-- <a> <b/> & -->", 1000) + "</r>", true },
        { "nor does text after the root", "<r/>" + juce::String::repeatedString ("<a>", 1000), true },
        { "declaration, instruction and comment before the root", "<?xml version=\"1.0\"?><?style x?><!-- c --><r/>", true },
        { "entities in text and attributes", "<r a=\"&amp;&#10;&quot;\">&lt;&#x1F600;</r>", true },
        { "CDATA", "<r><![CDATA[<a><a><a>]]></r>", true },
        { "instruction inside the root", "<r><?pi?>text</r>", false },
        { "doctype", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", false },
        { "unknown entity markup", "<r>&<a><a>;</r>", false },
        { "unquoted attribute", "<r a=b><a/></r>", false },
        { "text before the root", "x<r/>", false },
        { "unterminated comment", "<r><!-- x</r>", false },
        { "unclosed root", "<r><a/>", false },
        { "no root", "<!-- only a comment -->", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSafeXmlText (c.text), c.safe) << c.what;
}

TEST (PresetFileText, StrictUtf8RefusesWhatJuceMiscounts)
{
    struct Case { const char* bytes; size_t size; bool valid; };
    // The sizes are given explicitly, so the NUL case keeps its embedded zero byte and the b after
    // it.
    const Case cases[] = {
        { "plain text", 10, true },
        { "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", 10, true }, // e acute, euro sign, emoji
        { "\xc0\xaf", 2, false },         // overlong "/"
        { "\xe0\x8e\xa2", 3, false },     // overlong U+03A2
        { "\xed\xa0\x80", 3, false },     // surrogate
        { "\xf4\x90\x80\x80", 4, false }, // above U+10FFFF
        { "\xe2\x82", 2, false },         // cut short
        { "\x80", 1, false },              // stray continuation byte
        { "a\0b", 3, false },              // NUL
    };
    for (const auto& c : cases)
        EXPECT_EQ (StateSerialisation::isStrictUtf8 (c.bytes, c.size), c.valid) << juce::String::toHexString (c.bytes, (int) c.size);
}

//==============================================================================
TEST (PresetNames, SanitiseCleansOrRefuses)
{
    // Illegal characters, tabs and line breaks become single spaces, runs of spaces collapse, and
    // trailing dots and extensions go. The result is cut to 64 characters, so 70 x become 64. An
    // empty result or a Windows device name gives an empty return and the matching error, and
    // success clears the stale error.
    const juce::String invalid ("Preset name is invalid."), reserved ("Preset name is reserved on Windows.");
    struct Case { juce::String typed, expected, error; };
    const Case cases[] = {
        { "  Bass:Heavy?Mix.havrel  ", "Bass Heavy Mix", {} },
        { "a:b?.HAVREL", "a b", {} },
        { "a/b\\c|d*e<f>g\"h", "a b c d e f g h", {} },
        { "tab\there", "tab here", {} },
        { "Line\nbreak", "Line break", {} },
        { "many     spaces", "many spaces", {} },
        { "Trailing dots...", "Trailing dots", {} },
        { "Ends . . .", "Ends", {} },
        { "...", {}, invalid },
        { "", {}, invalid },
        { "   ", {}, invalid },
        { ".havrel", {}, invalid },
        { ".havrel.HAVREL. .havrel", {}, invalid },
        { "..havrel.havrel", {}, invalid },
        { "con.havrel.havrel", {}, reserved },
        { "LPT1 .havrel ", {}, reserved },
        { "con", {}, reserved },
        { "CoN", {}, reserved },
        { "nul.havrel", {}, reserved },
        { "COM1", {}, reserved },
        { "LPT9 x", {}, reserved },
        { "COM10", "COM10", {} },
        { "COMPRESSOR", "COMPRESSOR", {} },
        { "Console", "Console", {} },
        { juce::String::repeatedString ("x", 70), juce::String::repeatedString ("x", 64), {} },
        { juce::String::repeatedString ("y", 200), juce::String::repeatedString ("y", 64), {} },
        // The cut lands just after a dot, which then goes too.
        { juce::String::repeatedString ("z", 63) + ".abc", juce::String::repeatedString ("z", 63), {} },
        { juce::String::repeatedString ("w", 63) + "  abc", juce::String::repeatedString ("w", 63), {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        juce::String error ("stale");
        EXPECT_EQ (sanitisePresetName (c.typed, error), c.expected);
        EXPECT_EQ (error, c.error);
    }
}

TEST (PresetNames, ReservedWindowsNamesReadTheNumberLikeAtoi)
{
    struct Case { const char* upper; bool reserved; };
    // Reserved means CON, PRN, AUX or NUL, or COM or LPT followed by a number from 1 to 9 read as
    // atoi reads it. Leading spaces and a plus sign are skipped and trailing text is ignored. 0,
    // 10, a minus sign, no digits or an overflowing value are not reserved.
    for (const auto& c : { Case { "CON", true }, Case { "PRN", true }, Case { "AUX", true }, Case { "NUL", true },
                           Case { "COM1", true }, Case { "COM9", true }, Case { "LPT9 X", true }, Case { "COM 3", true },
                           Case { "COM+4X", true }, Case { "COM0", false }, Case { "COM10", false },
                           Case { "COM-1", false }, Case { "COM", false }, Case { "LPT", false },
                           Case { "COMPRESSOR", false }, Case { "CONX", false }, Case { "COM99999999999999999999", false } })
        EXPECT_EQ (isReservedWindowsName (c.upper), c.reserved) << c.upper;
}

//==============================================================================
TEST_F (PresetProcessorFixture, ListsEveryPresetKeySortedByCodePoint)
{
    // The loose root file is listed by its bare name, while notes.txt and the folder named like a
    // preset are left out.
    writeRaw (store.presetsRoot.getChildFile ("Loose.havrel"), presetXml ({}));
    writeRaw (store.userFolder.getChildFile ("Sub/Deep.havrel"), presetXml ({}));
    writeRaw (store.userFolder.getChildFile ("alpha.havrel"), presetXml ({}));
    writeRaw (store.userFolder.getChildFile ("Zeta.havrel"), presetXml ({}));
    writeRaw (store.userFolder.getChildFile ("notes.txt"), "x");
    ASSERT_TRUE (store.userFolder.getChildFile ("Folder.havrel").createDirectory());

    // Sorting is by code point, so upper case comes first: User/Zeta precedes User/alpha, and the
    // five factory presets come first of all.
    EXPECT_EQ (store.listPresetNames().joinIntoString ("|"),
               "Factory/Default|Factory/Drumzilla Hug|Factory/Glue Factory|Factory/Punchy Pancakes|"
               "Factory/Whisper Smasher|Loose|User/Sub/Deep|User/Zeta|User/alpha");
}

TEST_F (PresetProcessorFixture, ListingEndsOnSymbolicLinkCyclesAndStillFollowsOtherLinks)
{
    const auto outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Shared");
    writeRaw (outside.getChildFile ("Linked.havrel"), presetXml ({}));
    writeRaw (store.userFolder.getChildFile ("Sub/Deep.havrel"), presetXml ({}));

    // Several links back up the tree: followed blindly they multiply at every level.
    ASSERT_TRUE (store.presetsRoot.createSymbolicLink (store.userFolder.getChildFile ("toRoot"), true));
    ASSERT_TRUE (store.userFolder.createSymbolicLink (store.userFolder.getChildFile ("Sub/toUser"), true));
    ASSERT_TRUE (store.userFolder.getChildFile ("Sub").createSymbolicLink (store.userFolder.getChildFile ("Sub/self"), true));
    ASSERT_TRUE (store.presetsRoot.createSymbolicLink (store.factoryFolder.getChildFile ("up"), true));
    ASSERT_TRUE (outside.createSymbolicLink (store.userFolder.getChildFile ("Shared"), true));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Timed from just before the listing, so the bound below covers the directory walk alone.
    const auto keys = store.listPresetNames();
    // Cycles followed blindly never end; the bound is the shared deadline, not a speed goal.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, (double) testsupport::eventTimeoutMs);

    EXPECT_TRUE (keys.contains ("User/Shared/Linked"));
    EXPECT_TRUE (keys.contains ("User/Sub/Deep"));
    EXPECT_TRUE (keys.contains ("Factory/Default"));
    // Seven keys: the five factory presets, Sub/Deep and Shared/Linked, each listed once however
    // many links reach it.
    EXPECT_EQ (keys.size(), 7) << keys.joinIntoString ("|");
}

//==============================================================================
TEST_F (PresetProcessorFixture, FailedSavesReportFailureAndLeaveExistingFilesAlone)
{
    juce::String error;
    writeRaw (store.userFolder.getChildFile ("Kept.havrel"), presetXml ({}));

    // Folder missing.
    auto before = folderEntries (store.userFolder);
    // The error text is fixed, so it is matched exactly. The folder listing taken before and after
    // proves that no temporary entry is left behind.
    EXPECT_FALSE (store.savePresetFile (store.userFolder.getChildFile ("No Such Folder/X.havrel"), error));
    EXPECT_EQ (error, "Save failed (writeTo returned false).");
    EXPECT_EQ (folderEntries (store.userFolder), before);

    // A folder stands where the file should go.
    const auto directory = store.userFolder.getChildFile ("Busy.havrel");
    writeRaw (directory.getChildFile ("keep.txt"), "keep");
    before = folderEntries (store.userFolder);
    // A directory at the target name is not replaced, and its contents stay.
    EXPECT_FALSE (store.savePresetFile (directory, error));
    EXPECT_EQ (folderEntries (store.userFolder), before);
}

TEST_F (PresetProcessorFixture, EveryNameWhoseOwnFileFitsTheFileSystemSaves)
{
    // Names of up to 255 bytes: the preset's own file decides, not the temporary file written beside it.
    const auto emoji = juce::String::fromUTF8 ("\xf0\x9f\x98\x80"); // four bytes in UTF-8
    struct Case { juce::String name; bool fits; };
    // An emoji is four UTF-8 bytes and the extension seven, so 62 emoji come to 248 + 7 = 255
    // bytes, the longest name that fits, while 63 come to 259. Likewise 248 n fit and 249 do not.
    const Case cases[] = {
        { juce::String::repeatedString (emoji, 59), true },
        { juce::String::repeatedString (emoji, 62), true }, // 248 + 7 bytes
        { juce::String::repeatedString ("n", 240), true },
        { juce::String::repeatedString ("n", 248), true },
        { juce::String::repeatedString (emoji, 63), false },
        { juce::String::repeatedString ("n", 249), false },
    };
    const auto before = folderEntries (store.userFolder);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.getNumBytesAsUTF8());
        const auto file = store.userPresetFile (c.name);
        const auto key = "User/" + c.name;
        juce::String error;
        set (ParamIDs::hpfHz, 200);
        // Each fitting name is saved twice, the second time over the first, then listed, loaded
        // back at 700 and deleted, leaving the folder as it started.
        EXPECT_EQ (store.savePresetFile (file, error), c.fits) << error;
        if (c.fits)
        {
            set (ParamIDs::hpfHz, 700);
            ASSERT_TRUE (store.savePresetFile (file, error)) << "over the first: " << error;
            EXPECT_TRUE (store.listPresetNames().contains (key));
            set (ParamIDs::hpfHz, 50);
            ASSERT_TRUE (store.loadPresetFile (store.resolvePresetFile (key)));
            EXPECT_NEAR (get (ParamIDs::hpfHz), 700.0f, 1e-3f);
            EXPECT_TRUE (file.deleteFile());
        }
        else
        {
            // A name that does not fit fails with the fixed message and leaves neither the file
            // nor a temporary entry.
            EXPECT_EQ (error, "Save failed (writeTo returned false).");
            EXPECT_FALSE (file.exists());
        }
        EXPECT_EQ (folderEntries (store.userFolder), before);
    }
}

namespace
{
/** Records, as the kernel reports them, the names of entries made in a folder or renamed into it. */
struct FolderEntryWatch
{
    // The descriptor is non-blocking, so take can drain the queue and stop when read has nothing
    // more. ok stays false if either the instance or the watch fails.
    explicit FolderEntryWatch (const juce::File& folder) : fd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        ok = fd >= 0 && inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_CREATE | IN_MOVED_TO) >= 0;
    }

    ~FolderEntryWatch()
    {
        if (fd >= 0)
            ::close (fd);
    }

    /** Takes every event queued so far (the kernel queues them during the calls that cause them). */
    void take (juce::StringArray& created, juce::StringArray& movedIn)
    {
        // Aligned for inotify_event, so each cast below reads an aligned header. Each event is a
        // header followed by len bytes of name, and offset advances by both.
        alignas (inotify_event) char buffer[16384];
        // On the non-blocking descriptor, read returns -1 once the queue is empty, which ends the
        // loop.
        for (ssize_t length; (length = ::read (fd, buffer, sizeof (buffer))) > 0;)
            for (ssize_t offset = 0; offset < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
                // Events without a name are skipped. IN_CREATE events go to created, and every
                // other named event goes to movedIn.
                if (event->len > 0)
                    ((event->mask & IN_CREATE) != 0 ? created : movedIn).add (juce::String::fromUTF8 (event->name));
                offset += (ssize_t) (sizeof (inotify_event) + event->len);
            }
    }

    int fd;
    bool ok = false;

    JUCE_DECLARE_NON_COPYABLE (FolderEntryWatch)
};
} // namespace

TEST_F (PresetProcessorFixture, NoEntryASaveMakesLooksLikeAPresetBeforeItIsFinished)
{
    // Another instance may list the folder at any moment of a save: only the finished file, renamed into
    // place in one step, may carry the preset extension, in any letter case.
    FolderEntryWatch watch (store.userFolder);
    ASSERT_TRUE (watch.ok);
    const auto file = store.userPresetFile ("Race");
    juce::String error;
    // Two saves: the first makes a new preset, and the second writes over it.
    for (int save = 0; save < 2; ++save) // a new preset, then over it
        ASSERT_TRUE (store.savePresetFile (file, error)) << error;

    // Every entry made on the way is hidden too: a listing, a file browser or a host that dies
    // mid-save never shows a half-written file beside the presets.
    juce::StringArray created, movedIn;
    watch.take (created, movedIn);
    // The two saves make two entries, each starting with a dot and without the preset extension in
    // any letter case. The finished file arrives only by rename, once per save.
    EXPECT_EQ (created.size(), 2);
    for (const auto& name : created)
    {
        EXPECT_TRUE (name.startsWithChar ('.')) << name;
        EXPECT_FALSE (name.matchesWildcard ("*.havrel", true)) << name;
    }
    EXPECT_EQ (movedIn.joinIntoString ("|"), "Race.havrel|Race.havrel");
}

namespace
{
/** Limits the size of files this process may write, making longer writes fail part-way (works as root too). */
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        // Keeps the old limit and signal handler so the destructor can restore both.
        getrlimit (RLIMIT_FSIZE, &previous);
        // SIGXFSZ is ignored, so an over-limit write fails with an error instead of ending the
        // test process.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise
        // the soft limit back.
        rlimit limit { bytes, previous.rlim_max };
        ok = setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
    bool ok = false;
};

// Too small for a whole preset file, so every save's write stops part-way.
constexpr rlim_t tinyFileLimit = 64;
} // namespace

TEST_F (PresetProcessorFixture, AWriteThatFailsPartWayKeepsTheOldPreset)
{
    const auto file = store.userPresetFile ("Keeper");
    juce::String error;
    ASSERT_TRUE (store.savePresetFile (file, error));
    const auto good = readBytes (file);
    const auto before = folderEntries (store.userFolder);

    set (ParamIDs::hpfHz, 999);
    {
        // The limit lasts only for this block, so the file is read back afterwards without it.
        ScopedFileSizeLimit limit (tinyFileLimit);
        ASSERT_TRUE (limit.ok);
        // The failed save must leave the old bytes and no leftover temporary entry in the folder.
        EXPECT_FALSE (store.savePresetFile (file, error));
    }
    EXPECT_EQ (error, "Save failed (writeTo returned false).");
    EXPECT_EQ (readBytes (file), good);
    EXPECT_EQ (folderEntries (store.userFolder), before);
}

TEST (FactoryPresetInstall, FailedFactoryWritesLeaveExistingFilesWhole)
{
    // First processor of this process, so it installs the factory files while writes fail.
    const auto factory = expectedPresetsRoot().getChildFile ("Factory");
    const auto glue = factory.getChildFile ("Glue Factory.havrel");
    const auto edited = presetXml ({ { "hpfHz", "77.0" } });
    // Glue Factory is overwritten with edited content first, so the check can show that a failed
    // install leaves an existing file whole instead of truncating it.
    writeRaw (glue, edited);
    const auto before = folderEntries (factory);

    std::unique_ptr<QuarvelAudioProcessor> processor;
    {
        ScopedFileSizeLimit limit (tinyFileLimit);
        ASSERT_TRUE (limit.ok);
        processor = std::make_unique<QuarvelAudioProcessor>();
    }
    EXPECT_EQ (readBytes (glue), edited);
    EXPECT_FALSE (factory.getChildFile ("Default.havrel").exists());
    EXPECT_FALSE (factory.getChildFile ("Punchy Pancakes.havrel").exists());
    EXPECT_EQ (folderEntries (factory), before);
    // Default.havrel was never written, so nothing loaded and hpfHz keeps 10.
    EXPECT_EQ (processor->parameterState.getRawParameterValue (ParamIDs::hpfHz)->load(), 10.0f);
}

TEST (FactoryPresetInstall, FifosWhereFactoryFilesGoAreReplacedWithoutBlocking)
{
    const auto factory = expectedPresetsRoot().getChildFile ("Factory");
    ASSERT_TRUE (factory.createDirectory());
    const auto defaultFile = factory.getChildFile ("Default.havrel"), glue = factory.getChildFile ("Glue Factory.havrel");
    // Creates FIFOs with mode 0600 where the factory files go. Opening one for writing would wait
    // for a reader, and blockedOnFifo must report that no such wait happened.
    const auto makeFifo = [] (const juce::File& f) { return mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; };
    ASSERT_TRUE (makeFifo (defaultFile) && makeFifo (glue));

    // The first processor of the process writes the factory presets.
    std::unique_ptr<QuarvelAudioProcessor> first, second;
    EXPECT_FALSE (blockedOnFifo ({ defaultFile, glue }, [&] { first = std::make_unique<QuarvelAudioProcessor>(); }));
    // The FIFO at Glue Factory is now a regular file that the first processor's store can load.
    EXPECT_TRUE (PresetFileSystem::isRegularFile (glue));
    EXPECT_TRUE (first->presetStore->loadPresetFile (glue));

    // A later one only writes the default preset, when there is none: a FIFO is none.
    ASSERT_TRUE (defaultFile.deleteFile() && makeFifo (defaultFile));
    EXPECT_FALSE (blockedOnFifo ({ defaultFile }, [&] { second = std::make_unique<QuarvelAudioProcessor>(); }));
    EXPECT_TRUE (PresetFileSystem::isRegularFile (defaultFile));
    EXPECT_TRUE (second->hasBaseline[0].load()) << "the default preset loaded";
}

TEST (PresetFolders, AFileWhereThePresetsFolderShouldBeBreaksNothing)
{
    // A regular file takes the presets root's place, so no folder beneath it can exist.
    writeRaw (expectedPresetsRoot(), "not a folder");

    QuarvelAudioProcessor processor;
    auto& store = *processor.presetStore;
    // Listing, loading and saving must all fail without touching that file, and the processor
    // still starts with globalMix at 100.
    EXPECT_TRUE (store.listPresetNames().isEmpty());
    EXPECT_FALSE (store.loadPresetFile (store.resolvePresetFile ("Default")));
    juce::String error;
    EXPECT_FALSE (store.savePresetFile (store.userPresetFile ("Anything"), error));
    EXPECT_EQ (readBytes (expectedPresetsRoot()), "not a folder");
    EXPECT_EQ (processor.parameterState.getRawParameterValue (ParamIDs::globalMix)->load(), 100.0f);
}

TEST_F (PresetProcessorFixture, AnUnwritableUserFolderFailsTheSave)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes through folder permissions; the size-limit test covers failed writes";

    // The folder is made writable again before checking that no Locked file was left behind.
    ASSERT_TRUE (store.userFolder.setReadOnly (true));
    juce::String error;
    EXPECT_FALSE (store.savePresetFile (store.userPresetFile ("Locked"), error));
    EXPECT_EQ (error, "Save failed (writeTo returned false).");
    store.userFolder.setReadOnly (false);
    EXPECT_FALSE (store.userPresetFile ("Locked").exists());
}
