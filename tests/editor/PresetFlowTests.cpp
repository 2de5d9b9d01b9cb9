// Loading, saving and deleting presets from the editor, with the dialogs answered by the test.
#include "EditorPresetTestSupport.h"
#include "PresetFileSystem.h"
#include "processor/PresetTestSupport.h"

#include <csignal>
#include <cstring>
#include <map>
#include <sys/resource.h>

using namespace edtest;

namespace
{
constexpr float tolerance = 1.0e-3f;

// Returns the editor's mirror of whichever slot is active, by indexing slotMirrors with
// activeSlot. The editor's activeSlot must already be a valid index, so callers must keep it in
// step with the processor, as switchSlot below does.
SlotMirror& activeMirror (QuarvelAudioProcessorEditor& e) { return e.slotMirrors[(size_t) e.activeSlot]; }

// Reads the slot name the processor records, as opposed to the editor's mirror, so tests can check
// that both sides agree. getSlotPresetNames fills both slots at once, and slot selects one of
// them. It must be 0 or 1 because the array has two entries.
juce::String processorSlotName (QuarvelAudioProcessor& p, int slot)
{
    juce::String names[2];
    p.getSlotPresetNames (names[0], names[1]);
    return names[slot];
}

/** What the slot-switch command does, for the tests that switch slots mid-flow. */
void switchSlot (QuarvelAudioProcessorEditor& e, QuarvelAudioProcessor& p, int slot)
{
    // The processor is switched first, and the editor follows only if that succeeded. ASSERT_TRUE
    // inside a void helper returns from this helper on failure, not from the calling test, so the
    // test continues with the editor left unswitched.
    ASSERT_TRUE (slot == 0 ? p.switchToSlotA() : p.switchToSlotB());
    // The editor's own record of the active slot is set before the view is refreshed for that
    // slot, so activeMirror and the refreshed view name the same slot.
    e.activeSlot = slot;
    e.refreshSlotView (slot);
}

/** Makes every file write of this process fail past a few bytes while it lives. */
struct FileSizeLimit
{
    // The file-size limits in force before construction, soft and hard, which the destructor puts
    // back.
    rlimit saved {};
    // The SIGXFSZ disposition in force before construction, restored by the destructor so later
    // tests get the process's usual behaviour back.
    void (*savedHandler) (int) = nullptr;

    FileSizeLimit()
    {
        // Taken before anything changes, so the destructor can restore exactly what was there.
        getrlimit (RLIMIT_FSIZE, &saved);
        // Ignoring the signal before the limit is lowered means there is no moment when a write
        // over the limit would meet the default action.
        savedHandler = std::signal (SIGXFSZ, SIG_IGN); // a failed write instead of a killed process
        // A soft limit of 16 bytes, so any preset write beyond that fails with an error. The hard
        // limit is left as it was, because a process without privileges cannot raise its hard
        // limit again once lowered.
        rlimit limit { 16, saved.rlim_max };
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        // The limit is restored before the handler, so the 16-byte limit never holds while SIGXFSZ
        // has its default action again.
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, savedHandler);
    }
};

// True when some entry of the editor's preset list has exactly this key. juce::String equality is
// case-sensitive, so keys that differ only in case or spacing count as unlisted.
bool isListed (const QuarvelAudioProcessorEditor& e, const juce::String& key)
{
    return std::any_of (e.presetList.begin(), e.presetList.end(), [&key] (const PresetEntry& entry) { return entry.key == key; });
}
} // namespace

//==============================================================================
using PresetLoad = PresetFixture;

// Bypass is live state, not preset content. Each case loads a file saved under the opposite bypass
// and checks that the live bypass survives while the mix comes from the file. For example,
// User/BypassOn was saved with bypass 1, is loaded under a live 0, and must leave bypass at 0 and
// the mix at 0.25.
TEST_F (PresetLoad, KeepsBypassAsItWasWhateverTheFileHolds)
{
    auto& p = *processor;
    // Each file is written with a bypass opposite to the live value it will later be loaded under,
    // so a load that applied the file's bypass would flip it.
    setParameter (p, ParamIDs::bypassOn, 1.0f);
    writeUserPreset (p, "BypassOn", ParamIDs::globalMix, 0.25f);
    setParameter (p, ParamIDs::bypassOn, 0.0f);
    writeUserPreset (p, "BypassOff", ParamIDs::globalMix, 0.75f);

    auto& e = open();
    struct Case { float liveBypass; const char* key; float mix; };
    for (auto c : { Case { 0.0f, "User/BypassOn", 0.25f }, Case { 1.0f, "User/BypassOff", 0.75f } })
    {
        SCOPED_TRACE (c.key);
        setParameter (p, ParamIDs::bypassOn, c.liveBypass);
        // The mix is reset each round to 0.5, a value neither file holds, so reading 0.25 or 0.75
        // afterwards proves that this load applied its file.
        setParameter (p, ParamIDs::globalMix, 0.5f);
        // Hidden first, so visibility after the load can only come from this load.
        e.presetLoadFlash.setVisible (false);

        e.loadPresetIntoActiveSlot (c.key);

        EXPECT_EQ (parameterValue (p, ParamIDs::bypassOn), c.liveBypass);
        EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix), c.mix, tolerance); // the preset itself applied
        EXPECT_EQ (activeMirror (e).presetKey, c.key);
        EXPECT_EQ (processorSlotName (p, e.activeSlot), c.key);
        // A successful load records a baseline for the slot, and the dirty flag checked next
        // compares the live settings against it.
        EXPECT_TRUE (activeMirror (e).hasBaseline);
        EXPECT_FALSE (p.dirty[e.activeSlot].load());
        EXPECT_TRUE (e.presetLoadFlash.isVisible());
        // The flash covers exactly the name button, not some other area.
        EXPECT_EQ (e.presetLoadFlash.getBounds(), e.presetNameButton.getBounds());
    }
    // The last load in the loop was BypassOff. The button shows the name without its "User/"
    // folder, padded by one space on each side.
    EXPECT_EQ (e.presetNameButton.getButtonText(), " BypassOff ");
}

// A key of only spaces and a key naming no file both end on Factory/Default with that preset's
// parameter values, here checked through the mix's default.
TEST_F (PresetLoad, FallsBackToTheDefaultForEmptyAndMissingKeys)
{
    auto& p = *processor;
    writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.25f);
    auto& e = open();

    for (auto key : { "   ", "User/Gone" })
    {
        SCOPED_TRACE (key);
        // Kick is reloaded every round so the fallback is seen moving the mix away from 0.25,
        // rather than the default from the previous round simply staying in place.
        e.loadPresetIntoActiveSlot ("User/Kick");
        ASSERT_NEAR (parameterValue (p, ParamIDs::globalMix), 0.25f, tolerance);

        e.loadPresetIntoActiveSlot (key);

        EXPECT_EQ (activeMirror (e).presetKey, "Factory/Default");
        EXPECT_EQ (processorSlotName (p, e.activeSlot), "Factory/Default");
        EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix),
                     p.parameterState.getParameter (ParamIDs::globalMix)->getDefaultValue(), tolerance);
        EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");
    }
}

