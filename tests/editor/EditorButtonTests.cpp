// Button actions, preset stepping, the side panels and their outside-click closing.
#include "GestureCounter.h"
#include "EditorTestSupport.h"
#include "InfoKeyListener.h"

using edtest::EditorFixture;

namespace
{
bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

/** A plain left mouse-down at a point of a component, as JUCE hands it to listeners. */
juce::MouseEvent mouseDownAt (juce::Component& c, juce::Point<int> local, juce::Time when = juce::Time::getCurrentTime())
{
    return { juce::Desktop::getInstance().getMainMouseSource(), local.toFloat(),
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, when,
             local.toFloat(), when, 1, false };
}

using testsupport::GestureCounter;

/** Replaces the link opener for one test, so no browser starts. */
struct RecordedLinks
{
    RecordedLinks()
    {
        saved = QuarvelAudioProcessorEditor::linkOpener();
        QuarvelAudioProcessorEditor::linkOpener() = [this] (const juce::URL& url) { opened.add (url.toString (false)); };
    }
    ~RecordedLinks() { QuarvelAudioProcessorEditor::linkOpener() = saved; }
    std::function<void (const juce::URL&)> saved;
    juce::StringArray opened;
};
} // namespace

TEST (PresetStepping, WrapsAtBothEndsAndStartsFromTheFirstEntry)
{
    const std::vector<PresetEntry> list { { "Factory/Alpha", "Alpha" }, { "Factory/Beta", "Beta" },
                                          { "User/Gamma", "Gamma" } };
    struct Case { const char* current; int direction; const char* expected; };
    for (auto c : { Case { "Factory/Alpha", -1, "User/Gamma" },   // "<" on the first: the last
                    Case { "User/Gamma", 1, "Factory/Alpha" },    // ">" on the last: the first
                    Case { "Factory/Alpha", 1, "Factory/Beta" },
                    Case { "Factory/Beta", -1, "Factory/Alpha" },
                    Case { "", 1, "Factory/Beta" },               // empty key: from the first entry
                    Case { "", -1, "User/Gamma" },
                    Case { "User/Missing", 1, "Factory/Beta" },   // not listed: from the first entry
                    Case { "factory/beta", 1, "Factory/Beta" } }) // exact match only
    {
        SCOPED_TRACE (juce::String (c.current) + " " + juce::String (c.direction));
        EXPECT_EQ (QuarvelAudioProcessorEditor::steppedPresetKey (list, c.current, c.direction), c.expected);
    }

    const std::vector<PresetEntry> single { { "Factory/Default", "Default" } };
    EXPECT_EQ (QuarvelAudioProcessorEditor::steppedPresetKey (single, "Factory/Default", 1), "Factory/Default");
    EXPECT_EQ (QuarvelAudioProcessorEditor::steppedPresetKey ({}, "Factory/Default", 1), "");
}

TEST_F (EditorFixture, SlotButtonsFollowTheProcessorsLiveSlot)
{
    auto& e = open();
    processor->setSlotPresetNames ("User/Warm", "User/Bright");

    e.buttonClicked (&e.slotBButton);
    EXPECT_FALSE (processor->isStateA.load());
    EXPECT_TRUE (e.slotBButton.active);
    EXPECT_FALSE (e.slotAButton.active);
    EXPECT_EQ (e.activeSlot, 1);
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Bright ");

    // Clicking the live slot again touches no slot and shows it again.
    e.buttonClicked (&e.slotBButton);
    EXPECT_FALSE (processor->isStateA.load());
    EXPECT_EQ (e.activeSlot, 1);

    e.buttonClicked (&e.slotAButton);
    EXPECT_TRUE (processor->isStateA.load());
    EXPECT_TRUE (e.slotAButton.active);
    EXPECT_FALSE (e.slotBButton.active);
    EXPECT_EQ (e.activeSlot, 0);
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Warm ");
}

TEST_F (EditorFixture, LinksOpenTheirPagesThroughTheOpener)
{
    RecordedLinks links;
    auto& e = open();
    e.buttonClicked (&e.manualButton);
    e.buttonClicked (&e.websiteButton);
    EXPECT_EQ (links.opened, juce::StringArray ({ "https://havrel.audio/manuals", "https://havrel.audio" }));
}

TEST_F (EditorFixture, ShortcutsButtonSwitchesTheKeysOffAndOn)
{
    auto& e = open();
    ASSERT_TRUE (processor->uiShortcutsEnabled.load());
    for (bool enabled : { false, true })
    {
        e.buttonClicked (&e.shortcutsButton);
        EXPECT_EQ (processor->uiShortcutsEnabled.load(), enabled);
        EXPECT_EQ (e.shortcutsButton.getToggleState(), enabled);
        EXPECT_EQ (e.infoKeyListener->keyPressed (juce::KeyPress ('i', {}, 'i'), &e), enabled);
    }
}

