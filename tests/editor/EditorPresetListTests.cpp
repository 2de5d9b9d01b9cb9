// The editor's cached preset list, preset keys, fallbacks and the preset-name display.
#include "EditorTestSupport.h"
#include "PresetStore.h"
#include "ui/UiTestSupport.h"

using edtest::EditorFixture;

namespace
{
/** An editor whose store's folder holds exactly the preset files a test writes. */
struct PresetListFixture : EditorFixture
{
    // The store's presets folder. SetUp empties it after the base fixture builds the processor and
    // before open(), so the editor opens on a folder that holds only what each test writes.
    juce::File root;

    void SetUp() override
    {
        EditorFixture::SetUp();
        root = processor->presetStore->presetsRoot;
        clearPresets();
        open();
    }

    void clearPresets()
    {
        // Deleting and recreating the folder drops files left by earlier tests that share this
        // folder, and keeps the root present for write() and fileFor().
        root.deleteRecursively();
        root.createDirectory();
    }

    juce::File fileFor (const juce::String& relativeKey) const
    {
        // Slashes in the key become subfolders: "User/Drums/Snare" maps to root/User/Drums/Snare
        // plus the store's extension.
        return root.getChildFile (relativeKey + PresetStore::fileExtension);
    }

    void write (const juce::String& relativeKey)
    {
        auto f = fileFor (relativeKey);
        // The folders that a nested key names are created before the file is written.
        f.getParentDirectory().createDirectory();
        // The content is a bare element; these tests depend only on which files exist.
        ASSERT_TRUE (f.replaceWithText ("<QUARVELParamsV1/>")) << f.getFullPathName();
    }

    std::vector<std::pair<juce::String, juce::String>> listed()
    {
        // Pairs of key and display name, in the cached list's order, so that one EXPECT_EQ checks
        // both the order and the names.
        std::vector<std::pair<juce::String, juce::String>> out;
        for (const auto& entry : editor->presetList)
            out.emplace_back (entry.key, entry.displayName);
        return out;
    }
};

using Listed = std::vector<std::pair<juce::String, juce::String>>;
} // namespace

TEST_F (PresetListFixture, AnEmptyStoreListsOnlyTheDefault)
{
    // The list is cached, so it is rebuilt explicitly to read the folder as it is now.
    editor->rebuildPresetList();
    EXPECT_TRUE (editor->presetListValid);
    EXPECT_EQ (listed(), (Listed { { "Factory/Default", "Default" } }));
}

TEST_F (PresetListFixture, KeysSortNaturallyIgnoringCaseAndTheMissingDefaultComesLast)
{
    // Sorting ignores letter case ("air" comes before "Punch") and compares digit runs as numbers
    // ("Kick 2" comes before "Kick 10"). The display name is the last part of the key, and a key
    // without a slash, such as "Loose", shows whole. Factory/Default has no file here, so it is
    // appended after the sorted files.
    for (auto key : { "User/Kick 10", "User/Kick 2", "User/Banana", "User/apple", "User/Drums/Snare", "Loose",
                      "Factory/Punch", "Factory/air" })
        write (key);

    editor->rebuildPresetList();
    EXPECT_EQ (listed(), (Listed { { "Factory/air", "air" },
                                   { "Factory/Punch", "Punch" },
                                   { "Loose", "Loose" },
                                   { "User/apple", "apple" },
                                   { "User/Banana", "Banana" },
                                   { "User/Drums/Snare", "Snare" },
                                   { "User/Kick 2", "Kick 2" },
                                   { "User/Kick 10", "Kick 10" },
                                   { "Factory/Default", "Default" } }));
}

TEST_F (PresetListFixture, ADefaultInOtherLetterCaseIsNotAddedTwice)
{
    // A default in another letter case counts as the default, so none is appended. Both the key
    // and the name keep the file's own case.
    write ("factory/default");
    write ("User/Kick");
    editor->rebuildPresetList();
    EXPECT_EQ (listed(), (Listed { { "factory/default", "default" }, { "User/Kick", "Kick" } }));
}

TEST_F (PresetListFixture, KeysAreTrimmedAndBlankOnesDropped)
{
    // " Kick " lists as "Kick", and a name of spaces alone trims to nothing and is dropped.
    write (" Kick ");
    write ("User/Snare ");
    write ("   ");
    editor->rebuildPresetList();
    EXPECT_EQ (listed(), (Listed { { "Kick", "Kick" }, { "User/Snare", "Snare" }, { "Factory/Default", "Default" } }));
}

