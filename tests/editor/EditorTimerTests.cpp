// The editor's timer: the parameter mirror, the bypass dimmer, the edited mark, change messages,
// the limiter cycle, the meter step and the flashes.
#include "EditorTestSupport.h"

#include <cstdlib>
#include <optional>
#include <thread>

using edtest::EditorFixture;

namespace
{
// Passed as the "now" argument to syncUiWithParameters and tickAnimations, so fades and flashes
// are checked at exact elapsed times rather than against the real clock.
constexpr juce::uint32 t0 = 1000000; // any fixed clock value; only differences matter

// The fills and text colours the buttons are expected to use: dark for an off or index-0 state,
// light for an on state, and white for most text.
const juce::Colour dark { 0xff2d2d2d };
const juce::Colour light { 0xffe6e7e8 };
const juce::Colour white { 0xffffffff };

/** One alpha step of a component (JUCE keeps component alpha in 1/255 steps). */
constexpr float alphaStep = 1.0f / 255.0f + 1.0e-4f;

using edtest::hasDisplay;
using edtest::pumpUntil;

// Throws std::runtime_error carrying the id when the lookup returns null. A misspelt id then fails
// the test with its name, instead of dereferencing a null pointer.
juce::RangedAudioParameter& param (QuarvelAudioProcessor& p, const char* id)
{
    auto* found = p.parameterState.getParameter (id);
    if (found == nullptr)
        throw std::runtime_error (id);
    return *found;
}

// Maps a choice index to a normalised value through the parameter's own range, then sets it as one
// begin/set/end gesture. The tests can therefore name states by index without knowing how many
// choices a parameter has.
void setIndex (QuarvelAudioProcessor& p, const char* id, int index)
{
    auto& prm = param (p, id);
    edtest::setParameter (p, id, prm.convertTo0to1 ((float) index));
}

// True only when the component takes clicks both for itself and for its children. The greyed mono
// channel button is expected to take neither.
bool interceptsClicks (juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return self && children;
}

// Puts the same channel set on one input and one output bus. Returns setBusesLayout's result,
// which is false when the processor refuses the layout.
bool setMainBuses (QuarvelAudioProcessor& p, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return p.setBusesLayout (layout);
}

/** Counts gestures and value changes of one parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Registers in the constructor and unregisters in the destructor, so a counter must not
    // outlive the parameter it watches.
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    // The starting flag picks which counter to bump: true marks a gesture's start, false its end.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changes = 0;
};

/** Counts the asynchronous updates that found a refresh to do. */
struct CountingEditor : QuarvelAudioProcessorEditor
{
    using QuarvelAudioProcessorEditor::QuarvelAudioProcessorEditor;

    // Counts only calls that find the window showing and slotsChanged set, checked before the base
    // handler runs. The tests expect slotsChanged to be clear once that handler has done the
    // refresh.
    void handleAsyncUpdate() override
    {
        if (isShowing() && slotsChanged.load())
            ++refreshes;
        QuarvelAudioProcessorEditor::handleAsyncUpdate();
    }

    int refreshes = 0;
};
} // namespace

