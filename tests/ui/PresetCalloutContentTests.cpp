// The preset list pop-up: grouping, sizes, the current mark, clicks and hover (also under a real
// pointer, which needs an X display).
#include "DialogTestSupport.h"
#include "MessageLoopWaits.h"
#include "PresetCalloutContent.h"
#include "TransparentCalloutLookAndFeel.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <cstdlib>
#include <set>
#include <utility>

using HavrelDialog::PresetCalloutContent;
using Item = HavrelDialog::PresetListItem;

namespace
{
// Every content gets this width. The delete-row image below uses it less 8, and rowMiddle adds 4
// at the top, so the tests treat the rows as inset 4 px.
constexpr int contentWidth = 406;

// A header row uses the group name as both key and label and is never current.
Item header (const juce::String& group) { return { Item::header, group, group, false, false }; }
// A preset's label is what follows the last slash of its key, so rowOf finds "Factory/Preset 6" as
// "Preset 6". The last field is true only for keys under "Factory/".
Item preset (const juce::String& key, bool current = false)
{
    return { Item::preset, key, key.fromLastOccurrenceOf ("/", false, false), current, key.startsWith ("Factory/") };
}

// Appends a header and then count presets numbered from 1. currentIndex is zero-based, so 5 marks
// "Preset 6" and -1 marks none.
void addGroup (std::vector<Item>& rows, const juce::String& group, int count, int currentIndex = -1)
{
    rows.push_back (header (group));
    for (int i = 0; i < count; ++i)
        rows.push_back (preset (group + "/Preset " + juce::String (i + 1), i == currentIndex));
}

void addActions (std::vector<Item>& rows)
{
    rows.push_back ({ Item::separator, {}, {}, false, false });
    rows.push_back ({ Item::saveAction, {}, {}, false, false });
    rows.push_back ({ Item::deleteAction, {}, {}, false, false });
}

/** Factory with five presets, User with two, then separator, Save, Delete. */
std::vector<Item> factoryAndUser (int currentFactoryIndex = -1)
{
    // Rows are 1 + 5 + 1 + 2 plus 3 actions, which gives 12 with both groups expanded or 10 with
    // User collapsed.
    std::vector<Item> rows;
    addGroup (rows, "Factory", 5, currentFactoryIndex);
    addGroup (rows, "User", 2);
    addActions (rows);
    return rows;
}

// Records what the content's callbacks report, so a test can check which one a click reached.
struct Calls
{
    std::vector<juce::String> chosen;
    int saves = 0, deletes = 0;
};

// The callbacks hold calls by reference, so calls must outlive the content. With a null map, the
// groups in these tests show expanded.
std::unique_ptr<PresetCalloutContent> makeContent (std::vector<Item> rows, Calls& calls, bool canDelete,
                                                   std::map<juce::String, bool>* map)
{
    auto c = std::make_unique<PresetCalloutContent> (
        std::move (rows), [&calls] (const juce::String& key) { calls.chosen.push_back (key); },
        [&calls] { ++calls.saves; }, [&calls] { ++calls.deletes; }, canDelete, map);
    c->setSize (contentWidth, c->getHeight()); // the width the window chooses
    return c;
}

// Searches only the visible rows, so presets of a collapsed group are never found. An empty text
// matches any label, and the result is -1 when nothing matches.
int rowOf (const PresetCalloutContent& c, int kind, const juce::String& text = {})
{
    const auto& rows = c.getVisibleRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == kind && (text.isEmpty() || rows[i].label == text))
            return (int) i;
    return -1;
}

// On a -1 row, ASSERT_GE fails and returns from this helper, so a failed lookup is reported
// instead of being passed on as an index.
void click (PresetCalloutContent& c, int row)
{
    ASSERT_GE (row, 0);
    c.listBoxItemClicked (row, uitest::mouseEvent (c, {}));
}

// The list's scroll offset in pixels.
int viewY (PresetCalloutContent& c) { return c.getList().getViewport()->getViewPositionY(); }
} // namespace

