// Closing the window: late callbacks harmless, floating parts closed, every link and gesture ended.
#include "GestureCounter.h"
#include "EditorTestSupport.h"

#include <atomic>
#include <thread>

using edtest::EditorFixture;

namespace
{
bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<int> downAt, juce::Point<int> now, bool dragged)
{
    const auto t = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), now.toFloat(),
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, t,
             downAt.toFloat(), t, 1, dragged };
}

/** Starts a drag on a control and leaves it in progress, as a user still holding the mouse. */
void beginDrag (juce::Component& c)
{
    const juce::Point<int> start { c.getWidth() / 2, c.getHeight() / 2 };
    c.mouseDown (mouseEventAt (c, start, start, false));
    c.mouseDrag (mouseEventAt (c, start, start.translated (0, -20), true));
}

using testsupport::GestureCounter;

/** A dialog host that completes on Return, Escape or losing the focus, and counts it. */
struct CountingHost : juce::Component
{
    CountingHost (int& completedCount, int& deletedCount) : completed (completedCount), deleted (deletedCount)
    {
        setWantsKeyboardFocus (true);
    }
    ~CountingHost() override { ++deleted; }
    bool keyPressed (const juce::KeyPress&) override { ++completed; return true; }
    void focusLost (FocusChangeType) override { ++completed; }
    int& completed;
    int& deleted;
};

juce::Component::SafePointer<juce::CallOutBox> openMenuBox (QuarvelAudioProcessorEditor& e, juce::Rectangle<int> area)
{
    auto content = std::make_unique<juce::Component>();
    content->setSize (200, 120);
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), area, &e);
    box.addComponentListener (&e);
    return &box;
}
} // namespace

TEST_F (EditorFixture, ClosingWithDialogsMenusAndFadesCallsNothingBackAndLeavesNothingBehind)
{
    auto& e = open();
    if (haveDisplay())
    {
        e.addToDesktop (0);
        e.setVisible (true);
    }

    int completed = 0, deleted = 0;
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<juce::Component> host = std::make_unique<CountingHost> (completed, deleted);
        e.pushEmbeddedDialog (host);
    }
    ASSERT_EQ (e.dialogCount, 2);

    auto presetBox = openMenuBox (e, e.presetNameButton.getBounds());
    e.presetMenuBox = presetBox.getComponent();
    auto slotBox = openMenuBox (e, e.slotAButton.getBounds());
    e.slotMenuBox = slotBox.getComponent();

    // Fades running in both directions, and late work queued: a delayed hover release, a posted
    // refresh, an asynchronous update.
    e.toggleInfoPanel();
    e.setAdvancedPanelVisible (true);
    e.setAdvancedPanelVisible (false);
    ASSERT_TRUE (e.panelAnimator.isAnimating());
    e.componentVisibilityChanged (*presetBox);
    e.buttonClicked (&e.channelModeButton);
    e.changeListenerCallback (processor.get());

    completed = 0; // focus moved while all this opened; only what closing does counts
    close();
    EXPECT_EQ (deleted, 2);
    EXPECT_EQ (completed, 0);

    // Whatever was queued finds the editor gone (the delayed hover release falls due before a
    // timer started now); the boxes go without reporting to it.
    processor->sendSynchronousChangeMessage();
    EXPECT_TRUE (testsupport::pumpTimersDue (1));
    EXPECT_TRUE (testsupport::pumpPostedMessages());
    for (auto* box : { presetBox.getComponent(), slotBox.getComponent() })
        if (box != nullptr)
            box->dismiss();
    EXPECT_TRUE (edtest::pumpUntil ([&] { return presetBox == nullptr && slotBox == nullptr; }));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (EditorFixture, ClosingMidDragEndsEveryHostGesture)
{
    auto& e = open();
    e.setAdvancedPanelVisible (true);

    struct Case { juce::Component* control; const char* parameterId; };
    const Case cases[] = { { &e.pedalSnapKnob, ParamIDs::snapPedalSnap },
                           { &e.inputFader, ParamIDs::inputGain },
                           { &e.hpfKnob, ParamIDs::hpfHz },
                           { &e.delayBox, ParamIDs::msDelayForPhase } };

    std::vector<std::unique_ptr<GestureCounter>> counters;
    for (const auto& c : cases)
    {
        counters.push_back (std::make_unique<GestureCounter> (processor->parameterState.getParameter (c.parameterId)));
        beginDrag (*c.control);
    }
    for (size_t i = 0; i < counters.size(); ++i)
    {
        SCOPED_TRACE (cases[i].parameterId);
        EXPECT_EQ (counters[i]->begins, 1);
        EXPECT_EQ (counters[i]->ends, 0);
    }

    close();

    for (size_t i = 0; i < counters.size(); ++i)
    {
        SCOPED_TRACE (cases[i].parameterId);
        EXPECT_EQ (counters[i]->begins, 1);
        EXPECT_EQ (counters[i]->ends, 1); // the host is not left touched
    }
}

