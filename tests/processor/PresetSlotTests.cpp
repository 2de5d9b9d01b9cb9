/*
 * Checks how the processor ties each of its two slots, A at index 0 and B at index 1, to a preset.
 * For each slot it checks the recorded name and file, whether the slot has a baseline, and whether
 * the live parameters are dirty against that baseline. The helpers read the live parameters and a
 * slot's stored baseline as plain float vectors, so the two can be compared element by element.
 * Loads go through the fixture's preset store into whichever slot is live, and the results are
 * read back through the processor's slot accessors. Every test here that switches slots calls
 * prepareToPlay first.
 */
#include "PresetTestSupport.h"
#include "RefreshWaits.h"

namespace
{
// Counts change broadcasts, so a test can tell that a load delivered at least one notification to
// listeners.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Reads each listened parameter's current normalised value in listener order, which gives the
// vector a slot's baseline is compared against.
std::vector<float> liveSlotValues (QuarvelAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.listenedParameters)
        values.push_back (param->getValue());
    return values;
}

// Loads each atomic value of one slot's baseline. The equality checks against liveSlotValues
// depend on both helpers walking the parameters in the same order.
std::vector<float> baselineOf (QuarvelAudioProcessor& p, int slot)
{
    std::vector<float> values;
    for (auto& v : p.baseline[slot])
        values.push_back (v.load());
    return values;
}

// getSlotPresetNames fills both names at once, so this picks one by index: 0 gives slot A's name
// and any other value gives slot B's.
juce::String slotName (QuarvelAudioProcessor& p, int slot)
{
    juce::String a, b;
    p.getSlotPresetNames (a, b);
    return slot == 0 ? a : b;
}
} // namespace

// Construction itself loads the default preset into slot A. A therefore starts named, clean and
// with a baseline equal to the live values, while B has no baseline yet.
TEST_F (PresetProcessorFixture, ConstructionNamesSlotAFromTheDefaultPresetWithABaseline)
{
    EXPECT_EQ (slotName (processor, 0), "Factory/Default");
    EXPECT_TRUE (processor.hasBaseline[0].load());
    EXPECT_FALSE (processor.hasBaseline[1].load());
    EXPECT_FALSE (processor.dirty[0].load());
    EXPECT_EQ (baselineOf (processor, 0), liveSlotValues (processor));
}

TEST_F (PresetProcessorFixture, LoadedPresetNamesTheActiveSlotAndBecomesItsBaseline)
{
    // Saving Mine at 400 Hz and then moving hpfHz to 900 makes slot A dirty. The load below must
    // clear that flag, rename the slot and reset its baseline to the loaded values.
    set (ParamIDs::hpfHz, 400);
    juce::String error;
    ASSERT_TRUE (store.savePresetFile (store.userPresetFile ("Mine"), error));
    set (ParamIDs::hpfHz, 900);
    ASSERT_TRUE (processor.dirty[0].load());

    ChangeCounter counter;
    processor.addChangeListener (&counter);
    ASSERT_TRUE (store.loadPresetFile (store.resolvePresetFile ("User/Mine")));
    EXPECT_EQ (slotName (processor, 0), "User/Mine");
    EXPECT_FALSE (processor.dirty[0].load());
    EXPECT_EQ (baselineOf (processor, 0), liveSlotValues (processor));
    // ChangeBroadcaster notifies asynchronously, so the listener count is only checked after
    // pumping until the processor's pending refreshes have been delivered.
    EXPECT_TRUE (testsupport::pumpUntilRefreshesDelivered (processor));
    EXPECT_GE (counter.count, 1);
    processor.removeChangeListener (&counter);

    // Edits after the load are tracked against the new baseline.
    set (ParamIDs::hpfHz, 401);
    // 401 differs from the loaded 400, so the slot is dirty again. This shows the baseline moved
    // with the load instead of staying at construction's default.
    EXPECT_TRUE (processor.dirty[0].load());
}

TEST_F (PresetProcessorFixture, AFileThatDoesNotLoadLeavesTheSlotAlone)
{
    // Three files fail in different ways: malformed XML, a root element named for state instead of
    // parameters, and text that grows too large once written back. A fourth key has no file at
    // all.
    writeRaw (store.userFolder.getChildFile ("Broken.havrel"), "<QUARVELParamsV1><PARAM id=");
    writeRaw (store.userFolder.getChildFile ("Foreign.havrel"), presetXml ({ { "hpfHz", "50" } }, "QUARVELStateV1"));
    // Small enough to read, too large for a slot once its euro signs are written back as "&#8364;".
    writeRaw (store.userFolder.getChildFile ("Oversized.havrel"),
              "<QUARVELParamsV1 note=\"" + juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 300000)
                  + "\"><PARAM id=\"hpfHz\" value=\"50\"/></QUARVELParamsV1>");
    // Moving globalMix to 20 makes slot A dirty. A failed load that wrongly reset the baseline
    // would therefore show up as a cleared dirty flag or a changed baseline.
    set (ParamIDs::globalMix, 20);
    const auto baselineBefore = baselineOf (processor, 0);
    ASSERT_TRUE (processor.dirty[0].load());

    for (const auto* key : { "User/Broken", "User/Foreign", "User/Oversized", "User/Missing" })
    {
        SCOPED_TRACE (key);
        EXPECT_FALSE (store.loadPresetFile (store.resolvePresetFile (key)));
        // After every refused key the slot keeps the name construction gave it, stays dirty and
        // holds the same baseline as before.
        EXPECT_EQ (slotName (processor, 0), "Factory/Default");
        EXPECT_TRUE (processor.dirty[0].load());
        EXPECT_EQ (baselineOf (processor, 0), baselineBefore);
    }

    // What is live can still be stored in a slot.
    juce::MemoryBlock captured;
    // The live state must still capture into a valid blob, so none of the refused files left
    // behind content that a slot could not hold.
    processor.captureStateBlob (captured);
    EXPECT_TRUE (processor.isValidStateBlob (captured));
}