TEST (PresetCalloutContent, RowsAndHeightsFollowTheGroups)
{
    std::map<juce::String, bool> map { { "User", false } };
    Calls calls;
    auto content = makeContent (factoryAndUser(), calls, true, &map);
    // Ten rows of 28 px plus 8 px of padding give 288.
    EXPECT_EQ (content->getNumRows(), 10);
    EXPECT_EQ (content->getHeight(), 288);
    EXPECT_EQ (map.at ("Factory"), true) << "a header not in the map shows expanded and gets an entry";

    click (*content, rowOf (*content, Item::header, "User"));
    EXPECT_EQ (content->getNumRows(), 12);
    // Expanding User adds its two presets: 12 × 28 + 8 = 344.
    EXPECT_EQ (content->getHeight(), 344);
    EXPECT_TRUE (map.at ("User"));
    // A header click toggles its group without selecting the header row.
    EXPECT_EQ (content->getList().getNumSelectedRows(), 0);

    click (*content, rowOf (*content, Item::header, "Factory"));
    // Collapsing Factory hides its five presets, which leaves 7 rows.
    EXPECT_EQ (content->getNumRows(), 7);
    EXPECT_EQ (content->getHeight(), 28 * 7 + 8);
    EXPECT_FALSE (map.at ("Factory"));

    struct Case { int visible, height; };
    // Height grows by 28 px per row up to 400, which is reached at 14 rows (14 × 28 + 8). Twenty
    // rows are capped there and scroll.
    for (auto c : { Case { 5, 148 }, Case { 14, 400 }, Case { 20, 400 } })
        EXPECT_EQ (PresetCalloutContent::heightForRows (c.visible), c.height) << c.visible;
}

TEST (PresetCalloutContent, LongListScrollsByWholeRows)
{
    std::vector<Item> rows;
    addGroup (rows, "Factory", 16);
    addActions (rows);
    Calls calls;
    auto content = makeContent (std::move (rows), calls, true, nullptr);
    // Sixteen presets, one header and three actions make 20 rows, more than the 14 that fit, so
    // the height is the 400 cap.
    ASSERT_EQ (content->getNumRows(), 20);
    EXPECT_EQ (content->getHeight(), 400);

    // Each scrollbar step moves one whole row: one step reaches 28, and two more reach 3 × 28 =
    // 84.
    content->getList().getVerticalScrollBar().moveScrollbarInSteps (1, juce::sendNotificationSync);
    EXPECT_EQ (viewY (*content), 28);
    content->getList().getVerticalScrollBar().moveScrollbarInSteps (2, juce::sendNotificationSync);
    EXPECT_EQ (viewY (*content), 84);
}

TEST (PresetCalloutContent, ExpandingAGroupBringsItsHeaderToTheTop)
{
    std::vector<Item> rows;
    addGroup (rows, "A", 10);
    addGroup (rows, "B", 10);
    addActions (rows);
    std::map<juce::String, bool> map { { "B", false } };
    Calls calls;
    auto content = makeContent (std::move (rows), calls, true, &map);
    // A's header and 10 presets, B's header alone and 3 actions make 15 rows, with B's header at
    // row 11.
    ASSERT_EQ (content->getNumRows(), 15);

    const auto bHeader = rowOf (*content, Item::header, "B");
    click (*content, bHeader);
    ASSERT_EQ (content->getNumRows(), 25);
    // After expanding, the view is at 11 × 28 = 308.
    EXPECT_EQ (viewY (*content), bHeader * 28) << "the toggled header becomes the top row";
}

TEST (PresetCalloutContent, CurrentPresetIsSelectedTickedAndScrolledIntoView)
{
    std::vector<Item> rows;
    addGroup (rows, "Factory", 16, 5); // row 6 of 20
    addActions (rows);
    Calls calls;
    auto content = makeContent (std::move (rows), calls, true, nullptr);
    const auto current = rowOf (*content, Item::preset, "Preset 6");
    // Row 0 is the header, so "Preset 6" is row 6, and the expected scroll is 5 × 28 = 140.
    ASSERT_EQ (current, 6);
    EXPECT_TRUE (content->getList().isRowSelected (current));
    EXPECT_EQ (viewY (*content), (current - 1) * 28) << "one row of context above it";

    const auto image = uitest::render (*content);
    // Maps a row to its middle pixel in the image: a 4 px inset, plus 28 per row, less the scroll,
    // plus half a row. Row 6 gives 4 + 168 - 140 + 14 = 46.
    const auto rowMiddle = [&] (int row) { return 4 + row * 28 - viewY (*content) + 14; };
    EXPECT_TRUE (uitest::coloursClose (image.getPixelAt (300, rowMiddle (current)), juce::Colour (0xff1c1c1c)))
        << "dark even without hover";
    EXPECT_FALSE (uitest::coloursClose (image.getPixelAt (300, rowMiddle (current + 1)), juce::Colour (0xff1c1c1c)));

    // Counts pixels brighter than 0.8, such as a drawn tick.
    auto brightIn = [&] (juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
        return n;
    };
    // A 12 × 16 box starting 12 px into the row and centred on its middle, where only the current
    // row's tick should fall.
    const auto tickArea = [&] (int row) { return juce::Rectangle<int> (4 + 12, rowMiddle (row) - 8, 12, 16); };
    EXPECT_GT (brightIn (tickArea (current)), 3) << "ticked";
    EXPECT_EQ (brightIn (tickArea (current + 1)), 0) << "others are only indented";
}