// A preset file that cannot be parsed changes nothing: key, processor name, live mix, dirty flag,
// baseline and load flash all stay as they were after the edit on Kick.
TEST_F (PresetLoad, AFileThatCannotBeAppliedIsNotShownAsLoaded)
{
    auto& p = *processor;
    writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.25f);
    // Writes text that is not a preset into the user folder under the name Broken, so the key
    // User/Broken finds a file that exists.
    ASSERT_TRUE (storeOf (p).userPresetFile ("Broken").replaceWithText ("not a preset"));

    auto& e = open();
    e.loadPresetIntoActiveSlot ("User/Kick");
    setParameter (p, ParamIDs::globalMix, 0.6f); // an edit: the slot is dirty against Kick's baseline
    const int slot = e.activeSlot;
    ASSERT_TRUE (p.dirty[slot].load());
    // Snapshot of the mix's baseline entry. It is compared with EXPECT_EQ rather than EXPECT_NEAR
    // below, because a failed load must leave it exactly untouched.
    const auto baselineBefore = p.baseline[slot][11].load(); // globalMix in slot order
    // Hidden so that a flash after the failed load would show up as visible.
    e.presetLoadFlash.setVisible (false);

    e.loadPresetIntoActiveSlot ("User/Broken");

    EXPECT_EQ (activeMirror (e).presetKey, "User/Kick");
    EXPECT_EQ (processorSlotName (p, slot), "User/Kick");
    EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix), 0.6f, tolerance);
    EXPECT_TRUE (p.dirty[slot].load());
    EXPECT_EQ (p.baseline[slot][11].load(), baselineBefore);
    EXPECT_FALSE (e.presetLoadFlash.isVisible());
}

// Two presets, Tom and Tom.havrel, whose file names differ only by one extra extension. The key
// User/Tom.havrel must load and delete Tom.havrel.havrel and leave Tom alone.
TEST_F (PresetLoad, APresetNamedWithTheExtensionLoadsAndDeletesAsItself)
{
    // Older versions saved "Tom.havrel" as Tom.havrel.havrel, beside a preset Tom.
    auto& p = *processor;
    const auto tom = writeUserPreset (p, "Tom", ParamIDs::globalMix, 0.7f);
    const auto older = writeUserPreset (p, "Tom.havrel", ParamIDs::globalMix, 0.3f);
    // writeUserPreset appended the extension even though the name already ended in it.
    ASSERT_EQ (older.getFileName(), "Tom.havrel.havrel");
    auto& e = open();
    // Records the dialogs the editor opens while it lives. answer(1) confirms and answer(0)
    // cancels, as the overwrite test below shows.
    DialogRecorder dialogs;
    // Rebuilt so that files written before the editor opened, including the double-extension one,
    // are listed.
    e.rebuildPresetList();
    EXPECT_TRUE (isListed (e, "User/Tom"));
    EXPECT_TRUE (isListed (e, "User/Tom.havrel"));

    setParameter (p, ParamIDs::globalMix, 0.5f);
    e.loadPresetIntoActiveSlot ("User/Tom.havrel");
    EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix), 0.3f, tolerance);
    EXPECT_EQ (activeMirror (e).presetKey, "User/Tom.havrel");
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Tom.havrel ");

    // Asks first. The answer on the next line confirms, and only the double-extension file may go.
    e.confirmDeletePreset();
    dialogs.answer (1);
    EXPECT_FALSE (older.existsAsFile());
    EXPECT_TRUE (tom.existsAsFile());
}

// Entries in the user folder that are not regular files, a FIFO, a dangling link and others, are
// left out of the list and load nothing. Saving over the FIFO's name replaces it with a real
// preset file.
TEST_F (PresetLoad, EntriesThatAreNotFilesAreNotListedAndLoadNothing)
{
    auto& p = *processor;
    writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.25f);
    NotAFileEntries entries (storeOf (p).userFolder);
    // false when the fixture could not create these entries on this system.
    ASSERT_TRUE (entries.ok);
    auto& e = open();
    DialogRecorder dialogs;

    // Rebuilt after the entries were made, so leaving them out is the list's doing.
    e.rebuildPresetList();
    EXPECT_TRUE (isListed (e, "User/Kick"));
    for (const auto& f : entries.all())
        EXPECT_FALSE (isListed (e, "User/" + f.getFileNameWithoutExtension())) << f.getFileName();

    e.loadPresetIntoActiveSlot ("User/Kick");
    setParameter (p, ParamIDs::globalMix, 0.6f);
    const int slot = e.activeSlot;
    // The slot is dirty from the 0.6 edit, and each failed load below must leave it so.
    ASSERT_TRUE (p.dirty[slot].load());

    // The dangling link counts as a missing preset, which falls back to the default, so it is left out.
    for (const auto& f : { entries.fifo, entries.zero, entries.null })
    {
        SCOPED_TRACE (f.getFileName());
        // Opening a FIFO for reading waits until a writer appears, so a load that tried to read it
        // would hang. blockedOnFifo runs the load and reports whether that happened.
        EXPECT_FALSE (blockedOnFifo ({ entries.fifo }, [&] { e.loadPresetIntoActiveSlot ("User/" + f.getFileNameWithoutExtension()); }));
        EXPECT_EQ (activeMirror (e).presetKey, "User/Kick");
        EXPECT_EQ (processorSlotName (p, slot), "User/Kick");
        EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix), 0.6f, tolerance);
        EXPECT_TRUE (p.dirty[slot].load());
    }

    // Saving under the FIFO's name asks first, then puts a preset file in its place.
    setParameter (p, ParamIDs::globalMix, 0.4f);
    // The Save dialog opens here, but the typed name and the answers come inside the guarded
    // lambda, where the write over the FIFO happens.
    e.showSavePresetDialog();
    EXPECT_FALSE (blockedOnFifo ({ entries.fifo }, [&]
    {
        // Confirms the typed name Pipe, which matches the FIFO's entry, so the overwrite question
        // must follow. The ASSERT leaves only the lambda if it fails.
        dialogs.answerName (1, "Pipe");
        ASSERT_EQ (dialogs.last().title, "Overwrite Preset");
        dialogs.answer (1);
    }));
    // After the confirmed overwrite the path holds a regular file instead of the FIFO.
    EXPECT_TRUE (PresetFileSystem::isRegularFile (entries.fifo));
    EXPECT_EQ (activeMirror (e).presetKey, "User/Pipe");
    EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix), 0.4f, tolerance);
    // Saving takes the live settings as the new baseline, so the slot is clean at 0.4.
    EXPECT_FALSE (p.dirty[slot].load());
}

//==============================================================================
using PresetSave = PresetFixture;