//==============================================================================
TEST_F (EditorFixture, TextButtonsFollowEveryParameterState)
{
    auto& e = open();
    auto& p = *processor;

    // toggled is left empty for the three-way limiter button, whose toggle state is not checked.
    struct Case
    {
        const char* parameterId;
        int index;
        BarButton* button;
        const char* text;
        juce::Colour fill, textColour;
        std::optional<bool> toggled;
    };
    // Rows run in order, and each starts from the state the row before left. The limiter goes 2,
    // then 0, then 1, so each of its texts is reached from a different previous value.
    const Case cases[] = {
        { ParamIDs::filterButton, 1, &e.filtersButton, "FILTERS: POST", light, white, true },
        { ParamIDs::filterButton, 0, &e.filtersButton, "FILTERS: PRE", dark, white, false },
        { ParamIDs::wetPolarity, 1, &e.polarityButton, "PH 180", light, white, true },
        { ParamIDs::wetPolarity, 0, &e.polarityButton, "PH 0", dark, white, false },
        { ParamIDs::limiterButton, 2, &e.limiterModeButton, "AGGRO", light, dark, std::nullopt },
        { ParamIDs::limiterButton, 0, &e.limiterModeButton, "OFF", dark, white, std::nullopt },
        { ParamIDs::limiterButton, 1, &e.limiterModeButton, "SAFE", light, white, std::nullopt },
        { ParamIDs::channelMode, 1, &e.channelModeButton, "DUAL MONO", light, juce::Colour (0xff000000), true },
        { ParamIDs::channelMode, 0, &e.channelModeButton, "STEREO", dark, white, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameterId) + " = " + juce::String (c.index));
        setIndex (p, c.parameterId, c.index);
        // The sync is called directly instead of waiting for the editor's timer, so each row's
        // result is checked at once.
        e.syncUiWithParameters();

        EXPECT_EQ (c.button->getButtonText(), c.text);
        EXPECT_EQ (c.button->fillColour, c.fill);
        EXPECT_EQ (c.button->textColour, c.textColour);
        if (c.toggled)
        {
            EXPECT_EQ (c.button->getToggleState(), *c.toggled);
        }
    }

    // On a stereo bus the channel button is a live toggle.
    EXPECT_TRUE (e.channelModeButton.getClickingTogglesState());
    // On a stereo bus the channel button must take clicks itself and for its children, unlike the
    // greyed mono state.
    EXPECT_TRUE (interceptsClicks (e.channelModeButton));
    EXPECT_TRUE (e.channelModeButton.autoContrastText);
    EXPECT_FALSE (e.channelModeButton.hoverOutline);

    // Shortcuts follow the processor's flag.
    for (bool enabled : { false, true })
    {
        // The flag is set straight on the processor, and the button is refreshed by hand. Both the
        // off and on values are checked, each with its expected fill.
        p.uiShortcutsEnabled = enabled;
        e.updateShortcutsButton();
        EXPECT_EQ (e.shortcutsButton.getToggleState(), enabled);
        EXPECT_EQ (e.shortcutsButton.fillColour, enabled ? juce::Colour (0xffd368ac) : dark);
        EXPECT_EQ (e.shortcutsButton.textColour, white);
    }
}

