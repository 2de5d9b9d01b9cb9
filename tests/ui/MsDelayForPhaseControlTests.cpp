/*
 * Drives MsDelayForPhaseControl with simulated mouse, wheel and timer input against a fake host
 * parameter that records everything. The tests check the value the box shows, the values it writes
 * and the gesture brackets it opens. The fake host supplies read, write, begin and end callbacks;
 * it tracks nesting depth and counts every write made while depth is not exactly one, so each test
 * can require balanced, unnested gestures with every change inside one. The fixture sends events
 * at the box's centre and passes explicit millisecond times to tick, so fades, refresh throttling
 * and wheel-burst timeouts run without a real clock.
 */
#include "MsDelayForPhaseControl.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace
{
/** A stand-in host parameter: records every write and checks the gesture brackets. */
struct FakeHostParameter
{
    // valueMs is what the box reads back. depth counts currently open gestures and maxDepth
    // records the deepest nesting seen. writesOutsideGesture counts writes made with no gesture
    // open or with gestures nested.
    float valueMs = 0.0f;
    int depth = 0, maxDepth = 0, begins = 0, ends = 0;
    int writes = 0, writesOutsideGesture = 0;
    std::vector<float> written;

    // Calling attach again replaces the box's callbacks. With withSetter false the setter is null,
    // so the box can only read.
    void attach (MsDelayForPhaseControl& box, bool withSetter = true)
    {
        box.setValueCallbacks ([this] { return valueMs; },
                               withSetter ? MsDelayForPhaseControl::ValueSetter ([this] (float v) { write (v); }) : nullptr,
                               [this] { ++begins; maxDepth = std::max (maxDepth, ++depth); },
                               [this] { ++ends; --depth; });
    }

    void write (float v)
    {
        ++writes;
        written.push_back (v);
        if (depth != 1)
            ++writesOutsideGesture;
        // Clamps to a 0–6 ms range, so the next read returns the value the host accepted.
        valueMs = juce::jlimit (0.0f, 6.0f, v);
    }
};

struct DelayBoxFixture : ::testing::Test
{
    FakeHostParameter host;
    std::unique_ptr<MsDelayForPhaseControl> box = std::make_unique<MsDelayForPhaseControl>();
    // The middle of the 60 × 32 bounds; every event is delivered here.
    const juce::Point<float> centre { 30.0f, 16.0f };

    DelayBoxFixture()
    {
        box->setBounds (0, 0, 60, 32);
        box->setVisible (true);
        host.attach (*box);
    }

    void down (juce::ModifierKeys mods = uitest::leftButton, int clicks = 1)
    {
        box->mouseDown (uitest::mouseEvent (*box, centre, mods, centre, clicks));
    }
    // Places the pointer dy above the press point rather than adding to earlier drags. So dragBy
    // (37.5) followed by dragBy (75) ends 75 px up in total, and a positive dy raises the value.
    void dragBy (float dy, juce::ModifierKeys mods = uitest::leftButton)
    {
        box->mouseDrag (uitest::mouseEvent (*box, { centre.x, centre.y - dy }, mods, centre, 1, true));
    }
    void up() { box->mouseUp (uitest::mouseEvent (*box, centre, {}, centre)); }
    void doubleClick() { box->mouseDoubleClick (uitest::mouseEvent (*box, centre, uitest::leftButton, centre, 2)); }
    void wheel (float deltaY, juce::ModifierKeys mods = {}, bool reversed = false)
    {
        box->mouseWheelMove (uitest::mouseEvent (*box, centre, mods, centre), uitest::wheel (deltaY, reversed));
    }
};
} // namespace