TEST (PresetCalloutContent, CurrentPresetInACollapsedGroupIsNotMarked)
{
    std::map<juce::String, bool> map { { "Factory", false } };
    Calls calls;
    auto content = makeContent (factoryAndUser (2), calls, true, &map);
    // Factory's five presets are hidden, leaving 12 - 5 = 7 rows, so the current "Preset 3" is
    // neither shown nor selected.
    EXPECT_EQ (content->getNumRows(), 7);
    EXPECT_EQ (content->getList().getNumSelectedRows(), 0);
    // Rows 0 and 1 are the two headers, so the first visible preset is User's at row 2.
    EXPECT_EQ (rowOf (*content, Item::preset), 2) << "User's presets";
}

TEST (PresetCalloutContent, DisabledDeleteIsDarkAndDoesNothing)
{
    // Paints the Delete row alone, unselected, into an image one inset row in size, and counts its
    // bright pixels.
    auto deleteRowBrightPixels = [] (PresetCalloutContent& c)
    {
        juce::Image image (juce::Image::ARGB, contentWidth - 8, 28, true);
        juce::Graphics g (image);
        c.paintListBoxItem (rowOf (c, Item::deleteAction), g, image.getWidth(), image.getHeight(), false);
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
        return n;
    };

    Calls calls;
    auto enabled = makeContent (factoryAndUser(), calls, true, nullptr);
    // Both contents share one Calls, so deletes counts clicks from either.
    auto disabled = makeContent (factoryAndUser(), calls, false, nullptr);
    EXPECT_GT (deleteRowBrightPixels (*enabled), 20);
    EXPECT_EQ (deleteRowBrightPixels (*disabled), 0) << "dark text";

    // The disabled content is clicked first, so a count of 1 afterwards can only come from the
    // enabled one.
    click (*disabled, rowOf (*disabled, Item::deleteAction));
    EXPECT_EQ (calls.deletes, 0);
    click (*enabled, rowOf (*enabled, Item::deleteAction));
    EXPECT_EQ (calls.deletes, 1);
}

TEST (PresetCalloutContent, HoverFollowsThePointerAndClearsOnExit)
{
    Calls calls;
    auto content = makeContent (factoryAndUser(), calls, true, nullptr);
    auto& list = content->getList();
    // Points are in list coordinates: y 66 lies in row 2, which spans 56 to 83.
    list.mouseMove (uitest::mouseEvent (list, { 50.0f, 2 * 28 + 10.0f }));
    EXPECT_EQ (list.getHoveredRow(), 2);
    // Ten rows end at y 280, so y 400 hits no row.
    list.mouseMove (uitest::mouseEvent (list, { 50.0f, 400.0f }));
    EXPECT_EQ (list.getHoveredRow(), -1) << "below the last row";
    list.mouseMove (uitest::mouseEvent (list, { 50.0f, 3 * 28 + 1.0f }));
    EXPECT_EQ (list.getHoveredRow(), 3);
    list.mouseExit (uitest::mouseEvent (list, { 500.0f, 3 * 28 + 1.0f }));
    EXPECT_EQ (list.getHoveredRow(), -1);
}

namespace
{
/** The list inside an arrowless, borderless call-out box in a 512 by 528 stand-in window. */
struct CalloutBoxFixture : ::testing::Test
{
    juce::Component window;
    // The window uses this look and feel until TearDown detaches it.
    std::shared_ptr<TransparentCalloutLookAndFeel> lnf = getSharedCalloutLookAndFeel();
    std::map<juce::String, bool> map { { "User", false } };
    Calls calls;
    std::unique_ptr<PresetCalloutContent> content;
    std::unique_ptr<juce::CallOutBox> box;
    // The top-left the box is moved to, and the position the content is told to keep.
    const juce::Point<int> anchor { 53, 60 };
    const juce::Rectangle<int> target { 200, 20, 110, 30 };