TEST_F (EditorFixture, ARefreshOutsideTheTimerIsWhatTheNextSyncComparesWith)
{
    // A preset load or a click refreshes buttons directly; when the parameter then returns to the
    // value the timer saw before, the buttons must follow it back.
    auto& e = open();
    auto& p = *processor;
    struct Case { const char* id; int from, to; BarButton* button; const char* textFrom; };
    const Case cases[] = {
        { ParamIDs::wetPolarity, 0, 1, &e.polarityButton, "PH 0" },
        { ParamIDs::filterButton, 0, 1, &e.filtersButton, "FILTERS: PRE" },
        { ParamIDs::limiterButton, 0, 2, &e.limiterModeButton, "OFF" },
        { ParamIDs::channelMode, 0, 1, &e.channelModeButton, "STEREO" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        setIndex (p, c.id, c.from);
        e.syncUiWithParameters();
        ASSERT_EQ (c.button->getButtonText(), c.textFrom);

        setIndex (p, c.id, c.to);
        // These direct updates stand in for a preset load or a click: they restyle the buttons
        // without going through the timer's sync.
        e.updateFilterAndPolarityButtons();
        e.updateLimiterButton();
        e.updateChannelModeButton();
        ASSERT_NE (c.button->getButtonText(), c.textFrom);

        // The parameter returns to the value the previous sync saw. The button is expected to
        // return to textFrom, so the sync must compare with what the direct refresh showed, not
        // with its own last reading.
        setIndex (p, c.id, c.from);
        e.syncUiWithParameters();
        EXPECT_EQ (c.button->getButtonText(), c.textFrom);
    }
}

TEST_F (EditorFixture, ChannelButtonIsAGreyedMonoOnAMonoBusAndComesBackWithStereo)
{
    auto& p = *processor;
    auto expectGreyedMono = [] (QuarvelAudioProcessorEditor& ed, bool toggled)
    {
        EXPECT_EQ (ed.channelModeButton.getButtonText(), "MONO");
        // The greyed fill is the dark colour at alpha 0x8c, not the plain dark of an enabled
        // STEREO button.
        EXPECT_EQ (ed.channelModeButton.fillColour, dark.withAlpha ((juce::uint8) 0x8c));
        EXPECT_EQ (ed.channelModeButton.textColour, juce::Colour (0xff8e8e8e));
        EXPECT_FALSE (ed.channelModeButton.getClickingTogglesState());
        bool self = true, children = true;
        ed.channelModeButton.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
        EXPECT_FALSE (ed.channelModeButton.hoverOutline);
        EXPECT_FALSE (ed.channelModeButton.autoContrastText);
        EXPECT_EQ (ed.channelModeButton.hoverAmount, 0.0f);
        // The toggle still shows the parameter.
        EXPECT_EQ (ed.channelModeButton.getToggleState(), toggled);
    };

    // A window opened on a mono bus shows the greyed button at once, before any meter step.
    ASSERT_TRUE (setMainBuses (p, juce::AudioChannelSet::mono()));
    // Both channel modes are tried on a freshly opened window. The greyed look must not depend on
    // the toggle, and the toggle must still show the parameter.
    for (int mode : { 1, 0 })
    {
        SCOPED_TRACE ("opened on mono, channel mode " + juce::String (mode));
        setIndex (p, ParamIDs::channelMode, mode);
        auto& opened = open();
        // Both recorded channel counts are 1 right after opening on the mono layout, before any
        // timer call.
        EXPECT_EQ (opened.lastMainBusChannels, (std::array<int, 2> { 1, 1 }));
        expectGreyedMono (opened, mode == 1);
        close();
    }
    ASSERT_TRUE (setMainBuses (p, juce::AudioChannelSet::stereo()));

    auto& e = open();
    setIndex (p, ParamIDs::channelMode, 1);
    e.syncUiWithParameters();
    ASSERT_EQ (e.channelModeButton.getButtonText(), "DUAL MONO");

    ASSERT_TRUE (setMainBuses (p, juce::AudioChannelSet::mono()));

    // The next meter step sees the new layout.
    e.lastMeterStepMs = juce::Time::getMillisecondCounter() - 100;
    // Because lastMeterStepMs was put 100 ms in the past, this timer call finds a meter step due
    // and reads the bus layout.
    e.timerCallback();
    EXPECT_EQ (e.lastMainBusChannels, (std::array<int, 2> { 1, 1 }));

    for (int mode : { 1, 0 })
    {
        SCOPED_TRACE (mode);
        setIndex (p, ParamIDs::channelMode, mode);
        e.syncUiWithParameters();
        expectGreyedMono (e, mode == 1);
    }

    ASSERT_TRUE (setMainBuses (p, juce::AudioChannelSet::stereo()));
    e.lastMeterStepMs = juce::Time::getMillisecondCounter() - 100;
    // Back on stereo, a due meter step restores the enabled STEREO button with its plain dark
    // fill, and clicks are taken again.
    e.timerCallback();
    EXPECT_EQ (e.channelModeButton.getButtonText(), "STEREO");
    EXPECT_EQ (e.channelModeButton.fillColour, dark);
    EXPECT_TRUE (e.channelModeButton.getClickingTogglesState());
    EXPECT_TRUE (interceptsClicks (e.channelModeButton));

    // A meter step that comes too early leaves the button alone.
    ASSERT_TRUE (setMainBuses (p, juce::AudioChannelSet::mono()));
    e.lastMeterStepMs = juce::Time::getMillisecondCounter(); // a step just ran
    // With lastMeterStepMs equal to now, the step is not yet due, so the mono layout set above is
    // not seen and the button keeps its STEREO look.
    e.timerCallback();
    EXPECT_EQ (e.channelModeButton.getButtonText(), "STEREO");
}

TEST_F (EditorFixture, BypassHidesTheLedAndFadesTheDimmerInAndOut)
{
    auto& e = open();
    auto& d = e.dimmerOverlay;
    ASSERT_TRUE (e.bypassLed.isVisible());
    ASSERT_FALSE (d.isVisible()) << "opening with bypass off runs no fade-out";

    edtest::setParameter (*processor, ParamIDs::bypassOn, 1.0f);
    // Turning bypass on hides the LED and starts the dimmer in hold mode at alpha 0. Hold mode
    // keeps the dimmer visible once its fade-in is done.
    e.syncUiWithParameters (t0);
    EXPECT_FALSE (e.bypassLed.isVisible());
    EXPECT_TRUE (d.isVisible());
    EXPECT_EQ (d.mode, (int) EphemeralOverlay::hold);
    EXPECT_NEAR (d.getAlpha(), 0.0f, alphaStep);

    struct Step { juce::uint32 at; float alpha; };
    // The fade-in is linear over 200 ms up to 0.72: 0.18 at 50 ms, 0.36 at 100 ms, 0.72 at 200 ms,
    // and still 0.72 at 5000 ms.
    for (const auto& s : { Step { 50, 0.18f }, Step { 100, 0.36f }, Step { 200, 0.72f }, Step { 5000, 0.72f } })
    {
        e.tickAnimations (t0 + s.at);
        EXPECT_NEAR (d.getAlpha(), s.alpha, alphaStep) << s.at << " ms";
    }
    EXPECT_TRUE (d.isVisible());

    // Nothing changed: the sync leaves the running dimmer alone.
    e.syncUiWithParameters (t0 + 6000);
    // Because the bypass value did not change, startMs stays at t0, which shows the sync did not
    // restart the fade.
    EXPECT_EQ (d.startMs, t0);

    edtest::setParameter (*processor, ParamIDs::bypassOn, 0.0f);
    const auto t1 = t0 + 6000;
    // Bypass off starts a 200 ms fade-out from 0.72. At 100 ms the alpha is 0.36; at 200 ms it
    // reaches 0 and the overlay hides itself.
    e.syncUiWithParameters (t1);
    EXPECT_TRUE (e.bypassLed.isVisible());
    e.tickAnimations (t1 + 100);
    EXPECT_NEAR (d.getAlpha(), 0.36f, alphaStep);
    EXPECT_TRUE (d.isVisible());
    e.tickAnimations (t1 + 200);
    EXPECT_FALSE (d.isVisible());
    EXPECT_NEAR (d.getAlpha(), 0.0f, alphaStep);
}

TEST_F (EditorFixture, BypassToggledTwiceQuicklyFadesOutFromWhereTheFadeInWas)
{
    auto& e = open();
    auto& d = e.dimmerOverlay;

    edtest::setParameter (*processor, ParamIDs::bypassOn, 1.0f);
    e.syncUiWithParameters (t0);
    e.tickAnimations (t0 + 50);
    // After 50 ms of the fade-in the dimmer has reached 0.72 × 50 / 200 = 0.18.
    const float reached = d.getAlpha();
    ASSERT_NEAR (reached, 0.18f, alphaStep);

    edtest::setParameter (*processor, ParamIDs::bypassOn, 0.0f);
    // The fade-out starts from the reached alpha (fromAlpha), not from 0.72, in the mode that
    // hides the overlay when it ends.
    e.syncUiWithParameters (t0 + 50);
    EXPECT_EQ (d.mode, (int) EphemeralOverlay::hideAfterFade);
    EXPECT_EQ (d.fromAlpha, reached);
    // The fade-out still takes 200 ms from its own start. At 100 ms in, the alpha is half of 0.18,
    // which is 0.09; at 200 ms the overlay is hidden.
    e.tickAnimations (t0 + 150);
    EXPECT_NEAR (d.getAlpha(), reached * 0.5f, alphaStep);
    e.tickAnimations (t0 + 250);
    EXPECT_FALSE (d.isVisible());
}

TEST_F (EditorFixture, OpeningWithBypassOnFadesTheDimmerIn)
{
    edtest::setParameter (*processor, ParamIDs::bypassOn, 1.0f);
    auto& e = open();
    EXPECT_TRUE (e.dimmerShown);
    EXPECT_TRUE (e.dimmerOverlay.isVisible());
    EXPECT_FALSE (e.bypassLed.isVisible());
    // The fade-in starts when the editor opens, so the test reads startMs instead of using t0. At
    // 200 ms past it, the alpha is at its full 0.72.
    e.tickAnimations (e.dimmerOverlay.startMs + 200);
    EXPECT_NEAR (e.dimmerOverlay.getAlpha(), 0.72f, alphaStep);
}

TEST_F (EditorFixture, EditedMarkFollowsTheActiveSlotLeavingAndRegainingItsBaseline)
{
    auto& e = open();
    ASSERT_EQ (e.presetNameButton.getButtonText(), " Default ");

    auto& snap = param (*processor, ParamIDs::snapPedalSnap);
    const float baseline = snap.getValue();
    // The moved value is taken from the other side of 0.5 than the baseline, so it always differs
    // from the baseline whatever the default is.
    const float moved = baseline > 0.5f ? 0.1f : 0.9f;

    edtest::setParameter (*processor, ParamIDs::snapPedalSnap, moved);
    // Moving a slot parameter off its baseline sets the processor's dirty flag for slot 0. The
    // sync then adds " * " to the shown name.
    ASSERT_TRUE (processor->dirty[0].load());
    e.syncUiWithParameters();
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default * ");
    EXPECT_TRUE (e.slotMirrors[0].dirty);

    edtest::setParameter (*processor, ParamIDs::snapPedalSnap, baseline);
    // Returning the parameter to its baseline value clears the flag again, and the mark goes away
    // at the next sync.
    ASSERT_FALSE (processor->dirty[0].load());
    e.syncUiWithParameters();
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");

    // Only the active slot's flag counts.
    processor->dirty[1] = true;
    e.syncUiWithParameters();
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");
}

TEST_F (EditorFixture, LimiterButtonCyclesOffSafeAggroWithOneGestureEach)
{
    auto& e = open();
    auto& limiter = param (*processor, ParamIDs::limiterButton);
    setIndex (*processor, ParamIDs::limiterButton, 0);
    e.syncUiWithParameters();
    ASSERT_EQ (e.limiterModeButton.getButtonText(), "OFF");

    GestureCounter counter (limiter);
    struct Step { int next; const char* text; };
    int gestures = 0;
    for (const auto& s : { Step { 1, "SAFE" }, Step { 2, "AGGRO" }, Step { 0, "OFF" } })
    {
        SCOPED_TRACE (s.text);
        // Each call writes the next index, wrapping 2 back to 0, and returns it. Each write is
        // exactly one gesture with one value change, so all three counters rise by one per step.
        EXPECT_EQ (QuarvelAudioProcessorEditor::cycleChoiceParameter (processor->parameterState, ParamIDs::limiterButton),
                   s.next);
        ++gestures;
        EXPECT_EQ (counter.begins, gestures);
        EXPECT_EQ (counter.ends, gestures);
        EXPECT_EQ (counter.changes, gestures);
        EXPECT_EQ (juce::roundToInt (limiter.convertFrom0to1 (limiter.getValue())), s.next);
        e.syncUiWithParameters();
        EXPECT_EQ (e.limiterModeButton.getButtonText(), s.text);
    }

    // A missing parameter reads as index 0 and is never written.
    EXPECT_EQ (QuarvelAudioProcessorEditor::cycleChoiceParameter (processor->parameterState, "noSuchParameter"), 1);
}

TEST_F (EditorFixture, MetersFollowTheProcessorsLevelsAndActivity)
{
    auto& e = open();
    auto& p = *processor;

    // The editor's timer is driven by hand here; the processor's own timer does not run, so the
    // values set below stay as they are.
    auto runMeterSteps = [&e] (int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            // The 35 ms sleep gives each timer call a due meter step, so the meters move every
            // call.
            std::this_thread::sleep_for (std::chrono::milliseconds (35));
            e.timerCallback();
        }
    };

    p.hostActive = true;
    p.inputMeterValue = 0.8f;
    p.outputMeterValue = 0.3f;
    // Twelve steps, about 420 ms, let the shown levels settle to within 0.02 of the processor's
    // values.
    runMeterSteps (12);
    EXPECT_TRUE (e.hostActiveView);
    EXPECT_NEAR (e.inputMeter.getDisplayLevel(), 0.8f, 0.02f);
    EXPECT_NEAR (e.outputMeter.getDisplayLevel(), 0.3f, 0.02f);

    p.hostActive = false;
    p.inputMeterValue = 0.0f;
    p.outputMeterValue = 0.0f;
    runMeterSteps (30); // a 200 ms fall time from 0.8
    // With hostActive false, hostActiveView follows and both meters fall below 0.01.
    EXPECT_FALSE (e.hostActiveView);
    EXPECT_LT (e.inputMeter.getDisplayLevel(), 0.01f);
    EXPECT_LT (e.outputMeter.getDisplayLevel(), 0.01f);
}