// Each case traces quantise: NaN becomes 0, values clamp to [0, 6] and round to hundredths. So
// 0.004 gives 0, 0.005 gives 0.01, 2.345 gives 2.35, and ±infinity clamp to 6 or 0.
TEST (DelayBoxQuantise, ClampsRoundsAndRejectsNonFinite)
{
    struct Case { float in, out; };
    for (auto c : { Case { std::numeric_limits<float>::quiet_NaN(), 0.0f }, Case { -1.0f, 0.0f },
                    Case { 7.0f, 6.0f }, Case { 0.004f, 0.0f }, Case { 0.005f, 0.01f }, Case { 2.345f, 2.35f },
                    Case { std::numeric_limits<float>::infinity(), 6.0f },
                    Case { -std::numeric_limits<float>::infinity(), 0.0f }, Case { 1.25f, 1.25f } })
    {
        SCOPED_TRACE (c.in);
        EXPECT_FLOAT_EQ (MsDelayForPhaseControl::quantise (c.in), c.out);
    }
}

TEST_F (DelayBoxFixture, ShowsTheQuantisedParameterValue)
{
    host.valueMs = 2.345f;
    // Attaching again after changing the host value makes the box read the new value at once.
    host.attach (*box);
    EXPECT_FLOAT_EQ (box->getShownValue(), 2.35f);
    EXPECT_EQ (box->getDisplayText(), "2.35ms");
}

TEST_F (DelayBoxFixture, DragsSpan750PxOr6000PxWithShiftInOneGesture)
{
    struct Case { float startMs, dy; juce::ModifierKeys mods; float expected; };
    // A plain drag covers 6 ms over 750 px, which is 0.008 ms per px, so 75 px from 0 gives 0.60.
    // Shift covers 6 ms over 6000 px, 0.001 ms per px, so 75 px from 1.0 gives 1.075, shown as
    // 1.08. Large drags clamp: 5 + 900 × 0.008 = 12.2 becomes 6, and 3 − 72 becomes 0.
    for (auto c : { Case { 0.0f, 75.0f, uitest::leftButton, 0.60f }, Case { 0.0f, 750.0f, uitest::leftButton, 6.0f },
                    Case { 5.0f, 900.0f, uitest::leftButton, 6.0f }, Case { 3.0f, -9000.0f, uitest::leftButton, 0.0f },
                    Case { 1.0f, 75.0f, uitest::shiftLeft, 1.08f } })
    {
        SCOPED_TRACE (testing::Message() << c.startMs << " + " << c.dy);
        host.valueMs = c.startMs;
        const auto beginsBefore = host.begins;

        down (c.mods);
        EXPECT_TRUE (box->isDragging());
        // The half-way drag must not open a second gesture; begins grows by exactly one per press.
        dragBy (c.dy * 0.5f, c.mods);
        dragBy (c.dy, c.mods);
        up();

        EXPECT_FLOAT_EQ (box->getShownValue(), c.expected);
        EXPECT_FLOAT_EQ (host.valueMs, c.expected);
        EXPECT_EQ (host.begins - beginsBefore, 1);
        EXPECT_EQ (host.depth, 0);
    }
    EXPECT_EQ (host.writesOutsideGesture, 0);
}

TEST_F (DelayBoxFixture, ShiftIsChosenAtMouseDown)
{
    down (uitest::shiftLeft);
    // At Shift's rate, 75 px gives 0.075, which quantises to 0.08; the plain rate would have given
    // 0.60.
    dragBy (75.0f, uitest::leftButton); // Shift let go: still fine
    EXPECT_FLOAT_EQ (box->getShownValue(), 0.08f);
    up();
}

TEST_F (DelayBoxFixture, AltClickResetsInItsOwnGestureOnlyWhenNotZero)
{
    down (uitest::altLeft);
    up();
    EXPECT_EQ (host.begins, 0) << "already zero: no gesture";
    EXPECT_EQ (host.writes, 0);

    // With a non-zero value, the reset opens, writes 0 and closes its gesture inside mouseDown, so
    // the later release must not end anything again.
    host.valueMs = 2.5f;
    down (uitest::altLeft);
    EXPECT_FALSE (box->isDragging());
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (host.written, std::vector<float> { 0.0f });
    up();
    EXPECT_EQ (host.ends, 1);

    // A second host is attached with no setter. Alt-click, double-click and wheel must then leave
    // its value alone and open no gesture.
    FakeHostParameter readOnly;
    readOnly.valueMs = 3.0f;
    readOnly.attach (*box, false);
    down (uitest::altLeft);
    doubleClick();
    wheel (1.0f);
    EXPECT_EQ (readOnly.begins, 0) << "without a setter the box cannot change anything";
    EXPECT_FLOAT_EQ (box->getShownValue(), 3.0f);
}