// The proposed name is the active key's name part, trimmed. Any key starting with "factory/" in
// any case, and the empty key, propose "My Preset" instead. For example, "  Loose " with no folder
// proposes "Loose".
TEST_F (PresetSave, ProposesTheActivePresetsNameUnlessItIsAFactoryPreset)
{
    auto& e = open();
    DialogRecorder dialogs;

    struct Case { const char* activeKey; const char* proposed; };
    for (auto c : { Case { "User/Kick", "Kick" }, Case { "Factory/Default", "My Preset" }, Case { "", "My Preset" },
                    Case { "  Loose ", "Loose" }, Case { "factory/Glue", "My Preset" } })
    {
        SCOPED_TRACE (c.activeKey);
        // Set directly on the mirror, without loading, so only the proposal is exercised and no
        // file needs to exist.
        activeMirror (e).presetKey = c.activeKey;
        e.showSavePresetDialog();
        // Checked before last() so an empty record fails here instead of reading an entry that is
        // not there.
        ASSERT_FALSE (dialogs.asked.empty());
        EXPECT_EQ (dialogs.last().title, "Save Preset");
        EXPECT_EQ (dialogs.last().message, "Enter a name for the new preset");
        EXPECT_EQ (dialogs.last().initialText, c.proposed);
    }
}

// Each refused name brings a one-button notice, with an empty cancel text, that says why. After
// all three attempts the user folder holds no file and the active key is still the default that
// open() leaves.
TEST_F (PresetSave, RefusedNamesExplainWhyAndSaveNothing)
{
    auto& e = open();
    DialogRecorder dialogs;

    struct Case { const char* typed; const char* message; };
    for (auto c : { Case { "   ", "Preset name is invalid." }, Case { "..", "Preset name is invalid." },
                    Case { "com3", "Preset name is reserved on Windows." } })
    {
        SCOPED_TRACE (c.typed);
        e.showSavePresetDialog();
        // answerName(1, text) types the name and confirms it in the Save dialog.
        dialogs.answerName (1, c.typed);
        EXPECT_EQ (dialogs.last().title, "Invalid Name");
        EXPECT_EQ (dialogs.last().message, c.message);
        EXPECT_EQ (dialogs.last().confirmText, "OK");
        EXPECT_EQ (dialogs.last().cancelText, "");
    }
    EXPECT_TRUE (storeOf (*processor).userFolder.findChildFiles (juce::File::findFiles, false).isEmpty());
    EXPECT_EQ (activeMirror (e).presetKey, "Factory/Default");
}

// "  Big:Kick  " is cleaned to "Big Kick": the outer spaces are trimmed and the colon becomes a
// space. The preset is saved under that name and becomes the active, clean preset with the live
// settings unchanged.
TEST_F (PresetSave, SavesTheCleanedNameAndMakesItTheActivePreset)
{
    auto& p = *processor;
    auto& e = open();
    DialogRecorder dialogs;
    setParameter (p, ParamIDs::globalMix, 0.3f);
    setParameter (p, ParamIDs::bypassOn, 1.0f);

    e.showSavePresetDialog();
    dialogs.answerName (1, "  Big:Kick  ");

    // Only the Save dialog was opened, so no notice and no overwrite question followed the name.
    ASSERT_EQ (dialogs.asked.size(), 1u); // no notice, no question
    EXPECT_TRUE (storeOf (p).userPresetFile ("Big Kick").existsAsFile());
    EXPECT_EQ (activeMirror (e).presetKey, "User/Big Kick");
    EXPECT_EQ (processorSlotName (p, e.activeSlot), "User/Big Kick");
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Big Kick ");
    // The live bypass of 1 stays as it was through the save.
    EXPECT_EQ (parameterValue (p, ParamIDs::bypassOn), 1.0f);
    EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix), 0.3f, tolerance);
    EXPECT_FALSE (p.dirty[e.activeSlot].load());
    // A successful save flashes the name, as a load does.
    EXPECT_TRUE (e.presetLoadFlash.isVisible());

    EXPECT_TRUE (isListed (e, "User/Big Kick"));
}

// Cancelling leaves the old file text and the default key. Confirming rewrites the file and makes
// User/Kick active with the live mix. The cancel round runs first, so oldText still describes the
// file when it is checked.
TEST_F (PresetSave, AnExistingNameAsksBeforeOverwriting)
{
    auto& p = *processor;
    const auto file = writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.2f);
    const auto oldText = file.loadFileAsString();
    auto& e = open();
    DialogRecorder dialogs;

    for (int answer : { 0, 1 })
    {
        SCOPED_TRACE (answer);
        // 0.7 differs from the 0.2 that Kick was written with, so a rewrite changes the file text.
        setParameter (p, ParamIDs::globalMix, 0.7f);
        e.showSavePresetDialog();
        dialogs.answerName (1, "Kick");

        ASSERT_EQ (dialogs.last().title, "Overwrite Preset");
        EXPECT_EQ (dialogs.last().message, "\"Kick\" already exists. Overwrite it?");
        EXPECT_EQ (dialogs.last().confirmText, "Overwrite");
        EXPECT_EQ (dialogs.last().cancelText, "Cancel");
        dialogs.answer (answer);

        if (answer == 0)
        {
            EXPECT_EQ (file.loadFileAsString(), oldText);
            EXPECT_EQ (activeMirror (e).presetKey, "Factory/Default");
        }
        else
        {
            EXPECT_NE (file.loadFileAsString(), oldText);
            EXPECT_EQ (activeMirror (e).presetKey, "User/Kick");
            EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix), 0.7f, tolerance);
        }
    }
}

TEST_F (PresetSave, EveryTypedNameSavesLoadsAndDeletesItsOwnFile)
{
    auto& p = *processor;
    auto& e = open();
    DialogRecorder dialogs;
    const auto& store = storeOf (p);

    // 62 four-byte characters make a 255-byte file name, the longest the file system takes.
    const auto emoji = [] (int count) { return juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x98\x80"), count); };

    // name is the preset name the save must produce, and asksToOverwrite is true exactly for cases
    // whose name cleans to Kick. Extensions are stripped in any case, trailing " ." is trimmed,
    // and an extension followed by more text is kept. The emoji names check lengths up to the file
    // system's limit.
    struct Case { juce::String typed, name; bool asksToOverwrite; };
    for (auto c : { Case { "Kick.havrel.havrel", "Kick", true }, Case { " Kick.HAVREL.havrel ", "Kick", true },
                    Case { "Kick.havrel .", "Kick", true }, Case { "Kick.havrel x", "Kick.havrel x", false },
                    Case { "Snare.havrel.havrel", "Snare", false }, Case { emoji (59), emoji (59), false },
                    Case { emoji (62) + ".havrel", emoji (62), false } })
    {
        SCOPED_TRACE (c.typed);
        // Kick is rewritten each round, because clearUserPresets at the end of the round removes
        // every user preset.
        const auto kick = writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.2f);
        // Loads the default so that neither the proposed name nor the active key carries over from
        // the previous round.
        e.loadPresetIntoActiveSlot ("Factory/Default");
        // 0.6 marks what this save stores. Kick holds 0.2, so reading 0.6 back below proves the
        // saved file was loaded and not Kick.
        setParameter (p, ParamIDs::globalMix, 0.6f);

        e.showSavePresetDialog();
        dialogs.answerName (1, c.typed);
        if (c.asksToOverwrite)
        {
            ASSERT_EQ (dialogs.last().title, "Overwrite Preset");
            EXPECT_EQ (dialogs.last().message, "\"" + juce::String (c.name) + "\" already exists. Overwrite it?");
            dialogs.answer (1);
        }
        else
        {
            // The Save dialog is still the last one, so nothing else was opened after the name was
            // confirmed.
            EXPECT_EQ (dialogs.last().title, "Save Preset") << "no question, no notice";
        }

        const auto key = "User/" + juce::String (c.name);
        const auto file = store.userPresetFile (c.name);
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (activeMirror (e).presetKey, key);
        EXPECT_EQ (processorSlotName (p, e.activeSlot), key);
        EXPECT_EQ (e.presetNameButton.getButtonText(), " " + juce::String (c.name) + " ");
        EXPECT_TRUE (isListed (e, key));

        // The slot's preset loads back what was saved, not Kick.
        setParameter (p, ParamIDs::globalMix, 0.9f);
        e.loadPresetIntoActiveSlot (key);
        EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix), 0.6f, tolerance);
        EXPECT_EQ (activeMirror (e).presetKey, key);

        e.confirmDeletePreset();
        // The question names the full key with its folder.
        ASSERT_EQ (dialogs.last().message, "Are you sure you want to permanently delete\n\"" + key + "\"?");
        dialogs.answer (1);
        EXPECT_FALSE (file.existsAsFile());
        // When the save overwrote Kick, Kick's file is the one just deleted, so it is gone;
        // otherwise Kick must remain.
        EXPECT_EQ (kick.existsAsFile(), ! c.asksToOverwrite) << "only the preset saved is deleted";
        // Leaves the user folder empty so the next round starts with only the Kick it writes.
        clearUserPresets (p);
    }
}