TEST_F (EditorFixture, TickAdvancesHoverFadesAndFollowsTheDelayParameter)
{
    auto& e = open();

    // A hover fade runs linearly over 150 ms. It is half done at 75 ms, and at 150 ms it is
    // complete with fading false.
    e.panelToggleHitbox.startHoverFade (1.0f, t0);
    e.delayBox.startHoverFade (1.0f, t0);
    e.tickAnimations (t0 + 75);
    EXPECT_NEAR (e.panelToggleHitbox.getHoverFade().amount, 0.5f, 1.0e-4f);
    EXPECT_NEAR (e.delayBox.getHoverFade().amount, 0.5f, 1.0e-4f);
    e.tickAnimations (t0 + 150);
    EXPECT_EQ (e.panelToggleHitbox.getHoverFade().amount, 1.0f);
    EXPECT_FALSE (e.panelToggleHitbox.getHoverFade().fading);
    EXPECT_FALSE (e.delayBox.getHoverFade().fading);

    // Host automation of the delay shows at the next refresh, at most every 33 ms.
    auto& delay = param (*processor, ParamIDs::msDelayForPhase);
    delay.setValueNotifyingHost (delay.convertTo0to1 (2.5f));
    // At 1000 ms the last delay refresh is long past, so the box shows 2.5 at once.
    e.tickAnimations (t0 + 1000);
    EXPECT_FLOAT_EQ (e.delayBox.getShownValue(), 2.5f);
    delay.setValueNotifyingHost (delay.convertTo0to1 (4.0f));
    // Only 10 ms after that refresh, the new value of 4.0 is held back.
    e.tickAnimations (t0 + 1010);
    EXPECT_FLOAT_EQ (e.delayBox.getShownValue(), 2.5f);
    // At 33 ms after the last refresh, the box takes the new value.
    e.tickAnimations (t0 + 1033);
    EXPECT_FLOAT_EQ (e.delayBox.getShownValue(), 4.0f);
}