TEST_F (DelayBoxFixture, DoubleClickResetsToZeroInOneGesture)
{
    host.valueMs = 4.0f;
    // What JUCE delivers for a double-click: two presses, then the double-click.
    down();
    up();
    down (uitest::leftButton, 2);
    up();
    doubleClick();

    EXPECT_FLOAT_EQ (host.valueMs, 0.0f);
    EXPECT_EQ (host.begins, host.ends);
    EXPECT_EQ (host.maxDepth, 1);
    EXPECT_EQ (host.writesOutsideGesture, 0);
}

TEST_F (DelayBoxFixture, WheelStepsOneQuantumAndBurstsFormOneGesture)
{
    // Each event moves one 0.01 ms step whatever the delta's size. The sign sets the direction,
    // reversed flips it, and zero counts as up. The shown value goes 0.01, 0.02, 0.01, 0, and a
    // further step down stays at 0.
    wheel (0.5f);
    EXPECT_FLOAT_EQ (box->getShownValue(), 0.01f);
    wheel (0.0f); // no vertical delta counts as upwards
    EXPECT_FLOAT_EQ (box->getShownValue(), 0.02f);
    wheel (0.5f, {}, true); // reversed wheel
    EXPECT_FLOAT_EQ (box->getShownValue(), 0.01f);
    wheel (-0.5f);
    wheel (-0.5f);
    EXPECT_FLOAT_EQ (box->getShownValue(), 0.0f) << "stops at zero";

    EXPECT_EQ (host.begins, 1);
    EXPECT_TRUE (box->isWheelGestureOpen());

    // A burst ends only after more than 250 ms without a wheel event, measured from
    // getLastWheelMs.
    const auto last = box->getLastWheelMs();
    box->tick (last + 250);
    EXPECT_TRUE (box->isWheelGestureOpen()) << "exactly 250 ms of quiet is not yet the end";
    box->tick (last + 251);
    EXPECT_FALSE (box->isWheelGestureOpen());
    EXPECT_EQ (host.ends, 1);

    wheel (1.0f);
    EXPECT_EQ (host.begins, 2) << "the next burst is a new gesture";
    box->tick (box->getLastWheelMs() + 300);
    EXPECT_EQ (host.depth, 0);
    EXPECT_EQ (host.writesOutsideGesture, 0);
}