TEST_F (PresetSave, AFailedWriteIsReportedAndNeverLoadsAnOlderFile)
{
    auto& p = *processor;
    const auto file = writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.2f);
    const auto oldText = file.loadFileAsString();
    auto& e = open();
    DialogRecorder dialogs;
    // Snapshot of the folder's entries, so that afterwards no partial or extra file from the
    // failed writes can be left behind.
    const auto before = folderEntries (storeOf (p).userFolder);

    struct Case { const char* name; bool exists; };
    for (auto c : { Case { "Kick", true }, Case { "Fresh", false } }) // over an older file, and a new name
    {
        SCOPED_TRACE (c.name);
        setParameter (p, ParamIDs::globalMix, 0.7f);
        e.showSavePresetDialog();
        {
            // The limit is scoped to answering, so only the save's write runs under it. It is
            // lifted before the later checks and before the next round.
            const FileSizeLimit writesFail;
            dialogs.answerName (1, c.name);
            if (c.exists)
            {
                ASSERT_EQ (dialogs.last().title, "Overwrite Preset");
                dialogs.answer (1);
            }
        }

        // The failure is reported in a one-button notice.
        EXPECT_EQ (dialogs.last().title, "Save Failed");
        EXPECT_EQ (dialogs.last().message, "Could not write the preset file.\n\nPlease try a different name.");
        EXPECT_EQ (dialogs.last().confirmText, "OK");
        EXPECT_EQ (dialogs.last().cancelText, "");
        // A failed save neither names the slot after the typed name nor falls back to loading
        // Kick's file on disk.
        EXPECT_EQ (activeMirror (e).presetKey, "Factory/Default");
        EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix), 0.7f, tolerance); // live settings kept
    }
    // Kick's text is intact, and the folder listing matches the snapshot, so no truncated Kick and
    // no Fresh file remain.
    EXPECT_EQ (file.loadFileAsString(), oldText);
    EXPECT_EQ (folderEntries (storeOf (p).userFolder), before);
}

//==============================================================================
using PresetDelete = PresetFixture;

// With no key, or a key in the factory folder (matched in any case), delete gives a one-button
// notice instead of a question.
TEST_F (PresetDelete, NoticesForNoPresetAndFactoryPresets)
{
    auto& e = open();
    DialogRecorder dialogs;

    struct Case { const char* key; const char* message; };
    for (auto c : { Case { "", "No preset selected. Select a preset to delete." },
                    Case { "Factory/Default", "Factory presets cannot be deleted." },
                    Case { "factory/Glue Factory", "Factory presets cannot be deleted." } })
    {
        SCOPED_TRACE (c.key);
        activeMirror (e).presetKey = c.key;
        e.confirmDeletePreset();
        ASSERT_FALSE (dialogs.asked.empty());
        EXPECT_EQ (dialogs.last().title, "Delete Preset");
        EXPECT_EQ (dialogs.last().message, c.message);
        EXPECT_EQ (dialogs.last().confirmText, "OK");
        EXPECT_EQ (dialogs.last().cancelText, "");
    }
    // The factory folder still holds all five of its files after the notices.
    EXPECT_EQ (storeOf (*processor).factoryFolder.findChildFiles (juce::File::findFiles, false).size(), 5);
}

// Cancelling the question leaves file and key. Confirming removes the file, loads Factory/Default
// with its default mix and rebuilds the list without the preset.
TEST_F (PresetDelete, ConfirmedDeleteRemovesTheFileAndLoadsTheDefault)
{
    auto& p = *processor;
    const auto file = writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.2f);
    auto& e = open();
    DialogRecorder dialogs;
    e.loadPresetIntoActiveSlot ("User/Kick");

    e.confirmDeletePreset();
    // Exactly one dialog, the question, has been opened.
    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.last().title, "Delete Preset");
    EXPECT_EQ (dialogs.last().message, "Are you sure you want to permanently delete\n\"User/Kick\"?");
    EXPECT_EQ (dialogs.last().confirmText, "Delete");
    EXPECT_EQ (dialogs.last().cancelText, "Cancel");

    dialogs.answer (0);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (activeMirror (e).presetKey, "User/Kick");

    e.confirmDeletePreset();
    dialogs.answer (1);
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_EQ (activeMirror (e).presetKey, "Factory/Default");
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");
    EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix),
                 p.parameterState.getParameter (ParamIDs::globalMix)->getDefaultValue(), tolerance);
    EXPECT_FALSE (isListed (e, "User/Kick"));
}

// A key without a folder, "Loose", deletes User/Loose and leaves the file of the same name
// directly under the presets root.
TEST_F (PresetDelete, ALooseKeyDeletesTheUserPresetOfThatNameNeverTheLooseFile)
{
    auto& p = *processor;
    const auto user = writeUserPreset (p, "Loose", ParamIDs::globalMix, 0.2f);
    const auto loose = storeOf (p).presetsRoot.getChildFile ("Loose.havrel");
    // Both files have the same contents, so only their location tells which one the delete
    // removed.
    ASSERT_TRUE (user.copyFileTo (loose));
    auto& e = open();
    DialogRecorder dialogs;

    activeMirror (e).presetKey = "Loose";
    e.confirmDeletePreset();
    dialogs.answer (1);

    EXPECT_FALSE (user.existsAsFile());
    EXPECT_TRUE (loose.existsAsFile());
}