TEST_F (EditorFixture, FlashesCoverTheirButtonWithItsCorners)
{
    auto& e = open();
    auto& f = e.buttonFlash;

    // Over the previous-preset button the flash sits in the editor with the button's exact bounds.
    // Only its top-left corner is rounded, it has one repeat at the given peak, and it is raised
    // to the top child.
    e.flashButton (&e.prevPresetButton, 0.4f);
    EXPECT_EQ (f.getParentComponent(), &e);
    EXPECT_EQ (f.getBounds(), e.prevPresetButton.getBounds());
    EXPECT_EQ (f.colour, white);
    EXPECT_TRUE (f.roundTopLeft);
    EXPECT_FALSE (f.roundTopRight);
    EXPECT_EQ (f.peakAlpha, 0.4f);
    EXPECT_EQ (f.repeatsLeft, 1);
    EXPECT_EQ (e.getIndexOfChildComponent (&f), e.getNumChildComponents() - 1);

    // A button inside a panel gets the flash in that panel.
    e.flashButton (&e.limiterModeButton, 3.0f);
    EXPECT_EQ (f.getParentComponent(), &e.advancedPanel);
    EXPECT_EQ (f.getBounds(), e.limiterModeButton.getBounds());
    EXPECT_EQ (f.peakAlpha, 1.0f);

    // A plain component: radius 12, all corners.
    e.flashButton (&e.delayBox, 0.4f);
    EXPECT_EQ (f.cornerRadius, 12.0f);
    EXPECT_TRUE (f.roundTopLeft && f.roundTopRight && f.roundBottomRight && f.roundBottomLeft);

    // A slot flash is red and doubled; an out-of-range slot means the inactive one.
    ASSERT_TRUE (processor->isStateA.load());
    // Slot index 7 is out of range, so it means the inactive slot. With A active, that is B's
    // button. The flash is red, runs twice, and peaks at 0.4.
    e.flashSlotButton (7);
    EXPECT_EQ (f.getBounds(), e.slotBButton.getBounds());
    EXPECT_EQ (f.colour, juce::Colour (0xffb84444));
    EXPECT_EQ (f.repeatsLeft, 2);
    EXPECT_EQ (f.peakAlpha, 0.4f);
    const auto start = f.startMs;
    // The first flash ends 60 + 260 ms after its start, and the overlay stays visible for the
    // second flash. Only after the second flash's 320 ms does it hide.
    e.tickAnimations (start + 60);
    e.tickAnimations (start + 60 + 260);
    EXPECT_TRUE (f.isVisible()) << "the second flash follows";
    e.tickAnimations (start + 60 + 260 + 60);
    e.tickAnimations (start + 60 + 260 + 60 + 260);
    EXPECT_FALSE (f.isVisible());

    // Each flash rises to its peak in 60 ms and falls back in 260 ms, linearly.
    e.flashSlotButton (7);
    const auto again = f.startMs;
    struct Step { juce::uint32 at; float alpha; bool visible; };
    // Each step is checked from the same start time. At 30 ms the alpha is half of 0.4 on the way
    // up; at 60 ms it peaks; 130 ms into the 260 ms fall it is half again. The second flash starts
    // at 320 ms, and the overlay hides only at its end, 640 ms.
    for (const auto& s : { Step { 30, 0.2f, true }, Step { 60, 0.4f, true }, Step { 60 + 130, 0.2f, true },
                           Step { 60 + 260, 0.0f, true }, Step { 320 + 30, 0.2f, true }, Step { 320 + 60, 0.4f, true },
                           Step { 380 + 130, 0.2f, true }, Step { 380 + 260, 0.0f, false } })
    {
        e.tickAnimations (again + s.at);
        EXPECT_NEAR (f.getAlpha(), s.alpha, alphaStep) << s.at << " ms";
        EXPECT_EQ (f.isVisible(), s.visible) << s.at << " ms";
    }
}