TEST_F (EditorFixture, AHostRestoreWithThePanelOpenShowsTheRestoredShortcutsSwitch)
{
    auto& e = open();
    if (! edtest::showFocused (e))
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    e.toggleInfoPanel();
    ASSERT_TRUE (e.infoPanel.isVisible());

    // Saved with the switch in one position, restored after the window turned it over.
    for (bool saved : { false, true })
    {
        SCOPED_TRACE (saved);
        if (processor->uiShortcutsEnabled.load() != saved)
            e.buttonClicked (&e.shortcutsButton);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        e.buttonClicked (&e.shortcutsButton);
        ASSERT_EQ (e.shortcutsButton.getToggleState(), ! saved);

        processor->setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_EQ (processor->uiShortcutsEnabled.load(), saved);
        ASSERT_TRUE (edtest::pumpUntilRefreshed (e, *processor));
        EXPECT_EQ (e.shortcutsButton.getToggleState(), saved);
        EXPECT_EQ (e.shortcutsButton.fillColour, saved ? juce::Colour (0xffd368ac) : juce::Colour (0xff2d2d2d));
        EXPECT_EQ (e.infoKeyListener->keyPressed (juce::KeyPress ('i', {}, 'i'), &e), saved);
    }
}

TEST_F (EditorFixture, LimiterButtonCyclesWithOneGesturePerClick)
{
    auto& e = open();
    auto* limiter = processor->parameterState.getParameter (ParamIDs::limiterButton);
    limiter->setValueNotifyingHost (limiter->convertTo0to1 (0.0f));
    e.updateLimiterButton();
    GestureCounter gestures (limiter);

    for (auto text : { "SAFE", "AGGRO", "OFF", "SAFE" })
    {
        e.buttonClicked (&e.limiterModeButton);
        EXPECT_EQ (e.limiterModeButton.getButtonText(), text);
    }
    EXPECT_EQ (gestures.begins, 4);
    EXPECT_EQ (gestures.ends, 4);
}

TEST_F (EditorFixture, ChannelButtonRefreshesAfterTheClickIsHandled)
{
    auto& e = open();
    ASSERT_EQ (e.channelModeButton.getButtonText(), "STEREO");
    edtest::setParameter (*processor, ParamIDs::channelMode, 1.0f); // what the attachment does on the click
    e.buttonClicked (&e.channelModeButton);
    EXPECT_EQ (e.channelModeButton.getButtonText(), "STEREO");
    EXPECT_TRUE (testsupport::pumpPostedMessages());
    EXPECT_EQ (e.channelModeButton.getButtonText(), "DUAL MONO");

    // Posted refreshes that arrive after the window closed do nothing.
    e.buttonClicked (&e.channelModeButton);
    close();
    EXPECT_TRUE (testsupport::pumpPostedMessages());
}

TEST_F (EditorFixture, InfoPanelOpensAndClosesWithItsDesktopListener)
{
    auto& e = open();
    e.toggleInfoPanel();
    EXPECT_TRUE (e.infoPanel.isVisible());
    EXPECT_TRUE (e.closerRegistered);
    e.toggleInfoPanel();
    EXPECT_FALSE (e.infoPanel.isVisible());
    EXPECT_FALSE (e.closerRegistered);
}