TEST_F (PresetListFixture, WithoutAStoreNothingIsListedOrFound)
{
    write ("User/Kick");
    // A stale entry is pushed before the store goes. A rebuild without a store leaves the list as
    // it was and marks it invalid, while lookups give an empty file or false.
    editor->presetList.push_back ({ "User/Old", "Old" });
    editor->presetStore = nullptr;

    editor->rebuildPresetList();
    EXPECT_FALSE (editor->presetListValid);
    EXPECT_EQ (listed(), (Listed { { "User/Old", "Old" } }));
    EXPECT_EQ (editor->presetFileForKey ("User/Kick"), juce::File());
    EXPECT_FALSE (editor->presetFileExists ("User/Kick"));
    EXPECT_EQ (editor->fallbackPresetKey(), "Factory/Default");
}

TEST_F (PresetListFixture, KeyFilesResolveThroughTheStore)
{
    write ("User/Kick");
    // A directory named like a preset file, which presetFileExists must not count as a preset.
    fileFor ("User/Folder").createDirectory();

    EXPECT_EQ (editor->presetFileForKey ("User/Kick"), fileFor ("User/Kick"));
    EXPECT_EQ (editor->presetFileForKey (""), juce::File());
    EXPECT_TRUE (editor->presetFileExists ("User/Kick"));
    EXPECT_TRUE (editor->presetFileExists ("Kick")) << "a bare name is looked up in User";
    EXPECT_FALSE (editor->presetFileExists ("User/Snare"));
    EXPECT_FALSE (editor->presetFileExists ("User/Folder")) << "a directory is not a preset";
    EXPECT_FALSE (editor->presetFileExists ("../outside"));
}

TEST_F (PresetListFixture, FallbackPrefersTheDefaultThenTheFirstListedFileThatExists)
{
    write ("User/B");
    write ("User/A");
    write ("User/Default");
    write ("Factory/Default");

    // At build time the list reads Factory/Default, User/A, User/B, User/Default, and the first
    // fallback lookup builds it.
    EXPECT_EQ (editor->fallbackPresetKey(), "Factory/Default");
    EXPECT_TRUE (editor->presetListValid) << "the first lookup reads the list";

    fileFor ("Factory/Default").deleteFile();
    EXPECT_EQ (editor->fallbackPresetKey(), "Default") << "a bare name the store finds in User";

    // The list is cached: files removed since are skipped, files added since are not seen.
    fileFor ("User/Default").deleteFile();
    // Trace: Factory/Default, User/A and User/Default are gone, and "User/0 New" would sort first
    // but is not in the cache. User/B is therefore the first listed file that still exists.
    fileFor ("User/A").deleteFile();
    write ("User/0 New");
    EXPECT_EQ (editor->fallbackPresetKey(), "User/B");

    fileFor ("User/B").deleteFile();
    // When no listed file exists, the default key is returned anyway.
    EXPECT_EQ (editor->fallbackPresetKey(), "Factory/Default") << "even with its file missing";
}