//==============================================================================
// Change messages reach a showing window; these need a real one.
TEST_F (EditorFixture, TenChangeMessagesMakeOneRefresh)
{
    // A real desktop window is needed for isShowing and for the message loop to deliver the posted
    // updates.
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    // The CountingEditor is placed in the fixture's editor pointer, so close() and TearDown
    // destroy it like any other editor.
    editor = std::make_unique<CountingEditor> (*processor);
    auto& e = static_cast<CountingEditor&> (*editor);
    e.addToDesktop (0);
    e.setVisible (true);
    // Nothing posted is left to come: no change is waiting on either side.
    auto quiet = [this, &e]
    {
        return ! e.slotsChanged.load() && ! e.isUpdatePending() && ! processor->isUpdatePending()
            && ! processor->uiRefreshPending.load();
    };
    ASSERT_TRUE (pumpUntil ([&e] { return e.isShowing(); }));
    ASSERT_TRUE (pumpUntil (quiet));
    // The counter is reset after the refreshes that came with opening the window, so only the ones
    // caused below are counted.
    e.refreshes = 0;

    processor->setSlotPresetName (0, "User/Kick");
    // Ten change messages in a row set the same pending state. They are expected to fold into a
    // single update that shows the new name " Kick ".
    for (int i = 0; i < 10; ++i)
        e.changeListenerCallback (processor.get());
    ASSERT_TRUE (pumpUntil ([&e] { return e.refreshes > 0; }));
    ASSERT_TRUE (pumpUntil (quiet));
    EXPECT_EQ (e.refreshes, 1);
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Kick ");

    // Ten requests from the processor's side, from another thread too, fold the same way.
    e.refreshes = 0;
    processor->setSlotPresetName (0, "User/Snare");
    // Five requests come from a joined worker thread and five from the message thread. All ten
    // must still give one refresh.
    std::thread ([this] { for (int i = 0; i < 5; ++i) processor->requestUiRefresh(); }).join();
    for (int i = 0; i < 5; ++i)
        processor->requestUiRefresh();
    ASSERT_TRUE (pumpUntil ([&e] { return e.refreshes > 0; }));
    ASSERT_TRUE (pumpUntil (quiet));
    EXPECT_EQ (e.refreshes, 1);
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Snare ");

    // An empty processor name leaves the mirror's key as it was.
    processor->presetName[1] = {};
    // After the update runs, slot 1's mirror keeps "Factory/Default" instead of taking the empty
    // name.
    e.changeListenerCallback (processor.get());
    EXPECT_TRUE (pumpUntil ([&e] { return ! e.slotsChanged.load(); }));
    EXPECT_EQ (e.slotMirrors[1].presetKey, "Factory/Default");
}