// Each case deletes the file the question stands for before answering. The answer must then act as
// for any missing preset: load the default, open no notice, and leave Tom's file and listing
// untouched.
TEST_F (PresetDelete, APresetRemovedWhileTheQuestionIsOpenDeletesNoOtherPreset)
{
    // Another instance removes the file before the answer. "User/Tom.havrel" is Tom.havrel.havrel (as
    // older versions saved it): its answer must end as for any preset already gone, never reach Tom.
    auto& p = *processor;
    const auto tom = writeUserPreset (p, "Tom", ParamIDs::globalMix, 0.7f);
    const auto tomText = tom.loadFileAsString();
    const auto older = writeUserPreset (p, "Tom.havrel", ParamIDs::globalMix, 0.3f);
    const auto kick = writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.2f);
    auto& e = open();
    DialogRecorder dialogs;

    struct Case { const char* key; juce::File removed; };
    for (const auto& c : { Case { "User/Tom.havrel", older }, Case { "User/Kick", kick } })
    {
        SCOPED_TRACE (c.key);
        e.loadPresetIntoActiveSlot (c.key);
        ASSERT_EQ (activeMirror (e).presetKey, c.key);
        e.confirmDeletePreset();
        ASSERT_EQ (dialogs.last().message, "Are you sure you want to permanently delete\n\"" + juce::String (c.key) + "\"?");
        // Count of dialogs before the answer, so the check below can show that the answer opened
        // nothing more.
        const auto asked = dialogs.asked.size();

        // Removes the file between the question and the answer.
        ASSERT_TRUE (c.removed.deleteFile());
        dialogs.answer (1);

        EXPECT_EQ (dialogs.asked.size(), asked) << "no further notice";
        // Compares Tom's text rather than its existence, so a rewrite of Tom would show as well as
        // a deletion.
        EXPECT_EQ (tom.loadFileAsString(), tomText);
        EXPECT_EQ (activeMirror (e).presetKey, "Factory/Default");
        EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix),
                     p.parameterState.getParameter (ParamIDs::globalMix)->getDefaultValue(), tolerance);
        EXPECT_FALSE (isListed (e, c.key));
        EXPECT_TRUE (isListed (e, "User/Tom"));
    }
}

// The key User/Tom.havrel, where only the file for Tom exists, loads Tom through the fallback, so
// confirming deletes Tom. The second key's spaces, backslash and upper-case extension resolve the
// same way.
TEST_F (PresetDelete, AKeyThatLoadedThroughTheFallbackDeletesTheFileItLoaded)
{
    // A host state written by an older version names "User/Tom.havrel" where only Tom.havrel exists:
    // loading reads Tom.havrel, so the question stands for that file.
    auto& p = *processor;
    // Only the path at this point. The file is written inside the loop each round.
    const auto tom = storeOf (p).userPresetFile ("Tom");
    const auto kick = writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.2f);
    auto& e = open();
    DialogRecorder dialogs;

    for (const char* key : { "User/Tom.havrel", " User\\Tom.HAVREL " })
    {
        SCOPED_TRACE (key);
        // Rewritten every round because the previous round's confirmed delete removed it.
        writeUserPreset (p, "Tom", ParamIDs::globalMix, 0.7f);
        setParameter (p, ParamIDs::globalMix, 0.5f);
        e.loadPresetIntoActiveSlot (key);
        // 0.7 shows the load read Tom's file through the fallback.
        ASSERT_NEAR (parameterValue (p, ParamIDs::globalMix), 0.7f, tolerance);

        e.confirmDeletePreset();
        ASSERT_EQ (dialogs.last().cancelText, "Cancel");
        dialogs.answer (1);

        EXPECT_FALSE (tom.existsAsFile());
        EXPECT_TRUE (kick.existsAsFile());
        EXPECT_FALSE (isListed (e, "User/Tom"));
        EXPECT_EQ (activeMirror (e).presetKey, "Factory/Default");
    }

    // The file the question stood for is gone before the answer, and the key now names another
    // preset: that one stays.
    writeUserPreset (p, "Tom", ParamIDs::globalMix, 0.7f);
    // The question now stands for Tom's file. Tom is then deleted and a file the key names
    // directly is written before the answer, so the answer must leave that new file and Kick
    // alone.
    e.loadPresetIntoActiveSlot ("User/Tom.havrel");
    e.confirmDeletePreset();
    ASSERT_TRUE (tom.deleteFile());
    const auto older = writeUserPreset (p, "Tom.havrel", ParamIDs::globalMix, 0.3f);
    dialogs.answer (1);
    EXPECT_TRUE (older.existsAsFile());
    EXPECT_TRUE (kick.existsAsFile());
}

namespace
{
/** Another instance of the plug-in in the same session, with its window open: it saves, loads and
    copies presets in the same folders. */
struct OtherInstance
{
    // A second processor with its own editor, sharing the preset folders with the fixture's
    // processor.
    std::unique_ptr<QuarvelAudioProcessor> processor = std::make_unique<QuarvelAudioProcessor>();
    std::unique_ptr<QuarvelAudioProcessorEditor> editor;

    OtherInstance()
    {
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        // Given a rate of 48000 and 512-sample blocks before its editor is made.
        processor->prepareToPlay (48000.0, 512);
        editor = std::make_unique<QuarvelAudioProcessorEditor> (*processor);
    }

    ~OtherInstance()
    {
        // The processor is told first, so it drops its reference to the editor before the editor
        // is destroyed.
        processor->editorBeingDeleted (editor.get());
        editor.reset();
    }
};
} // namespace