TEST_F (DelayBoxFixture, ShiftWheelOpensAndClosesAGestureWithoutChangingTheValue)
{
    host.valueMs = 1.0f;
    host.attach (*box);
    // Shift with the wheel leaves the value unchanged, yet the test expects it to open a gesture
    // that the same 250 ms timeout then closes.
    wheel (1.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_FLOAT_EQ (box->getShownValue(), 1.0f);
    EXPECT_EQ (host.writes, 0);
    box->tick (box->getLastWheelMs() + 251);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
}

TEST_F (DelayBoxFixture, MouseDownEndsAWheelBurstAtOnce)
{
    wheel (1.0f);
    // The press closes the burst's gesture before opening the drag's, so depth never reaches two.
    down();
    EXPECT_FALSE (box->isWheelGestureOpen());
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (host.depth, 1) << "only the drag is open now";
    up();
    EXPECT_EQ (host.depth, 0);
}

TEST_F (DelayBoxFixture, DestroyingTheBoxEndsOpenGestures)
{
    down();
    dragBy (30.0f);
    ASSERT_EQ (host.depth, 1);
    // Destruction must end the open drag gesture; the second half checks the same for an open
    // wheel burst.
    box.reset();
    EXPECT_EQ (host.depth, 0);

    FakeHostParameter second;
    box = std::make_unique<MsDelayForPhaseControl>();
    second.attach (*box);
    wheel (1.0f);
    box.reset();
    EXPECT_EQ (second.depth, 0);
    EXPECT_EQ (second.ends, 1);
}

TEST_F (DelayBoxFixture, NewCallbacksCloseGesturesOpenedUnderTheOldOnes)
{
    // Attaching new callbacks closes gestures opened under the old ones. The later release must
    // not call the new host's end, because that host never saw a begin.
    down();
    FakeHostParameter other;
    other.attach (*box);
    EXPECT_EQ (host.depth, 0);
    up();
    EXPECT_EQ (other.ends, 0) << "the drag belonged to the old host";
    EXPECT_EQ (other.depth, 0);
}

TEST_F (DelayBoxFixture, InputSequencesKeepGesturesBalancedAndUnnested)
{
    // Runs 300 seeded runs of 40 random actions each. The actions are presses with one or two
    // clicks, drags of −200 to 199 px, releases, double-clicks, ±1 wheel steps (with Shift one
    // time in four), ticks, host automation, and hover enter and exit. SCOPED_TRACE reports the
    // seed, so any failure can be replayed.
    for (unsigned seed = 1; seed <= 300; ++seed)
    {
        SCOPED_TRACE (seed);
        FakeHostParameter log;
        box = std::make_unique<MsDelayForPhaseControl>();
        box->setBounds (0, 0, 60, 32);
        log.valueMs = 1.5f;
        log.attach (*box);

        std::mt19937 rng (seed);
        juce::uint32 now = box->getLastWheelMs();
        const juce::ModifierKeys mods[] = { uitest::leftButton, uitest::shiftLeft, uitest::altLeft };

        for (int step = 0; step < 40; ++step)
        {
            switch (rng() % 9)
            {
                case 0: down (mods[rng() % 3], 1 + static_cast<int> (rng() % 2)); break;
                case 1: dragBy (static_cast<float> (static_cast<int> (rng() % 400) - 200)); break;
                case 2: up(); break;
                case 3: doubleClick(); break;
                case 4: wheel (rng() % 2 ? 1.0f : -1.0f, rng() % 4 == 0 ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys()); break;
                // Ticks land 0–399 ms after the last wheel event, on either side of the 250 ms
                // burst timeout.
                case 5: now = box->getLastWheelMs() + rng() % 400; box->tick (now); break;
                case 6: log.valueMs = static_cast<float> (rng() % 600) / 100.0f; break; // automation
                case 7: box->mouseEnter (uitest::mouseEvent (*box, centre)); break;
                default: box->mouseExit (uitest::mouseEvent (*box, centre)); break;
            }
            ASSERT_GE (log.depth, 0);
            ASSERT_LE (log.depth, 1) << "gestures never nest";
        }

        // Whatever is still open when the box is destroyed must be closed, so begins and ends
        // balance.
        box.reset();
        EXPECT_EQ (log.depth, 0);
        EXPECT_EQ (log.begins, log.ends);
        EXPECT_EQ (log.writesOutsideGesture, 0);
    }
}

TEST_F (DelayBoxFixture, TickFollowsAutomationOnlyBetweenGestures)
{
    // Display refreshes are throttled to one per 33 ms. The tick at t0 reads the initial 0; at t0
    // + 32 the box still shows 0, and at t0 + 33 it refreshes to 3. At t0 + 40, only 7 ms later,
    // the refresh is skipped; t0 + 66 is 33 ms after the last refresh, so it shows 3.5.
    const juce::uint32 t0 = 50'000;
    box->tick (t0);
    host.valueMs = 3.0f;
    box->tick (t0 + 32);
    EXPECT_FLOAT_EQ (box->getShownValue(), 0.0f) << "at most one refresh per 33 ms";
    box->tick (t0 + 33);
    EXPECT_FLOAT_EQ (box->getShownValue(), 3.0f);

    host.valueMs = 3.5f;
    box->tick (t0 + 40);
    EXPECT_FLOAT_EQ (box->getShownValue(), 3.0f);
    box->tick (t0 + 66);
    EXPECT_FLOAT_EQ (box->getShownValue(), 3.5f);

    down();
    host.valueMs = 1.0f;
    box->tick (t0 + 200);
    EXPECT_FLOAT_EQ (box->getShownValue(), 3.5f) << "not while dragging";
    up();

    // The wheel step writes 3.5 + 0.01 = 3.51, and the automated change to 2.0 must not show until
    // the burst closes.
    wheel (1.0f);
    host.valueMs = 2.0f;
    box->tick (box->getLastWheelMs() + 100);
    EXPECT_FLOAT_EQ (box->getShownValue(), 3.51f) << "not while a wheel burst is open";
    box->tick (box->getLastWheelMs() + 300); // ends the burst, then refreshes
    EXPECT_FLOAT_EQ (box->getShownValue(), 2.0f);
    EXPECT_EQ (host.writes, 2) << "the refresh itself writes nothing";
}

TEST_F (DelayBoxFixture, HoverFadesOver150MsWithSmoothStep)
{
    const juce::uint32 t0 = 1000;
    // The hover fade lasts 150 ms and follows smoothstep t²(3 − 2t). At 75 ms, t = 0.5 gives 0.5.
    // Fading back down from 1, 30 ms gives t = 0.2, so the fade has covered 0.104 and the amount
    // is 0.896.
    box->startHoverFade (1.0f, t0);
    box->tick (t0 + 75);
    EXPECT_NEAR (box->getHoverFade().amount, 0.5f, 1e-6f);
    box->tick (t0 + 150);
    EXPECT_EQ (box->getHoverFade().amount, 1.0f);
    EXPECT_FALSE (box->getHoverFade().fading);

    box->startHoverFade (0.0f, t0 + 200);
    box->tick (t0 + 200 + 30);
    EXPECT_NEAR (box->getHoverFade().amount, 1.0f - 0.2f * 0.2f * (3.0f - 0.4f), 1e-5f);
}

TEST_F (DelayBoxFixture, ColoursFollowZeroHoverAndDrag)
{
    struct Case { const char* name; float valueMs; float hover; bool drag; juce::Colour fill, text; const char* shown; };
    const Case cases[] = {
        { "zero", 0.0f, 0.0f, false, juce::Colour (0xff2d2d2d), juce::Colours::white, "0.00ms" },
        { "zero hovered", 0.0f, 1.0f, false, juce::Colour (0xff4c4c4c), juce::Colours::white, "0.00ms" },
        { "value", 3.5f, 0.0f, false, juce::Colour (0xffe6e7e8), juce::Colours::black, "3.50ms" },
        { "value hovered", 3.5f, 1.0f, false, juce::Colours::white, juce::Colours::black, "3.50ms" },
        { "dragging", 3.5f, 1.0f, true, juce::Colour (0xff4c4c4c), juce::Colours::white, "3.50ms" },
        { "dragging zero", 0.0f, 0.0f, true, juce::Colour (0xff4c4c4c), juce::Colours::white, "0.00ms" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        host.valueMs = c.valueMs;
        host.attach (*box);
        // Starting the fade at time 0 and ticking at 1000 lets the 150 ms fade finish, so hover is
        // fully 0 or fully 1.
        box->startHoverFade (c.hover, 0);
        box->tick (1000);
        if (c.drag)
            down();

        const auto colours = box->getCurrentColours();
        EXPECT_EQ (colours.fill, c.fill);
        EXPECT_EQ (colours.text, c.text);
        EXPECT_EQ (box->getDisplayText(), c.shown);
        // (3, 16) sits at the left edge, half way down the 32 px height, so the painted fill must
        // match getCurrentColours.
        EXPECT_EQ (uitest::render (*box).getPixelAt (3, 16), c.fill);

        if (c.drag)
            up();
    }
}

TEST_F (DelayBoxFixture, NeverTakesKeyboardFocus)
{
    // The box never takes focus on a click, yet hitTest at opposite corners shows the whole 60 ×
    // 32 area accepts the mouse.
    EXPECT_FALSE (box->getWantsKeyboardFocus());
    EXPECT_FALSE (box->getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (box->hitTest (0, 0));
    EXPECT_TRUE (box->hitTest (59, 31));
}
