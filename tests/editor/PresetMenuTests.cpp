// The preset menu: its rows from the preset files, its size and place, and opening and closing it.
#include "PresetCalloutContent.h"
#include "EditorPresetTestSupport.h"

using namespace edtest;

namespace
{
// One expected menu row, whose fields match PresetListItem's kind, id, label, isCurrent and
// isFactory; expectRows compares each of them.
struct Row
{
    int kind;
    const char* id;
    const char* label;
    bool isCurrent, isFactory;
};

// Short aliases for the PresetListItem kinds, so that each expected row in a table fits on one
// line.
constexpr int H = PresetListItem::header, P = PresetListItem::preset, S = PresetListItem::separator,
              SAVE = PresetListItem::saveAction, DEL = PresetListItem::deleteAction;

// Checks the count with ASSERT_EQ first, which returns from this helper on a mismatch, so rows[i]
// below is never indexed past its end; each field is then compared, and SCOPED_TRACE tags any
// failure with the row index and the expected id.
void expectRows (const std::vector<PresetListItem>& rows, std::initializer_list<Row> expected)
{
    ASSERT_EQ (rows.size(), expected.size());
    size_t i = 0;
    for (const auto& e : expected)
    {
        // The post-increment moves i to the next row, so the trace reports i - 1 as the index of
        // the row being checked.
        const auto& r = rows[i++];
        SCOPED_TRACE (testing::Message() << "row " << i - 1 << " " << e.id);
        EXPECT_EQ (r.kind, e.kind);
        EXPECT_EQ (r.id, juce::String (e.id));
        EXPECT_EQ (r.label, juce::String (e.label));
        EXPECT_EQ (r.isCurrent, e.isCurrent);
        EXPECT_EQ (r.isFactory, e.isFactory);
    }
}

// Builds the file under presetsRoot from the relative path plus the store's extension, and creates
// the parent folder first so that nested paths such as "User/Kick" can be saved; on failure the
// store's error text goes into the assertion message.
void writePresetAt (QuarvelAudioProcessor& p, const juce::String& relativePath)
{
    auto& store = storeOf (p);
    auto file = store.presetsRoot.getChildFile (relativePath + PresetStore::fileExtension);
    file.getParentDirectory().createDirectory();
    juce::String error;
    ASSERT_TRUE (store.savePresetFile (file, error)) << error;
}

// A synthetic single click with no modifiers and no drag, at the component's origin; the component
// is both the event target and the originator, and the press and event times are the same moment.
juce::MouseEvent clickOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, {}, now, 1,
                             false);
}

// Yields null when presetMenuBox holds nothing or holds something other than a CallOutBox, so
// tests use it both to find the box and to check that the menu is closed.
juce::CallOutBox* openBox (QuarvelAudioProcessorEditor& e)
{
    return dynamic_cast<juce::CallOutBox*> (e.presetMenuBox.getComponent());
}

// The content is a direct child of the box, so only the box's immediate children are searched;
// this gives null when no menu is open.
HavrelDialog::PresetCalloutContent* contentOf (QuarvelAudioProcessorEditor& e)
{
    auto* box = openBox (e);
    if (box == nullptr)
        return nullptr;
    for (auto* child : box->getChildren())
        if (auto* content = dynamic_cast<HavrelDialog::PresetCalloutContent*> (child))
            return content;
    return nullptr;
}

// An empty id matches any row of the kind, which lets single rows such as DEL be found without an
// id; the result is -1 when no visible row matches.
int rowIndexOf (HavrelDialog::PresetCalloutContent& content, int kind, const juce::String& id = {})
{
    const auto& rows = content.getVisibleRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == kind && (id.isEmpty() || rows[i].id == id))
            return (int) i;
    return -1;
}
} // namespace

using PresetMenu = PresetFixture;