TEST_F (EditorFixture, RefreshArrivingWhileHiddenIsAppliedWhenTheWindowShowsAgain)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto& e = open();
    e.addToDesktop (0);
    e.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&e] { return e.isShowing(); }));
    ASSERT_EQ (e.presetNameButton.getButtonText(), " Default ");

    // The window is hidden before the refresh is requested. The update that the change message
    // posts then finds the window not showing.
    e.setVisible (false);
    processor->setSlotPresetName (0, "User/Hidden");
    processor->dirty[0] = true;
    processor->requestUiRefresh();
    ASSERT_TRUE (pumpUntil ([&e] { return e.slotsChanged.load(); })) << "the change message arrives";
    EXPECT_TRUE (testsupport::pumpPostedMessages()); // the update it posted has run
    // A hidden window leaves slotsChanged set and its mirror untouched, so the change is kept
    // rather than lost.
    EXPECT_TRUE (e.slotsChanged.load()) << "kept for when the window shows";
    EXPECT_EQ (e.slotMirrors[0].presetKey, "Factory/Default");

    // No further change message comes; showing the window is enough.
    e.setVisible (true);
    EXPECT_TRUE (pumpUntil ([&e] { return ! e.slotsChanged.load(); }));
    EXPECT_EQ (e.slotMirrors[0].presetKey, "User/Hidden");
    // The name's edited mark comes from the dirty flag, which was set while the window was hidden.
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Hidden * ");
}

TEST_F (EditorFixture, NoChangeMessageIsTakenWhileClosing)
{
    auto& e = open();
    // While closing is set, the change callback must not mark slots as changed.
    e.closing = true;
    e.changeListenerCallback (processor.get());
    EXPECT_FALSE (e.slotsChanged.load());
    // The flag is cleared again before the fixture closes the editor.
    e.closing = false;
}