TEST_F (EditorFixture, OutsideClickClosesTheLeftPanel)
{
    auto& e = open();
    int deleted = 0;
    struct Host : juce::Component
    {
        explicit Host (int& d) : count (d) {}
        ~Host() override { ++count; }
        int& count;
    };

    struct Case { const char* where; juce::Point<int> point; bool dialogOpen; bool closes; };
    const Case cases[] = {
        { "on the editor's background", { 400, 480 }, false, true },
        { "inside the panel", { 100, 200 }, false, false },
        { "on the hit box", { 40, 20 }, false, false },
        { "outside, with a dialog open", { 400, 480 }, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        e.toggleInfoPanel();
        ASSERT_TRUE (e.infoPanel.isVisible());
        std::unique_ptr<juce::Component> host;
        if (c.dialogOpen)
        {
            host = std::make_unique<Host> (deleted);
            e.pushEmbeddedDialog (host);
        }

        e.mouseDown (mouseDownAt (e, c.point));
        EXPECT_TRUE (testsupport::pumpPostedMessages()); // the close is posted
        EXPECT_EQ (e.infoPanel.isVisible(), ! c.closes);
        EXPECT_EQ (e.closerRegistered, ! c.closes);

        if (c.dialogOpen)
            e.removeEmbeddedDialog (e.topDialog.getComponent());
        if (e.infoPanel.isVisible())
            e.toggleInfoPanel();
    }

    // The desktop-wide listener applies the same rule to clicks on other components.
    e.toggleInfoPanel();
    e.mouseCloser.mouseDown (mouseDownAt (e.manualButton, { 10, 10 }));
    EXPECT_TRUE (testsupport::pumpPostedMessages());
    EXPECT_TRUE (e.infoPanel.isVisible());
    juce::Component elsewhere;
    elsewhere.setBounds (600, 600, 50, 50);
    e.mouseCloser.mouseDown (mouseDownAt (elsewhere, { 10, 10 }));
    EXPECT_TRUE (testsupport::pumpPostedMessages());
    EXPECT_FALSE (e.infoPanel.isVisible());
}

TEST_F (EditorFixture, OneClickReachingBothListenersClosesThePanelOnce)
{
    auto& e = open();
    e.toggleInfoPanel();
    const auto click = mouseDownAt (e, { 400, 480 });

    // The editor sees the click and posts the close; a reopen is queued behind it (the user
    // opening the panel again); then the desktop listener reports the very same click, a few
    // milliseconds later on a loaded machine.
    e.mouseDown (click);
    juce::MessageManager::callAsync ([&e] { if (! e.infoPanel.isVisible()) e.toggleInfoPanel(); });
    juce::Thread::sleep (3);
    e.mouseCloser.mouseDown (click);
    EXPECT_TRUE (testsupport::pumpPostedMessages());

    EXPECT_TRUE (e.infoPanel.isVisible()); // closed once, reopened, not closed again
    EXPECT_TRUE (e.closerRegistered);
}

TEST_F (EditorFixture, HitBoxClickOnAnOpenPanelClosesItOnce)
{
    auto& e = open();
    e.toggleInfoPanel();

    // The click reaches the desktop listener (not outside: it is on the hit box) and the hit box.
    // The mouse-down reaches the desktop listener first (a posted close would run before the
    // button's click on mouse-up, which would then reopen the panel).
    e.mouseCloser.mouseDown (mouseDownAt (e.panelToggleHitbox, { 20, 20 }));
    EXPECT_TRUE (testsupport::pumpPostedMessages());
    e.panelToggleHitbox.onClick();
    EXPECT_TRUE (testsupport::pumpPostedMessages());
    EXPECT_FALSE (e.infoPanel.isVisible());
    EXPECT_FALSE (e.closerRegistered);
}

TEST_F (EditorFixture, PanelsFadeAndTheAdvancedButtonFollows)
{
    auto& e = open();
    e.advancedToggleButton.setToggleState (true, juce::dontSendNotification);
    e.setAdvancedPanelVisible (true);
    EXPECT_TRUE (e.advancedPanel.isVisible());
    EXPECT_EQ (e.advancedToggleButton.getButtonText(), "-");

    e.toggleInfoPanel();
    EXPECT_LT (e.infoPanel.getAlpha(), 1.0f); // fading in
    EXPECT_TRUE (e.panelAnimator.isAnimating (&e.infoPanel));
    EXPECT_TRUE (edtest::pumpUntil ([&e] { return ! e.panelAnimator.isAnimating (&e.infoPanel); }));
    EXPECT_EQ (e.infoPanel.getAlpha(), 1.0f);

    e.setAdvancedPanelVisible (false);
    EXPECT_FALSE (e.advancedPanel.isVisible());
    EXPECT_EQ (e.advancedToggleButton.getButtonText(), "+");
}

TEST_F (EditorFixture, MenuHoverLocksAreReleasedWhenAMenuGoes)
{
    auto& e = open();
    for (auto* b : { &e.prevPresetButton, &e.presetNameButton, &e.nextPresetButton })
        b->getProperties().set ("menuHoverLock", true);

    // A menu box the editor listens to is deleted: its pointer is cleared and the locks released.
    auto box = std::make_unique<juce::Component>();
    box->addComponentListener (&e);
    e.presetMenuBox = box.get();
    box.reset();
    EXPECT_EQ (e.presetMenuBox.getComponent(), nullptr);
    for (auto* b : { &e.prevPresetButton, &e.presetNameButton, &e.nextPresetButton })
        EXPECT_FALSE ((bool) b->getProperties()["menuHoverLock"]);
}

TEST_F (EditorFixture, TimerRunsExactlyWhileTheWindowShows)
{
    if (! haveDisplay())
        GTEST_SKIP() << "showing needs a window (run under xvfb-run)";

    auto& e = open();
    e.addToDesktop (0);
    e.setVisible (true);
    EXPECT_TRUE (e.isTimerRunning());
    e.setVisible (false);
    EXPECT_FALSE (e.isTimerRunning());

    edtest::setParameter (*processor, ParamIDs::channelMode, 1.0f);
    e.setVisible (true);
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (e.channelModeButton.getButtonText(), "DUAL MONO");
}