// Five user files cover a nested folder, two case-differing names with numbers, a second folder
// and one loose file at the root. The expected table then pins the group order, the natural sort
// inside a group and the current-row marking.
TEST_F (PresetMenu, RowsGroupFactoryFirstThenFoldersThenLooseFilesThenActions)
{
    for (auto path : { "User/Kick", "User/snare 10", "User/Snare 2", "drums/Tom", "Loose" })
        writePresetAt (*processor, path);

    auto& e = open();
    e.slotMirrors[(size_t) e.activeSlot].presetKey = " factory/default "; // case and spaces do not matter

    expectRows (e.buildPresetMenuRows(),
                { { H, "Factory", "FACTORY", false, false },
                  { P, "Factory/Default", "Default", true, true },
                  { P, "Factory/Drumzilla Hug", "Drumzilla Hug", false, true },
                  { P, "Factory/Glue Factory", "Glue Factory", false, true },
                  { P, "Factory/Punchy Pancakes", "Punchy Pancakes", false, true },
                  { P, "Factory/Whisper Smasher", "Whisper Smasher", false, true },
                  { H, "drums", "DRUMS", false, false },
                  { P, "drums/Tom", "Tom", false, false },
                  { H, "User", "USER", false, false },
                  { P, "User/Kick", "Kick", false, false },
                  { P, "User/Snare 2", "Snare 2", false, false }, // numbers in natural order
                  { P, "User/snare 10", "snare 10", false, false },
                  { H, "User Presets", "USER PRESETS", false, false },
                  { P, "Loose", "Loose", false, false },
                  { S, "", "", false, false },
                  { SAVE, "", "", false, false },
                  { DEL, "", "", false, false } });
}

TEST_F (PresetMenu, FactoryGroupLeadsWhateverTheCaseAndOnlyOneMovesToTheFront)
{
    for (auto path : { "Bass/Sub", "Zed/Z", "factory/Alt" })
        writePresetAt (*processor, path);

    auto& e = open();
    // Only header rows are collected, and their labels are the upper-cased group names.
    juce::StringArray headers;
    for (const auto& row : e.buildPresetMenuRows())
        if (row.kind == H)
            headers.add (row.label);

    // "Factory" and "factory" sort as equals: one leads, the other stays among the folders.
    EXPECT_EQ (headers.joinIntoString (","), "FACTORY,BASS,FACTORY,ZED");
}

TEST_F (PresetMenu, WithoutAnyPresetFileTheMenuOffersTheDefault)
{
    auto& store = storeOf (*processor);
    // Moving the whole presets folder to a sibling leaves the store with no preset file at all.
    const auto aside = store.presetsRoot.getSiblingFile ("Presets-aside");
    ASSERT_TRUE (store.presetsRoot.moveFileTo (aside));

    auto& e = open();
    const auto rows = e.buildPresetMenuRows();
    // The folder is moved back before any check runs, so a failing expectation cannot leave it set
    // aside; the result of the move is checked last.
    const bool restored = aside.moveFileTo (store.presetsRoot);

    expectRows (rows, { { H, "Factory", "FACTORY", false, false },
                        { P, "Factory/Default", "Default", true, true },
                        { S, "", "", false, false },
                        { SAVE, "", "", false, false },
                        { DEL, "", "", false, false } });
    // Five visible rows give 5 * 28 + 8 = 148.
    EXPECT_EQ (QuarvelAudioProcessorEditor::presetMenuHeightForRows (e.countVisibleMenuRows (rows)), 148);
    EXPECT_TRUE (restored);
}

// Height is 28 per visible row plus 8, capped at 14 rows. With one preset there are 1 + 1 + 3 = 5
// rows, giving 148. With nine there are 13 rows, giving 372. With ten there are 14 rows, giving
// 400. Sixteen presets make 20 rows, which the cap holds at 400.
TEST_F (PresetMenu, HeightFollowsTheVisibleRowsUpToFourteen)
{
    auto& e = open();
    struct Case { int presets; bool collapsed; int height; };
    for (auto c : { Case { 1, false, 148 }, Case { 9, false, 372 }, Case { 10, false, 400 }, Case { 16, false, 400 },
                    Case { 16, true, 4 * 28 + 8 } }) // a collapsed group shows only its header
    {
        SCOPED_TRACE (testing::Message() << c.presets << (c.collapsed ? " collapsed" : ""));
        // Resets the expanded-state map so that a collapse set by an earlier case does not carry
        // over.
        e.presetGroupExpanded.clear();
        if (c.collapsed)
            e.presetGroupExpanded["User"] = false;

        std::vector<PresetListItem> rows;
        e.addPresetMenuHeader (rows, "User");
        for (int i = 0; i < c.presets; ++i)
            e.addPresetMenuRow (rows, { "User/P" + juce::String (i), "P" + juce::String (i) });
        // The separator and the two action rows are appended directly, as the menu builder places
        // them after every group.
        for (int kind : { S, SAVE, DEL })
            rows.push_back ({ kind, {}, {}, false, false });

        EXPECT_EQ (QuarvelAudioProcessorEditor::presetMenuHeightForRows (e.countVisibleMenuRows (rows)), c.height);
    }
}