TEST_F (EditorFixture, ReopeningLeavesOneRegistrationPerOpenEditor)
{
    if (! haveDisplay())
        GTEST_SKIP() << "real mouse events need a window (run under xvfb-run)";

    // A window of the host's own: a mouse-down on it reaches every desktop-wide listener.
    juce::Component hostWindow;
    hostWindow.setBounds (1150, 20, 100, 100);
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);
    auto clickHostWindow = [&hostWindow]
    {
        auto* peer = hostWindow.getPeer();
        const auto t = juce::Time::currentTimeMillis();
        for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 50.0f, 50.0f }, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t);
    };

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE (round);
        auto& e = open();
        e.addToDesktop (0);
        e.setVisible (true);
        e.toggleInfoPanel();

        clickHostWindow(); // outside: posts the panel's close
        EXPECT_TRUE (testsupport::pumpPostedMessages());
        EXPECT_FALSE (e.infoPanel.isVisible());

        e.toggleInfoPanel(); // left open on close
        close();

        clickHostWindow();
        processor->sendSynchronousChangeMessage();
        EXPECT_TRUE (testsupport::pumpPostedMessages());
    }
}

// Hosts delete the window on their own thread too, holding the message manager's lock (JUCE's
// VST3 wrapper does so on Linux): the open menu, a dialog and a drag end as on the message thread.
TEST_F (EditorFixture, ClosingWithAMenuOpenClosesItOnAnyThread)
{
    if (! haveDisplay())
        GTEST_SKIP() << "a call-out box takes the keyboard focus, which only a showing window gives (run under xvfb-run)";

    struct Case { const char* name; bool presetMenu; bool fromAnotherThread; };
    for (auto c : { Case { "preset menu, message thread", true, false },
                    Case { "slot menu, message thread", false, false },
                    Case { "preset menu, host thread", true, true },
                    Case { "slot menu, host thread", false, true } })
    {
        SCOPED_TRACE (c.name);
        auto& e = open();
        // Focused before the dialog and the menu take the focus in turn: no late focus event
        // moves it after the count below starts.
        ASSERT_TRUE (edtest::showFocused (e));

        int completed = 0, deleted = 0;
        std::unique_ptr<juce::Component> dialog = std::make_unique<CountingHost> (completed, deleted);
        e.pushEmbeddedDialog (dialog);
        GestureCounter snap (processor->parameterState.getParameter (ParamIDs::snapPedalSnap));
        beginDrag (e.pedalSnapKnob);
        ASSERT_EQ (snap.begins.load(), 1);

        if (c.presetMenu)
            e.showPresetMenu();
        else
            e.showSlotMenu (1, e.slotBButton);
        juce::Component::SafePointer<juce::Component> box (c.presetMenu ? e.presetMenuBox.getComponent()
                                                                         : e.slotMenuBox.getComponent());
        ASSERT_NE (box.getComponent(), nullptr);
        ASSERT_EQ (box->getParentComponent(), &e);
        edtest::pump (5); // the menu's delayed repositioning is still to come, its fade still running
        completed = 0;    // the menu took the focus; only what closing does counts

        if (c.fromAnotherThread)
        {
            std::atomic<bool> closed { false };
            std::thread host ([this, &closed]
            {
                const juce::MessageManagerLock lock;
                close();
                closed = true;
            });
            EXPECT_TRUE (edtest::pumpUntil ([&closed] { return closed.load(); }));
            host.join();
        }
        else
        {
            close();
        }

        EXPECT_EQ (deleted, 1);
        EXPECT_EQ (completed, 0);
        EXPECT_EQ (snap.ends.load(), 1); // the host is not left touched

        // The box deletes itself without reporting to the closed window; nothing stays modal.
        EXPECT_TRUE (edtest::pumpUntil ([&box] { return box == nullptr; }));
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}