    void open (bool canDelete = true)
    {
        window.setSize (512, 528);
        window.setLookAndFeel (lnf.get());
        // Factory/Preset 2 is current and User starts collapsed, so the list opens with 10 rows.
        content = makeContent (factoryAndUser (1), calls, canDelete, &map);
        box = std::make_unique<juce::CallOutBox> (*content, target, &window);
        // Without an arrow the box matches the content's size, 288 px tall, as
        // GrowingKeepsTheBoxAnchored checks.
        box->setArrowSize (0.0f);
        box->updatePosition (target, window.getLocalBounds());
        // updatePosition first places the box by target. This line then moves it to the anchor,
        // and setAnchorPosition gives the content the same point for when it grows.
        box->setTopLeftPosition (anchor);
        content->setAnchorPosition (anchor);
    }

    void TearDown() override
    {
        // The box refers to the content, so it goes first. The window's look and feel is cleared
        // because lnf, declared after window, is destroyed before it. These resets also allow
        // TearDown to run twice.
        box.reset();
        content.reset();
        window.setLookAndFeel (nullptr);
    }
};
} // namespace

TEST_F (CalloutBoxFixture, GrowingKeepsTheBoxAnchored)
{
    open();
    ASSERT_EQ (box->getHeight(), 288);
    click (*content, rowOf (*content, Item::header, "User"));
    EXPECT_EQ (content->getHeight(), 344);
    // The content grows to 344 px, and the box grows downward from the unmoved anchor to match.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (anchor.x, anchor.y, contentWidth, 344));
    ASSERT_TRUE (testsupport::pumpTimersDue (100)); // the delayed reposition has run
    EXPECT_EQ (box->getPosition(), anchor) << "still there after the delayed reposition";
    EXPECT_TRUE (box->isVisible()) << "a header click leaves the box open";
}

TEST_F (CalloutBoxFixture, ClicksReportAndCloseTheBox)
{
    struct Case { const char* name; int kind; const char* label; bool closes; std::vector<juce::String> chosen; int saves; };
    // Each case reopens a fresh box with calls cleared. The TearDown at the end of each iteration
    // closes it, and gtest's own later call finds everything already reset.
    for (const auto& c : { Case { "separator", Item::separator, "", false, {}, 0 },
                           Case { "preset", Item::preset, "Preset 4", true, { "Factory/Preset 4" }, 0 },
                           Case { "save", Item::saveAction, "", true, {}, 1 } })
    {
        SCOPED_TRACE (c.name);
        calls = {};
        open();
        // For the separator nothing is reported and nothing is selected. The preset click reports
        // its full key, not its label, and Save counts one save.
        click (*content, rowOf (*content, c.kind, c.label));
        EXPECT_EQ (calls.chosen, c.chosen);
        EXPECT_EQ (calls.saves, c.saves);
        EXPECT_TRUE (box->isVisible()) << "it closes asynchronously";
        EXPECT_TRUE (testsupport::pumpPostedMessages());
        EXPECT_EQ (box->isVisible(), ! c.closes);
        if (c.kind == Item::separator)
        {
            EXPECT_EQ (content->getList().getNumSelectedRows(), 0);
        }
        TearDown();
    }
}

TEST_F (CalloutBoxFixture, ADisabledDeleteOnlyClosesTheBox)
{
    open (false);
    // With deletion disabled, Delete reports nothing but still closes the box.
    click (*content, rowOf (*content, Item::deleteAction));
    EXPECT_TRUE (testsupport::pumpPostedMessages());
    EXPECT_EQ (calls.deletes, 0);
    EXPECT_FALSE (box->isVisible());
}

namespace
{
/** The list in a box inside a borderless window on the screen, under a pointer moved by the X
    server: the rows cover the list, so only what the rows pass on reaches it. */
struct PresetCalloutOnScreen : CalloutBoxFixture
{
    /** Where the last mouse event JUCE delivered into the window happened, on the screen. */
    struct LastMouseEvent : juce::MouseListener
    {
        // Each of the three events records its screen position, so hoverAt can tell when an event
        // reached the exact point it warped to.
        void mouseEnter (const juce::MouseEvent& e) override { at = e.getScreenPosition(); }
        void mouseMove (const juce::MouseEvent& e) override { at = e.getScreenPosition(); }
        void mouseExit (const juce::MouseEvent& e) override { at = e.getScreenPosition(); }
        juce::Point<int> at { -1, -1 };
    };