TEST_F (PresetMenu, OpensBelowTheBarWithTheRowsAndHoldsTheButtonsLit)
{
    auto& e = open();
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    // Needs a real display, because the call-out box must attach to an on-screen editor.
    e.togglePresetMenu();

    auto* box = openBox (e);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), &e);
    // The box's delayed repositions and the content's own sizing: timers due within a few frames.
    ASSERT_TRUE (testsupport::pumpTimersDue (100));

    auto* content = contentOf (e);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getVisibleRows().size(), 9u); // header, five factory presets, separator, Save, Delete
    // The position and width are fixed by the editor's layout; the content height follows the same
    // 28-per-row plus 8 rule as presetMenuHeightForRows.
    EXPECT_EQ (box->getPosition(), juce::Point<int> (56, 55));
    EXPECT_EQ (box->getWidth(), 406);
    EXPECT_EQ (content->getHeight(), 9 * 28 + 8);
    EXPECT_EQ (&box->getLookAndFeel(), static_cast<juce::LookAndFeel*> (e.calloutLookAndFeel.get()));

    // Each of the three preset-bar buttons has its menuHoverLock property set while the menu is
    // open.
    for (auto* b : { &e.prevPresetButton, &e.presetNameButton, &e.nextPresetButton })
        EXPECT_TRUE ((bool) b->getProperties()["menuHoverLock"]);

    // A SafePointer clears itself when the box is deleted. closePresetMenu empties presetMenuBox
    // at once, but the box is deleted later, so the test pumps messages until that happens.
    const juce::Component::SafePointer<juce::Component> closed (box);
    e.closePresetMenu();
    EXPECT_EQ (e.presetMenuBox.getComponent(), nullptr);
    EXPECT_TRUE (pumpUntil ([&closed] { return closed == nullptr; }));
    for (auto* child : e.getChildren())
        EXPECT_EQ (dynamic_cast<juce::CallOutBox*> (child), nullptr); // the box has deleted itself
}

TEST_F (PresetMenu, ToggleGuardsAgainstReopeningButARowChoiceDoesNot)
{
    auto& e = open();
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    e.togglePresetMenu();
    ASSERT_NE (openBox (e), nullptr);
    e.togglePresetMenu(); // closes and starts the guard
    EXPECT_EQ (openBox (e), nullptr);
    e.togglePresetMenu(); // within 220 ms: stays closed
    EXPECT_EQ (openBox (e), nullptr);

    // Pumps messages until the guard expires at the real millisecond counter, and only then opens
    // the menu again.
    ASSERT_TRUE (pumpUntil ([&e] { return ! e.isPresetMenuReopenBlockedAt (juce::Time::getMillisecondCounter()); }));
    e.togglePresetMenu();
    ASSERT_NE (openBox (e), nullptr);

    // Choosing a preset closes the menu without the guard.
    auto* content = contentOf (e);
    ASSERT_NE (content, nullptr);
    const int row = rowIndexOf (*content, P, "Factory/Glue Factory");
    ASSERT_GE (row, 0);
    // Taken before the click, because choosing a row closes the box and its deletion is checked
    // afterwards.
    const juce::Component::SafePointer<juce::Component> chosenFrom (openBox (e));
    // Clicking a preset row both sets the active slot's presetKey and closes the menu.
    content->listBoxItemClicked (row, clickOn (*content));
    EXPECT_EQ (openBox (e), nullptr);
    EXPECT_EQ (e.slotMirrors[(size_t) e.activeSlot].presetKey, "Factory/Glue Factory");
    EXPECT_TRUE (pumpUntil ([&chosenFrom] { return chosenFrom == nullptr; }));

    // Reopening straight after a choice succeeds, which shows that the choice did not start the
    // reopen guard.
    e.togglePresetMenu();
    EXPECT_NE (openBox (e), nullptr);
}