TEST_F (PresetDelete, RemovesOnlyTheFileTheSlotsPresetCameFrom)
{
    // Files are named below the presets folder. "User/X.havrel.havrel" is the preset "X.havrel" (as
    // older versions saved it), "User/X.havrel" the preset "X": both answer to the key "User/X.havrel",
    // the first by its own name, the second through loading's fallback. Another instance saves and
    // removes files, and hands over its slot by the clipboard or the host's state.
    enum Op
    {
        load,           // into this window's live slot; `reads` is the file whose settings then are live
        switchSlot,     // the A/B shortcut
        copyToOther,    // the copy shortcut: the live slot into the other
        // closeWindow destroys this instance's editor and openWindow makes a new one, so a case
        // can check what survives a reopen.
        closeWindow, openWindow,
        hostState,      // the host restores this instance's state with slot A named `arg`
        write,          // another instance saves a new preset file
        remove,         // another instance deletes a file
        makeFolder,     // a folder appears
        link,           // `arg` becomes a link to `reads`: "Factory", or a folder outside the presets
        otherLoads,     // the other instance loads `arg`
        pasteFromOther, // the other instance copies its slot, this window pastes it; `reads` is then live
        stateFromOther, // the host moves the other instance's state into this one; `reads` is then live
        ask, answer     // the delete question, and its confirmation
    };
    // arg and reads default to null. A load whose reads is null checks only the key and not the
    // live mix.
    struct Step { Op op; const char* arg = nullptr; const char* reads = nullptr; };
    struct Case
    {
        const char* what;
        std::vector<const char*> files;
        std::vector<Step> steps;
        const char* deleted; // the file the answer removes, if any
    };

    // The common ending of a case: ask the delete question, then confirm it.
    const std::vector<Step> askAndAnswer { { ask }, { answer } };
    // Takes steps by value and returns it with more appended, so each case builds its own list.
    const auto then = [] (std::vector<Step> steps, const std::vector<Step>& more)
    {
        steps.insert (steps.end(), more.begin(), more.end());
        return steps;
    };

    // Each case names files saved before the window opens, steps to run, and the file the answer
    // removes, or nullptr when none may be removed. In the first case, only User/Tom.havrel
    // exists, loading the key User/Tom.havrel reads it through the fallback, and the answer
    // deletes it.
    const Case cases[] = {
        { "loaded through the fallback", { "User/Tom.havrel" },
          then ({ { load, "User/Tom.havrel", "User/Tom.havrel" } }, askAndAnswer), "User/Tom.havrel" },
        { "loaded through the fallback before the window reopened", { "User/Tom.havrel" },
          then ({ { load, "User/Tom.havrel", "User/Tom.havrel" }, { closeWindow }, { openWindow } }, askAndAnswer),
          "User/Tom.havrel" },
        { "loaded from its own file, which another instance removed", { "User/X.havrel.havrel", "User/X.havrel" },
          then ({ { load, "User/X.havrel", "User/X.havrel.havrel" }, { remove, "User/X.havrel.havrel" } }, askAndAnswer),
          nullptr },
        { "from a host state, its own file on disk", { "User/X.havrel.havrel", "User/X.havrel" },
          then ({ { closeWindow }, { hostState, "User/X.havrel" }, { openWindow } }, askAndAnswer), "User/X.havrel.havrel" },
        { "from a host state, only the fallback's file on disk", { "User/Tom.havrel" },
          then ({ { closeWindow }, { hostState, "User/Tom.havrel" }, { openWindow } }, askAndAnswer), nullptr },
        { "removed between question and answer", { "User/X.havrel.havrel", "User/X.havrel" },
          { { load, "User/X.havrel", "User/X.havrel.havrel" }, { ask }, { remove, "User/X.havrel.havrel" }, { answer } },
          nullptr },
        { "in another folder than User", { "Other/Snare.havrel", "User/Snare.havrel" },
          then ({ { load, "Other/Snare", "Other/Snare.havrel" } }, askAndAnswer), nullptr },

        // Each slot keeps the file it read: a later load of the same key elsewhere changes nothing.
        { "slot B read the key through the fallback after A's file was removed", { "User/X.havrel.havrel", "User/X.havrel" },
          then ({ { load, "User/X.havrel", "User/X.havrel.havrel" }, { remove, "User/X.havrel.havrel" }, { switchSlot },
                  { load, "User/X.havrel", "User/X.havrel" }, { switchSlot } },
                askAndAnswer),
          nullptr },
        { "A copied into B, then B loaded the key through the fallback", { "User/X.havrel.havrel", "User/X.havrel" },
          then ({ { load, "User/X.havrel", "User/X.havrel.havrel" }, { copyToOther }, { remove, "User/X.havrel.havrel" },
                  { switchSlot }, { load, "User/X.havrel", "User/X.havrel" }, { switchSlot } },
                askAndAnswer),
          nullptr },
        { "A read the fallback, then B the key's own new file", { "User/Tom.havrel" },
          then ({ { load, "User/Tom.havrel", "User/Tom.havrel" }, { write, "User/Tom.havrel.havrel" }, { switchSlot },
                  { load, "User/Tom.havrel", "User/Tom.havrel.havrel" }, { switchSlot } },
                askAndAnswer),
          "User/Tom.havrel" },
        { "B, a copy of A, which read the fallback", { "User/Tom.havrel" },
          then ({ { load, "User/Tom.havrel", "User/Tom.havrel" }, { copyToOther }, { switchSlot } }, askAndAnswer),
          "User/Tom.havrel" },
        { "slot B's own load through the fallback", { "User/Tom.havrel", "User/Kick.havrel" },
          then ({ { load, "User/Kick", "User/Kick.havrel" }, { switchSlot }, { load, "User/Tom.havrel", "User/Tom.havrel" } },
                askAndAnswer),
          "User/Tom.havrel" },

        // A slot named another way has no file of its own: the key's own file stands.
        { "pasted from another instance after a fallback load here", { "User/X.havrel", "User/Kick.havrel" },
          then ({ { load, "User/X.havrel", "User/X.havrel" }, { load, "User/Kick", "User/Kick.havrel" },
                  { write, "User/X.havrel.havrel" }, { otherLoads, "User/X.havrel" },
                  { pasteFromOther, nullptr, "User/X.havrel.havrel" } },
                askAndAnswer),
          "User/X.havrel.havrel" },
        { "the host moved another instance's state here after a fallback load", { "User/X.havrel", "User/Kick.havrel" },
          then ({ { load, "User/X.havrel", "User/X.havrel" }, { load, "User/Kick", "User/Kick.havrel" },
                  { write, "User/X.havrel.havrel" }, { otherLoads, "User/X.havrel" },
                  { closeWindow }, { stateFromOther, nullptr, "User/X.havrel.havrel" }, { openWindow } },
                askAndAnswer),
          "User/X.havrel.havrel" },

        { "pasted from another instance right after a fallback load of the same key", { "User/X.havrel" },
          then ({ { load, "User/X.havrel", "User/X.havrel" }, { write, "User/X.havrel.havrel" }, { otherLoads, "User/X.havrel" },
                  { pasteFromOther, nullptr, "User/X.havrel.havrel" } },
                askAndAnswer),
          "User/X.havrel.havrel" },
        { "the host moved another instance's state here right after a fallback load of the same key", { "User/X.havrel" },
          then ({ { load, "User/X.havrel", "User/X.havrel" }, { write, "User/X.havrel.havrel" }, { otherLoads, "User/X.havrel" },
                  { closeWindow }, { stateFromOther, nullptr, "User/X.havrel.havrel" }, { openWindow } },
                askAndAnswer),
          "User/X.havrel.havrel" },

        // What the answer finds at the question's path.
        { "a new file saved at that path since", { "User/Kick.havrel" },
          { { load, "User/Kick", "User/Kick.havrel" }, { ask }, { remove, "User/Kick.havrel" }, { write, "User/Kick.havrel" },
            { answer } },
          "User/Kick.havrel" },
        { "a folder named like the preset", { "User/Kick.havrel" },
          then ({ { load, "User/Kick", "User/Kick.havrel" }, { remove, "User/Kick.havrel" }, { makeFolder, "User/Kick.havrel" } },
                askAndAnswer),
          nullptr },
        { "a bare name that reaches a factory preset", {},
          then ({ { load, "Glue Factory" } }, askAndAnswer), nullptr },
        { "a folder of User that links elsewhere", {},
          then ({ { link, "User/Ext", "Elsewhere" }, { write, "User/Ext/Hat.havrel" }, { load, "User/Ext/Hat", "User/Ext/Hat.havrel" } },
                askAndAnswer),
          "User/Ext/Hat.havrel" },
        // Last: a fault here removes a factory file for the rest of the process.
        { "a folder of User that links to the factory folder", {},
          then ({ { link, "User/Link", "Factory" }, { load, "User/Link/Glue Factory" } }, askAndAnswer), nullptr },
    };

    // Every case ends by checking which files exist, that the factory folder is unchanged, and
    // that the active key is the default.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // What this instance loaded is part of the case: every case starts a new one.
        close();
        // A fresh processor and a rerun of SetUp give each case a new instance, so the file a slot
        // read is not carried over from a previous case.
        processor = std::make_unique<QuarvelAudioProcessor>();
        SetUp();
        auto& p = *processor;
        const auto root = storeOf (p).presetsRoot;
        // Factory listing as one string, compared at the end so that no case adds or removes a
        // factory file, including the one that links a user folder to the factory folder.
        const auto factoryBefore = folderEntries (storeOf (p).factoryFolder).joinIntoString ("\n");
        // A new other instance per case, made after SetUp so it works in this case's folders.
        OtherInstance other;
        auto& otherProcessor = *other.processor;

        // Every file carries a mix of its own; present[name] is whether it should exist.
        std::map<juce::String, float> mixOf;
        // Whether each created name should exist at the end. remove sets false, and the case's
        // deleted file is set false after the steps.
        std::map<juce::String, bool> present;
        const auto save = [&] (QuarvelAudioProcessor& saver, const char* name)
        {
            // mixOf.size() is taken before this file's entry goes in, so the mixes are 0.10, 0.15,
            // 0.20 and so on. Rewriting a name gets a new mix: rewriting Kick as the second entry
            // gives 0.15 instead of 0.10, so the live mix tells which file was read.
            const auto mix = 0.05f * (float) (mixOf.size() + 2);
            const auto file = root.getChildFile (name);
            // Creates parent folders such as User/Ext, which may lie behind a link made earlier.
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            setParameter (saver, ParamIDs::globalMix, mix);
            juce::String error;
            // The saver's current settings, with the mix just set, are written to the exact path.
            // The checks at the end look the file up by that same name under root.
            ASSERT_TRUE (storeOf (saver).savePresetFile (file, error)) << error;
            mixOf[name] = mix;
            present[name] = true;
        };
        for (const auto* name : c.files)
            save (p, name);
        // 0.95, above every per-file mix here, so a load that read no file cannot pass for one
        // that did.
        setParameter (p, ParamIDs::globalMix, 0.95f);

        const auto expectLive = [&] (const char* reads)
        {
            if (reads != nullptr)
            {
                ASSERT_NEAR (parameterValue (p, ParamIDs::globalMix), mixOf.at (reads), tolerance) << reads;
            }
        };

        // A pointer because closeWindow and openWindow replace the editor. Steps using it must
        // come while a window is open, and the case must end with one open.
        QuarvelAudioProcessorEditor* e = &open();
        DialogRecorder dialogs;
        for (const auto& step : c.steps)
        {
            SCOPED_TRACE (step.arg != nullptr ? step.arg : "");
            switch (step.op)
            {
                case load:
                    e->loadPresetIntoActiveSlot (step.arg);
                    ASSERT_EQ (activeMirror (*e).presetKey, step.arg);
                    expectLive (step.reads);
                    break;
                case switchSlot:
                    // Through the command handler, the same path the shortcut takes.
                    e->handleCommandMessage (EditorCommand::switchSlot);
                    break;
                case copyToOther:
                    e->handleCommandMessage (EditorCommand::copySlotToOther);
                    break;
                case closeWindow:
                    close();
                    // Cleared so that a step needing a window after closeWindow, without
                    // openWindow, fails at once.
                    e = nullptr;
                    break;
                case openWindow:
                    e = &open();
                    break;
                case hostState:
                {
                    juce::MemoryBlock state;
                    // The instance's own state, with slot A marked active and named arg, is fed
                    // back as a host restore would do.
                    p.getStateInformation (state);
                    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
                    ASSERT_NE (xml, nullptr);
                    xml->setAttribute ("isStateA", 1);
                    xml->setAttribute ("slotPresetA", step.arg);
                    juce::AudioProcessor::copyXmlToBinary (*xml, state);
                    p.setStateInformation (state.getData(), (int) state.getSize());
                    break;
                }
                case write:
                    save (otherProcessor, step.arg);
                    break;
                case remove:
                    ASSERT_TRUE (root.getChildFile (step.arg).deleteFile());
                    // This file must now be absent at the end.
                    present[step.arg] = false;
                    break;
                case makeFolder:
                    // A folder in place of what was a preset file, which the answer must not
                    // remove.
                    ASSERT_TRUE (root.getChildFile (step.arg).createDirectory());
                    break;
                case link:
                {
                    // "Factory" links to the factory folder. Any other name is a folder beside the
                    // presets root, so outside it.
                    const auto target = juce::String (step.reads) == "Factory"
                                            ? storeOf (p).factoryFolder
                                            : root.getParentDirectory().getChildFile (step.reads);
                    ASSERT_TRUE (target.createDirectory());
                    // Makes root/arg a link to target, replacing anything already at that path.
                    ASSERT_TRUE (target.createSymbolicLink (root.getChildFile (step.arg), true));
                    break;
                }
                case otherLoads:
                    other.editor->loadPresetIntoActiveSlot (step.arg);
                    break;
                case pasteFromOther:
                    // The other instance copies its active slot to the clipboard, and this editor
                    // pastes into its own active slot.
                    ASSERT_TRUE (other.editor->copySlotStateToClipboard (other.editor->activeSlot));
                    ASSERT_TRUE (e->pasteStateIntoSlot (e->activeSlot));
                    expectLive (step.reads);
                    break;
                case stateFromOther:
                {
                    juce::MemoryBlock state;
                    otherProcessor.getStateInformation (state);
                    // The other instance's whole state replaces this one's, as a host moving state
                    // between instances would.
                    p.setStateInformation (state.getData(), (int) state.getSize());
                    expectLive (step.reads);
                    break;
                }
                case ask:
                    e->confirmDeletePreset();
                    // A cancel text of Cancel marks the question. The notices have none.
                    ASSERT_EQ (dialogs.last().cancelText, "Cancel") << "the question, not a notice";
                    break;
                case answer:
                    dialogs.answer (1);
                    break;
            }
        }

        // at() throws if deleted is not a name the case created, so every deleted value must be
        // one of its files.
        if (c.deleted != nullptr)
            present.at (c.deleted) = false;
        // Every created name must exist exactly when present says so.
        for (const auto& [name, there] : present)
            EXPECT_EQ (root.getChildFile (name).existsAsFile(), there) << name;
        for (const auto& step : c.steps)
        {
            // Folders made by the case must survive the answer as folders.
            if (step.op == makeFolder)
            {
                EXPECT_TRUE (root.getChildFile (step.arg).isDirectory()) << step.arg;
            }
        }
        EXPECT_EQ (folderEntries (storeOf (p).factoryFolder).joinIntoString ("\n"), factoryBefore);
        // Every case ends on the default, whether the answer deleted a file or not.
        EXPECT_EQ (activeMirror (*e).presetKey, "Factory/Default");
    }
}