    // A separate X connection, used only to warp the pointer.
    Display* display = nullptr;
    LastMouseEvent lastEvent;

    void SetUp() override
    {
        // A skip returns from SetUp, but TearDown still runs, so TearDown checks display and
        // desktop state before undoing them.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);

        open();
        // Puts the window on the screen so the X server delivers real pointer events to it.
        window.setTopLeftPosition (100, 100);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        // Passing true also sends the listener events for nested children, such as the box, the
        // content and its rows.
        window.addMouseListener (&lastEvent, true);
        ASSERT_TRUE (content->getList().isShowing());
    }

    void TearDown() override
    {
        window.removeMouseListener (&lastEvent);
        if (display != nullptr)
            XCloseDisplay (display);
        if (window.isOnDesktop())
            window.removeFromDesktop();
        CalloutBoxFixture::TearDown();
    }

    /** Moves the pointer to a point of the list, waits until JUCE has delivered the mouse event
        there (the hovered row follows it), and returns the hovered row. The window may still be
        mapping: until an event comes the move is repeated, a pixel to and fro. */
    int hoverAt (juce::Point<int> inList)
    {
        auto& list = content->getList();
        std::set<std::pair<int, int>> sent;
        // Starting 1000 ms back makes the first pass warp at once. The unsigned subtraction stays
        // right even if the counter wraps.
        auto lastMoveMs = juce::Time::getMillisecondCounter() - 1000;
        EXPECT_TRUE (testsupport::pumpUntil ([&]
        {
            // Done once JUCE has delivered an event at one of the points warped to during this
            // call.
            if (sent.count ({ lastEvent.at.x, lastEvent.at.y }) > 0)
                return true;
            // While no event has arrived, the pointer is warped again at most every 100 ms.
            if (juce::Time::getMillisecondCounter() - lastMoveMs >= 100)
            {
                const auto screen = list.localPointToGlobal (inList) + juce::Point<int> ((int) sent.size() % 2, 0);
                sent.insert ({ screen.x, screen.y });
                // Coordinates are relative to the root window, that is, the screen. XFlush sends
                // the request without waiting for a reply.
                XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, screen.x, screen.y);
                XFlush (display);
                lastMoveMs = juce::Time::getMillisecondCounter();
            }
            return false;
        })) << "no mouse event at " << list.localPointToGlobal (inList).toString();
        EXPECT_TRUE (testsupport::pumpPostedMessages()); // and it stays
        return list.getHoveredRow();
    }

    // A point in list coordinates, 150 px from the left, at the vertical middle of the row.
    static juce::Point<int> rowMiddle (int row) { return { 150, row * PresetCalloutContent::rowHeight + 14 }; }
};
} // namespace

TEST_F (PresetCalloutOnScreen, RealPointerLightsTheRowUnderItAndNoneOutside)
{
    // With User collapsed, Factory's header, five presets, User's header, the separator, Save and
    // Delete make 10 rows, none scrolled.
    ASSERT_EQ (content->getNumRows(), 10);
    ASSERT_EQ (viewY (*content), 0);

    ASSERT_EQ (hoverAt (rowMiddle (3)), 3);
    // 3 × 28 + 14 + 12 = 110 is still below 112, where row 4 starts.
    EXPECT_EQ (hoverAt (rowMiddle (3) + juce::Point<int> (200, 12)), 3) << "anywhere across the row";
    // 4 × 28 + 14 - 13 = 113, the second pixel of row 4.
    EXPECT_EQ (hoverAt (rowMiddle (4) + juce::Point<int> (0, -13)), 4) << "the next row's first pixels";
    EXPECT_EQ (hoverAt (rowMiddle (9)), 9) << "Delete, the last row";
    EXPECT_EQ (hoverAt (rowMiddle (0)), 0);
    // This point is 30 px below the content, inside the 528 px window but on no row.
    EXPECT_EQ (hoverAt ({ 150, content->getHeight() + 30 }), -1) << "below the box, in the window";
    EXPECT_EQ (hoverAt (rowMiddle (6)), 6);
    EXPECT_EQ (hoverAt ({ -150, 100 }), -1) << "out of the window";
}