TEST_F (PresetMenu, ReopenGuardHoldsAcrossTheCounterWrap)
{
    auto& e = open();
    // With this start point the 220 ms guard crosses the wrap. 96 ms reach the wrap, and 124 ms
    // more lie beyond it, so 123 is blocked (219 ms elapsed) and 124 is free (220 ms).
    constexpr juce::uint32 nearWrap = 0xFFFFFFA0u; // 96 ms before the 32-bit counter wraps

    // Before any close there is no guard, even at a counter value just past the start point.
    EXPECT_FALSE (e.isPresetMenuReopenBlockedAt (0xFFFFFFF0u)); // no guard before any close

    e.blockPresetMenuReopenAt (nearWrap);
    struct Case { juce::uint32 now; bool blocked; };
    for (auto c : { Case { nearWrap, true }, Case { nearWrap + 50, true }, Case { 10u, true }, Case { 123u, true },
                    Case { 124u, false }, Case { 5000u, false } })
    {
        SCOPED_TRACE (c.now);
        EXPECT_EQ (e.isPresetMenuReopenBlockedAt (c.now), c.blocked);
    }
}

TEST_F (PresetMenu, DeleteRowIsDisabledOnFactoryPresets)
{
    // A user preset exists so that deleting it has a real file to act on, and the final check can
    // confirm that the file is still there.
    writePresetAt (*processor, "User/Kick");
    auto& e = open();
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    // Records the dialogs the delete flow asks for, without answering them.
    DialogRecorder dialogs;

    struct Case { const char* key; const char* asked; };
    for (auto c : { Case { "Factory/Default", nullptr }, Case { "User/Kick", "Delete Preset" },
                    Case { "", "Delete Preset" } }) // an empty key allows the row; the flow then explains
    {
        SCOPED_TRACE (c.key);
        // Cleared for each case, so every case counts only its own dialogs.
        dialogs.asked.clear();
        // The active slot's key decides whether the Delete row acts. Under a factory key nothing
        // is asked; under a user key or an empty key the "Delete Preset" dialog appears.
        e.slotMirrors[(size_t) e.activeSlot].presetKey = c.key;
        e.showPresetMenu();
        const juce::Component::SafePointer<juce::Component> box (openBox (e));
        auto* content = contentOf (e);
        ASSERT_NE (content, nullptr);
        content->listBoxItemClicked (rowIndexOf (*content, DEL), clickOn (*content));

        if (c.asked == nullptr)
        {
            EXPECT_TRUE (dialogs.asked.empty());
        }
        else
        {
            ASSERT_EQ (dialogs.asked.size(), 1u);
            EXPECT_EQ (dialogs.last().title, c.asked);
        }
        e.closePresetMenu();
        // Waits for the box's own deletion before the next case opens a new menu.
        EXPECT_TRUE (pumpUntil ([&box] { return box == nullptr; }));
    }
    EXPECT_TRUE (storeOf (*processor).userPresetFile ("Kick").existsAsFile()); // nothing answered, nothing deleted
}

TEST_F (PresetMenu, CollapsedGroupStaysCollapsedAtTheNextOpening)
{
    auto& e = open();
    if (! showOnScreen())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    e.showPresetMenu();
    const juce::Component::SafePointer<juce::Component> first (openBox (e));
    auto* content = contentOf (e);
    ASSERT_NE (content, nullptr);
    // Clicking the Factory header collapses that group. The expanded state is kept on the editor,
    // so the second opening shows it still collapsed.
    content->listBoxItemClicked (rowIndexOf (*content, H, "Factory"), clickOn (*content));
    e.closePresetMenu();
    EXPECT_TRUE (pumpUntil ([&first] { return first == nullptr; }));

    e.showPresetMenu();
    content = contentOf (e);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getVisibleRows().size(), 4u); // the header and the three action rows
    // Four visible rows give 4 * 28 + 8 = 120 for the box height.
    EXPECT_EQ (openBox (e)->getHeight(), 4 * 28 + 8);
}