// The answer deletes the preset the question named for slot A, even though slot B became active
// before the answer. Slot B's key and settings are left as they were.
TEST_F (PresetDelete, DeletesThePresetTheQuestionNamedAfterASlotSwitch)
{
    auto& p = *processor;
    const auto kick = writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.2f);
    const auto snare = writeUserPreset (p, "Snare", ParamIDs::globalMix, 0.8f);
    auto& e = open();
    DialogRecorder dialogs;

    e.loadPresetIntoActiveSlot ("User/Kick"); // slot A
    switchSlot (e, p, 1);
    e.loadPresetIntoActiveSlot ("User/Snare"); // slot B
    switchSlot (e, p, 0);

    e.confirmDeletePreset(); // asks about User/Kick
    ASSERT_EQ (dialogs.last().message, "Are you sure you want to permanently delete\n\"User/Kick\"?");
    // Switching slots works while the question is open.
    switchSlot (e, p, 1); // the shortcut still works while the question is open
    dialogs.answer (1);

    EXPECT_FALSE (kick.existsAsFile());
    EXPECT_TRUE (snare.existsAsFile());
    EXPECT_EQ (activeMirror (e).presetKey, "User/Snare");
    EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix), 0.8f, tolerance); // slot B's settings untouched
}

// The answer deletes Kick, named when asked, even after the slot stepped to Snare and was edited.
// Snare's key and the 0.9 edit stay.
TEST_F (PresetDelete, DeletesThePresetTheQuestionNamedAfterSteppingToAnother)
{
    auto& p = *processor;
    const auto kick = writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.2f);
    const auto snare = writeUserPreset (p, "Snare", ParamIDs::globalMix, 0.8f);
    auto& e = open();
    DialogRecorder dialogs;

    e.loadPresetIntoActiveSlot ("User/Kick");
    e.confirmDeletePreset();
    e.loadPresetIntoActiveSlot ("User/Snare"); // stepping while the question is open
    setParameter (p, ParamIDs::globalMix, 0.9f); // and an edit on top
    dialogs.answer (1);

    EXPECT_FALSE (kick.existsAsFile());
    EXPECT_TRUE (snare.existsAsFile());
    EXPECT_EQ (activeMirror (e).presetKey, "User/Snare");
    EXPECT_NEAR (parameterValue (p, ParamIDs::globalMix), 0.9f, tolerance);
}