TEST (PresetKeys, SplitTakesTheFirstAndLastPartOnlyWhenBothAreThere)
{
    struct Case { const char* key; bool splits; const char* category; const char* name; };
    const Case cases[] = {
        { "User/Kick", true, "User", "Kick" },
        { "User/Drums/Kick", true, "User", "Kick" },
        { "Loose", false, "c", "n" },
        { "/Kick", false, "c", "n" },
        { "Kick/", false, "c", "n" },
        { "", false, "c", "n" },
        { "Drums/Kit/", false, "Drums", "" },
        { "a/b", true, "a", "b" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        // The outputs start as "c" and "n" to show which cases leave them untouched. "Drums/Kit/"
        // returns false yet still writes "Drums" and an empty name.
        juce::String category ("c"), name ("n");
        EXPECT_EQ (splitPresetKey (c.key, category, name), c.splits);
        EXPECT_EQ (category, c.category);
        EXPECT_EQ (name, c.name);
    }
}

TEST (PresetKeys, FactoryKeysAreRecognisedInAnyLetterCase)
{
    // Only the first part counts, compared in any case and with its slash: "Factory" alone,
    // "Factoryx/X" and the nested "User/Factory/X" are not factory keys.
    EXPECT_TRUE (isFactoryPresetKey ("Factory/Default"));
    EXPECT_TRUE (isFactoryPresetKey ("factory/punch"));
    EXPECT_TRUE (isFactoryPresetKey ("FACTORY/X"));
    EXPECT_FALSE (isFactoryPresetKey ("Factory"));
    EXPECT_FALSE (isFactoryPresetKey ("User/Factory/X"));
    EXPECT_FALSE (isFactoryPresetKey ("Factoryx/X"));
}

TEST_F (PresetListFixture, SlotKeyComesFromTheProcessorThenFromTheStateTree)
{
    auto& mirrors = editor->slotMirrors;

    processor->setSlotPresetName (1, "User/Kick");
    editor->refreshSlotPresetKey (1);
    // Slot 0 keeps the key it had on opening.
    EXPECT_EQ (mirrors[1].presetKey, "User/Kick");
    EXPECT_EQ (mirrors[0].presetKey, "Factory/Default");

    // Out-of-range slots change nothing.
    processor->setSlotPresetName (0, "User/Snare");
    // With two slots, 2 and -1 are out of range, and slot 0's new processor name is not read.
    editor->refreshSlotPresetKey (2);
    editor->refreshSlotPresetKey (-1);
    EXPECT_EQ (mirrors[0].presetKey, "Factory/Default");
    EXPECT_EQ (mirrors[1].presetKey, "User/Kick");

    // A blank processor name falls through to the state's own property, trimmed...
    processor->presetName[1] = "   ";
    processor->parameterState.state.setProperty ("presetName", "  User/Tree  ", nullptr);
    editor->refreshSlotPresetKey (1);
    EXPECT_EQ (mirrors[1].presetKey, "User/Tree");

    // ...and with neither the key stays.
    processor->parameterState.state.removeProperty ("presetName", nullptr);
    processor->presetName[1] = {};
    editor->refreshSlotPresetKey (1);
    EXPECT_EQ (mirrors[1].presetKey, "User/Tree");
}

TEST_F (PresetListFixture, NameDisplayShowsTheNamePartPaddedWithTheEditedMark)
{
    auto& e = *editor;
    const juce::String longName ("Late Night Vocal Bus Wide");
    const juce::String sixtyFour ("Late Night Vocal Bus Wide With Air On Top And Glue For The Choir");

    // drawnEnd: how the drawn glyphs end when the name is cut; null when it is drawn whole.
    struct Case { int slot; juce::String key; bool dirty; juce::String shown; const char* drawnEnd; };
    // The shown text pads the name with a space on each side and adds " * " when the slot is
    // edited. A key that does not split shows whole once trimmed, and a blank key shows "Default".
    const Case cases[] = {
        { 0, "", false, " Default ", nullptr },
        { 0, "   ", false, " Default ", nullptr },
        { 0, "User/Kick", true, " Kick * ", nullptr },
        { 0, "  User/Drums/Kick  ", false, " Kick ", nullptr },
        { 0, "Loose", false, " Loose ", nullptr },
        { 0, "Drums/Kit/", false, " Drums/Kit/ ", nullptr },
        { 0, "/Kick", true, " /Kick * ", nullptr },
        { 1, "Factory/Punch", false, " Punch ", nullptr },
        { 0, "User/" + longName, false, " " + longName + " ", "..." },
        { 0, "User/" + longName, true, " " + longName + " * ", "...*" },
        { 1, "User/" + sixtyFour, true, " " + sixtyFour + " * ", "...*" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        e.activeSlot = c.slot;
        e.slotMirrors[(size_t) c.slot].presetKey = c.key;
        e.slotMirrors[(size_t) c.slot].dirty = c.dirty;
        // The other slot gets a different key, so the display must read the active slot's mirror.
        e.slotMirrors[(size_t) (1 - c.slot)].presetKey = "User/Other";
        // Stale properties are set so the test can check that the update removes them.
        e.presetNameButton.getProperties().set ("presetTag", "x");
        e.presetNameButton.getProperties().set ("presetName", "y");

        e.updatePresetNameDisplay();
        EXPECT_EQ (e.presetNameButton.getButtonText(), c.shown);
        EXPECT_FALSE (e.presetNameButton.getProperties().contains ("presetTag"));
        EXPECT_FALSE (e.presetNameButton.getProperties().contains ("presetName"));

        // What the button draws: the name shortened, never the edited mark.
        const auto drawn = uitest::renderDrawnText (e.presetNameButton, e.presetNameButton.font, c.shown);
        // A whole name is compared with the shown text without spaces, while a cut name is checked
        // only by how its glyphs start and end.
        if (c.drawnEnd == nullptr)
            EXPECT_EQ (drawn.text, c.shown.removeCharacters (" "));
        else
            EXPECT_TRUE (drawn.text.startsWith ("LateNightVocal") && drawn.text.endsWith (c.drawnEnd)) << drawn.text;
    }

    // The snapshot shows the last case: slot 1 with the long edited name.
    edtest::writePng (e.createComponentSnapshot (e.getLocalBounds()),
                      edtest::outputDir().getChildFile ("editor-long-edited-preset-name.png"));
}