TEST_F (PresetProcessorFixture, WithSlotBActiveAPresetNamesSlotBOnly)
{
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor.switchToSlotB());

    // The bare name resolves to the factory preset, and slot B records the full Factory/ key. Slot
    // A keeps the name construction gave it.
    ASSERT_TRUE (store.loadPresetFile (store.resolvePresetFile ("Glue Factory")));
    EXPECT_EQ (slotName (processor, 1), "Factory/Glue Factory");
    EXPECT_EQ (slotName (processor, 0), "Factory/Default");
    EXPECT_FALSE (processor.dirty[1].load());
    EXPECT_EQ (baselineOf (processor, 1), liveSlotValues (processor));
}

TEST_F (PresetProcessorFixture, EachSlotKeepsTheFileItsPresetWasLoadedFrom)
{
    // Only a load gives a slot its file; whatever else names a slot leaves it with none.
    processor.prepareToPlay (48000.0, 512);
    set (ParamIDs::hpfHz, 400);
    const auto mine = store.userPresetFile ("Mine");
    juce::String error;
    ASSERT_TRUE (store.savePresetFile (mine, error)) << error;
    const auto glue = store.resolvePresetFile ("Factory/Glue Factory");
    const auto defaultFile = store.resolvePresetFile ("Factory/Default");

    // Checks both slots in one pass and compares files by full path. An expected {} means the slot
    // must report a default-constructed File.
    const auto expectSlots = [this] (const juce::String& nameA, const juce::File& fileA, const juce::String& nameB,
                                     const juce::File& fileB)
    {
        for (int slot = 0; slot < 2; ++slot)
        {
            juce::String name;
            juce::File file;
            processor.getSlotPreset (slot, name, file);
            EXPECT_EQ (name, slot == 0 ? nameA : nameB) << "slot " << slot;
            EXPECT_EQ (file.getFullPathName(), (slot == 0 ? fileA : fileB).getFullPathName()) << "slot " << slot;
        }
    };

    {
        SCOPED_TRACE ("construction loads the default into A");
        // B already reports the Factory/Default name after construction but has no file, so naming
        // a slot and giving it a file are separate.
        expectSlots ("Factory/Default", defaultFile, "Factory/Default", {});
    }
    {
        SCOPED_TRACE ("loads name the live slot with its file; a switch keeps each slot's own");
        ASSERT_TRUE (store.loadPresetFile (mine));
        ASSERT_TRUE (processor.switchToSlotB());
        ASSERT_TRUE (store.loadPresetFile (glue));
        ASSERT_TRUE (processor.switchToSlotA());
        expectSlots ("User/Mine", mine, "Factory/Glue Factory", glue);
    }
    {
        SCOPED_TRACE ("a copy carries the file with the settings");
        // copySlot (1, 0) leaves A with B's name and file, so the first argument is the source
        // here. Copying A back onto B afterwards changes nothing.
        ASSERT_TRUE (processor.copySlot (1, 0));
        expectSlots ("Factory/Glue Factory", glue, "Factory/Glue Factory", glue);
        ASSERT_TRUE (processor.copySlot (0, 1));
        expectSlots ("Factory/Glue Factory", glue, "Factory/Glue Factory", glue);
    }
    {
        SCOPED_TRACE ("a paste and a reset leave none");
        ASSERT_TRUE (store.loadPresetFile (mine));
        // Setting A's metadata the way a paste does keeps the name but drops the file, even though
        // the live settings came from loading Mine.
        processor.setSlotMeta (0, "User/Mine", false, true, {});
        ASSERT_TRUE (processor.resetSlotToDefaults (1));
        expectSlots ("User/Mine", {}, "Factory/Default", {});
    }

    // Both slots now hold Mine together with its file, and the host state is captured so it can be
    // replayed below.
    ASSERT_TRUE (store.loadPresetFile (mine));
    ASSERT_TRUE (processor.copySlot (0, 1));
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    {
        SCOPED_TRACE ("a refused host state changes nothing");
        const char junk[] = "not a state";
        // A block that is not a valid state is refused as a whole, so both slots keep their files.
        processor.setStateInformation (junk, (int) sizeof (junk));
        expectSlots ("User/Mine", mine, "User/Mine", mine);
    }
    {
        SCOPED_TRACE ("a host state leaves none, even one naming the same presets");
        // Restoring a host state clears both files even though the names match. A slot's file
        // therefore comes only from a load through the store.
        processor.setStateInformation (state.getData(), (int) state.getSize());
        expectSlots ("User/Mine", {}, "User/Mine", {});
    }
    {
        SCOPED_TRACE ("a name set alone leaves none");
        ASSERT_TRUE (store.loadPresetFile (mine));
        // setSlotPresetName changes only the name, and it drops the file that the load just gave
        // slot A.
        processor.setSlotPresetName (0, "User/Mine");
        expectSlots ("User/Mine", {}, "User/Mine", {});
    }
}