// Answers delivered after the editor is gone, to a delete question and to a save name, neither
// delete Kick nor write Late.
TEST_F (PresetDelete, AnswersAfterTheEditorClosedDoNothing)
{
    auto& p = *processor;
    const auto kick = writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.2f);
    auto& e = open();
    DialogRecorder dialogs;
    e.loadPresetIntoActiveSlot ("User/Kick");

    e.confirmDeletePreset();
    e.showSavePresetDialog();
    // Copies of the dialogs' answer callbacks, taken while the editor exists and called after it
    // is destroyed.
    auto deleteAnswer = dialogs.asked[0].answer;
    auto saveAnswer = dialogs.asked[1].answerName;
    close();

    deleteAnswer (1);
    juce::String typed ("Late");
    saveAnswer (1, typed);
    EXPECT_TRUE (kick.existsAsFile());
    EXPECT_FALSE (storeOf (p).userPresetFile ("Late").existsAsFile());
}

//==============================================================================
// The same flows through the real in-window dialogs.
namespace
{
// Depth-first search that checks each child, then that child's own children, before the next
// sibling, and returns the first component of type T that matches. It returns nullptr when none
// does.
template <typename T>
T* findChild (juce::Component& root, std::function<bool (T&)> matches)
{
    for (auto* child : root.getChildren())
    {
        if (auto* t = dynamic_cast<T*> (child); t != nullptr && matches (*t))
            return t;
        if (auto* found = findChild<T> (*child, matches))
            return found;
    }
    return nullptr;
}

// Matches the label exactly, case included, so "CONFIRM" and "Confirm" are different buttons.
juce::Button* buttonLabelled (juce::Component& root, const juce::String& text)
{
    return findChild<juce::Button> (root, [&] (juce::Button& b) { return b.getButtonText() == text; });
}
} // namespace

using PresetDialogs = PresetFixture;

// Needs a display. In the real dialog, a load while the question is open puts the flash behind the
// question, and clicking Delete removes the file and loads the default.
TEST_F (PresetDialogs, DeleteQuestionStaysAboveTheLoadFlashAndItsAnswerDeletes)
{
    auto& p = *processor;
    const auto kick = writeUserPreset (p, "Kick", ParamIDs::globalMix, 0.2f);
    auto& e = open();
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    e.loadPresetIntoActiveSlot ("User/Kick");

    e.confirmDeletePreset();
    // One dialog open, reachable through topDialog.
    ASSERT_EQ (e.dialogCount, 1);
    ASSERT_NE (e.topDialog.getComponent(), nullptr);

    // A preset step while the question is open flashes the name without covering the question.
    e.loadPresetIntoActiveSlot ("User/Kick");
    // A higher child index is in front in JUCE's z-order, so the question stays above the flash.
    EXPECT_GT (e.getIndexOfChildComponent (e.topDialog.getComponent()), e.getIndexOfChildComponent (&e.presetLoadFlash));

    auto* deleteButton = buttonLabelled (*e.topDialog, "Delete");
    ASSERT_NE (deleteButton, nullptr);
    deleteButton->triggerClick();
    // The dialog closes through the message loop, so the loop is pumped until no dialog remains.
    EXPECT_TRUE (pumpUntil ([&e] { return e.dialogCount == 0; }));

    EXPECT_EQ (e.dialogCount, 0);
    EXPECT_FALSE (kick.existsAsFile());
    EXPECT_EQ (activeMirror (e).presetKey, "Factory/Default");
}

TEST_F (PresetDialogs, SaveThroughTheNameDialog)
{
    auto& e = open();
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    e.showSavePresetDialog();
    ASSERT_EQ (e.dialogCount, 1);

    // The first text editor in the dialog is the name field, and it starts with the proposed name.
    auto* field = findChild<juce::TextEditor> (*e.topDialog, [] (juce::TextEditor&) { return true; });
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "My Preset");
    field->setText ("Typed");
    // This dialog labels its confirm button in upper case.
    auto* confirm = buttonLabelled (*e.topDialog, "CONFIRM");
    ASSERT_NE (confirm, nullptr);
    confirm->triggerClick();
    EXPECT_TRUE (pumpUntil ([&e] { return e.dialogCount == 0; }));

    EXPECT_EQ (e.dialogCount, 0);
    EXPECT_TRUE (storeOf (*processor).userPresetFile ("Typed").existsAsFile());
    EXPECT_EQ (activeMirror (e).presetKey, "User/Typed");
}
