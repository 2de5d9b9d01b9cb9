// The window's component tree, fixed layout, stacking, painting and dialog stack.
#include "EditorTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

using edtest::EditorFixture;

namespace
{
// Gives the position in the parent's child list: a higher index is painted later, so it is on top.
// The result is -1 for a component that is not a child.
int indexOf (juce::Component& parent, juce::Component& child) { return parent.getIndexOfChildComponent (&child); }

// Takes a copy of the child order, so a later order can be compared with it as a whole.
std::vector<juce::Component*> childOrder (juce::Component& parent)
{
    std::vector<juce::Component*> order;
    for (auto* c : parent.getChildren())
        order.push_back (c);
    return order;
}

using edtest::hasDisplay;
using edtest::pumpUntil;

/** Makes the live parameter state too large for a slot blob, so the live slot cannot be read. */
void makeLiveSlotUnreadable (QuarvelAudioProcessor& p)
{
    // The 1,100,000-character padding property makes the state too large for a slot blob. The
    // assertion below checks that reading the live slot (0 when isStateA is set, otherwise 1) now
    // fails.
    p.parameterState.state.setProperty ("padding", juce::String::repeatedString ("x", 1100000), nullptr);
    juce::ValueTree tree;
    ASSERT_FALSE (p.getSlotStateTree (p.isStateA.load() ? 0 : 1, tree));
}

/** Counts the change messages it takes. A closed one's storage is zeroed and kept until the test
    ends, so a registration that outlives its editor crashes at once instead of reading freed memory. */
struct ListeningEditor : QuarvelAudioProcessorEditor
{
    using QuarvelAudioProcessorEditor::QuarvelAudioProcessorEditor;

    // Counts each call, then passes it to the editor, so the real handling still runs.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        ++calls;
        QuarvelAudioProcessorEditor::changeListenerCallback (source);
    }

    // This class-level delete replaces freeing the editor: it zeroes the storage and keeps it. The
    // memory therefore cannot be reused by a later allocation during the test.
    static void operator delete (void* p, std::size_t size)
    {
        std::memset (p, 0, size);
        retainedStorage().push_back (p);
    }

    // Frees every kept block with the global operator delete and empties the list. It is called at
    // the very end of the test that uses ListeningEditor.
    static void releaseStorage()
    {
        for (auto* p : retainedStorage())
            ::operator delete (p);
        retainedStorage().clear();
    }

    // The function-local static is shared by every ListeningEditor, and is created on first use.
    static std::vector<void*>& retainedStorage()
    {
        static std::vector<void*> storage;
        return storage;
    }

    int calls = 0;
};

/** Counts its own destruction, so tests see a dialog host deleted. */
struct TrackedHost : juce::Component
{
    // The host wants keyboard focus, so the dialog-stack test can check which host has it. The
    // counter it references must outlive the host.
    explicit TrackedHost (int& deletedCount) : deleted (deletedCount) { setWantsKeyboardFocus (true); }
    ~TrackedHost() override { ++deleted; }
    int& deleted;
};
} // namespace

TEST_F (EditorFixture, EveryChildSitsAtItsFixedRectangle)
{
    auto& e = open();
    // The editor opens at a fixed 512 × 528 size, which all the rectangles below assume.
    ASSERT_EQ (e.getWidth(), 512);
    ASSERT_EQ (e.getHeight(), 528);

    struct Case { juce::Component* child; juce::Component* parent; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        { &e.prevPresetButton, &e, { 136, 15, 32, 34 } },     { &e.presetNameButton, &e, { 168, 15, 176, 34 } },
        { &e.nextPresetButton, &e, { 344, 15, 32, 34 } },     { &e.slotAButton, &e, { 382, 15, 34, 34 } },
        { &e.slotBButton, &e, { 422, 15, 34, 34 } },          { &e.advancedToggleButton, &e, { 462, 15, 34, 34 } },
        { &e.panelToggleHitbox, &e, { 16, 0, 128, 64 } },     { &e.pedalSensitivityKnob, &e, { 150, 112, 80, 80 } },
        { &e.pedalOutputKnob, &e, { 277, 112, 80, 80 } },     { &e.pedalSnapKnob, &e, { 215, 192, 80, 80 } },
        { &e.bypassLed, &e, { 224, 288, 64, 64 } },           { &e.bypassButton, &e, { 232, 360, 48, 48 } },
        { &e.inputFader, &e, { 38, 162, 60, 266 } },          { &e.outputFader, &e, { 414, 162, 60, 266 } },
        { &e.inputMeter, &e, { 64, 176, 8, 176 } },           { &e.outputMeter, &e, { 440, 176, 8, 176 } },
        { &e.infoPanel, &e, { 8, 72, 240, 288 } },            { &e.advancedPanel, &e, { 256, 72, 240, 344 } },
        { &e.dimmerOverlay, &e, { 0, 64, 512, 464 } },
        { &e.manualButton, &e.infoPanel, { 56, 152, 128, 32 } },
        { &e.websiteButton, &e.infoPanel, { 56, 192, 128, 32 } },
        { &e.shortcutsButton, &e.infoPanel, { 56, 232, 128, 32 } },
        { &e.channelModeButton, &e.advancedPanel, { 56, 24, 128, 32 } },
        { &e.limiterModeButton, &e.advancedPanel, { 56, 64, 128, 32 } },
        { &e.polarityButton, &e.advancedPanel, { 56, 104, 60, 32 } },
        { &e.delayBox, &e.advancedPanel, { 124, 104, 60, 32 } },
        { &e.filtersButton, &e.advancedPanel, { 56, 144, 128, 32 } },
        { &e.hpfKnob, &e.advancedPanel, { 16, 200, 64, 64 } },  { &e.mixKnob, &e.advancedPanel, { 88, 200, 64, 64 } },
        { &e.lpfKnob, &e.advancedPanel, { 160, 200, 64, 64 } },
        { &e.hpfCaption, &e.advancedPanel, { 16, 272, 64, 16 } },
        { &e.mixCaption, &e.advancedPanel, { 88, 272, 64, 16 } },
        { &e.lpfCaption, &e.advancedPanel, { 160, 272, 64, 16 } },
        { &e.versionLabel, &e.advancedPanel, { 16, 304, 208, 16 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.child->getName() + " " + c.bounds.toString());
        // Each rectangle is in its parent's coordinates, so panel contents are measured from the
        // panel's corner and not from the window's.
        EXPECT_EQ (c.child->getParentComponent(), c.parent);
        EXPECT_EQ (c.child->getBounds(), c.bounds);
    }
}

TEST_F (EditorFixture, InitialStateOfTheTree)
{
    auto& e = open();
    EXPECT_FALSE (e.infoPanel.isVisible());
    EXPECT_FALSE (e.advancedPanel.isVisible());
    for (auto* o : { &e.dimmerOverlay, &e.presetLoadFlash, &e.buttonFlash })
        EXPECT_FALSE (o->isVisible());
    // Panel contents are visible children of hidden panels, so a panel shows them at once.
    EXPECT_TRUE (e.manualButton.isVisible());
    EXPECT_TRUE (e.hpfKnob.isVisible());
    EXPECT_EQ (e.versionLabel.getText(), juce::String ("QUARVEL v" JucePlugin_VersionString)); // the build's one version
    bool clicks = true, childClicks = true;
    e.versionLabel.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_TRUE (e.slotAButton.active);
    EXPECT_FALSE (e.slotBButton.active);
    EXPECT_EQ (e.activeSlot, 0);
    EXPECT_EQ (e.pedalSnapKnob.getProperties()["knob_type"].toString(), "od");
    EXPECT_EQ (e.mixKnob.getProperties()["knob_type"].toString(), "white");
    EXPECT_EQ (e.shortcutsButton.getProperties()["role"].toString(), "shortcut");
    EXPECT_EQ (e.mixKnob.getTextValueSuffix(), "%");
    EXPECT_EQ (e.hpfKnob.getTextValueSuffix(), "Hz");
    EXPECT_EQ (e.getNumChildComponents() > 0, true);
    // Both the editor's timer and the processor's timer are already running once the editor is
    // open.
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_TRUE (processor->isTimerRunning());
}

TEST_F (EditorFixture, OpensOnTheLiveSlot)
{
    // The mirrors come from the processor's slots; when the live one cannot be read, its name,
    // edited flag and baseline still come from the processor. Slot A's name: "User/Kick".
    struct Case
    {
        const char* what;
        std::function<void (QuarvelAudioProcessor&)> setUp;
        int activeSlot;
        const char* mirrorKey;
        bool dirty, processorHadBaseline;
        const char* shownName;
    };
    // Slot B is switched to before opening, so the editor must start on slot 1 with B's mirror.
    const Case cases[] = {
        { "slot B live", [] (QuarvelAudioProcessor& p) { ASSERT_TRUE (p.switchToSlotB()); },
          1, "Factory/Default", false, true, " Default " },
        { "live slot unreadable", [] (QuarvelAudioProcessor& p)
          {
              // The dirty flag is set before the live slot is made unreadable. The expected edited
              // mark then has to come from the processor's flag.
              p.dirty[0] = true;
              makeLiveSlotUnreadable (p);
          },
          0, "User/Kick", true, true, " Kick * " },
        { "live slot unreadable, no baseline yet: one is captured", [] (QuarvelAudioProcessor& p)
          {
              // With no baseline for slot 0, opening must capture one. After opening, both the
              // mirror and the processor report hasBaseline.
              p.hasBaseline[0] = false;
              makeLiveSlotUnreadable (p);
          },
          0, "User/Kick", false, false, " Kick " },
        // A read that succeeds is not followed by the fallback, which would take the tree's name.
        { "live slot read, its name empty", [] (QuarvelAudioProcessor& p)
          {
              p.presetName[0] = {};
              p.parameterState.state.setProperty ("presetName", "User/FromTree", nullptr);
          },
          0, "Factory/Default", false, true, " Default " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The editor on the old processor is closed before that processor is replaced. SetUp then
        // prepares the fresh processor at 48 kHz.
        close();
        processor = std::make_unique<QuarvelAudioProcessor>();
        SetUp();
        processor->setSlotPresetName (0, "User/Kick");
        // Each baseline entry is distinct (0.01, 0.02, …), so a mirror copied from the wrong index
        // or slot fails the comparison below.
        for (int i = 0; i < ParamIDs::numSlotParameters; ++i)
            processor->baseline[0][i] = 0.01f * (float) (i + 1);
        c.setUp (*processor);
        ASSERT_EQ (processor->hasBaseline[0].load(), c.processorHadBaseline);

        auto& e = open();
        EXPECT_EQ (e.activeSlot, c.activeSlot);
        EXPECT_EQ (e.slotAButton.active, c.activeSlot == 0);
        EXPECT_EQ (e.slotBButton.active, c.activeSlot == 1);

        const auto& mirror = e.slotMirrors[(size_t) c.activeSlot];
        EXPECT_EQ (mirror.presetKey, juce::String (c.mirrorKey));
        EXPECT_EQ (mirror.dirty, c.dirty);
        EXPECT_TRUE (mirror.hasBaseline);
        EXPECT_TRUE (processor->hasBaseline[c.activeSlot].load());
        for (int i = 0; i < ParamIDs::numSlotParameters; ++i)
            EXPECT_EQ (mirror.baseline[(size_t) i], processor->baseline[c.activeSlot][i].load()) << i;
        EXPECT_EQ (e.presetNameButton.getButtonText(), juce::String (c.shownName));
    }
}

TEST_F (EditorFixture, KnobsBoundToTheirParametersWithDefaultsOnDoubleClick)
{
    auto& e = open();
    struct Case { InteractiveSlider* knob; const char* id; };
    for (auto c : { Case { &e.pedalSensitivityKnob, ParamIDs::snapPedalSensitivity }, Case { &e.pedalOutputKnob, ParamIDs::snapPedalOutput },
                    Case { &e.pedalSnapKnob, ParamIDs::snapPedalSnap }, Case { &e.hpfKnob, ParamIDs::hpfHz },
                    Case { &e.mixKnob, ParamIDs::globalMix }, Case { &e.lpfKnob, ParamIDs::lpfHz } })
    {
        SCOPED_TRACE (c.id);
        auto* param = processor->parameterState.getParameter (c.id);
        EXPECT_TRUE (c.knob->isDoubleClickReturnEnabled());
        // The double-click value is the parameter's default, converted out of 0..1 into the knob's
        // own units.
        EXPECT_NEAR (c.knob->getDoubleClickReturnValue(), param->convertFrom0to1 (param->getDefaultValue()), 1e-6);

        // The attachment carries a knob move to the parameter.
        c.knob->setValue (param->convertFrom0to1 (0.25f), juce::sendNotificationSync);
        EXPECT_NEAR (param->getValue(), 0.25f, 0.01f);
    }
    // The faders and toggles too.
    e.inputFader.setValue (e.inputFader.getMaximum(), juce::sendNotificationSync);
    EXPECT_NEAR (processor->parameterState.getParameter (ParamIDs::inputGain)->getValue(), 1.0f, 1e-6f);
    e.bypassButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_GT (processor->parameterState.getParameter (ParamIDs::bypassOn)->getValue(), 0.5f);
}

TEST_F (EditorFixture, MetersStayDirectlyBehindTheirFaders)
{
    auto& e = open();
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ (indexOf (e, e.inputMeter) + 1, indexOf (e, e.inputFader));
        EXPECT_EQ (indexOf (e, e.outputMeter) + 1, indexOf (e, e.outputFader));
        // Sending the fader to the back breaks the meter-behind-fader order. resized() is expected
        // to restore it, which the second round checks.
        e.inputFader.toBack();
        e.resized();
    }
}

TEST_F (EditorFixture, OverlayLayersStackInTheirFixedOrder)
{
    auto& e = open();
    e.infoPanel.setVisible (true);
    e.advancedPanel.setVisible (true);
    // The panels are raised in the wrong order on purpose, so the order checked below must come
    // from updateOverlayOrder.
    e.infoPanel.toFront (false);
    e.advancedPanel.toFront (false);
    e.updateOverlayOrder();

    const std::vector<juce::Component*> bottomToTop { &e.pedalSnapKnob, &e.dimmerOverlay, &e.infoPanel, &e.advancedPanel,
                                                      &e.prevPresetButton, &e.nextPresetButton, &e.presetNameButton,
                                                      &e.slotAButton, &e.slotBButton, &e.advancedToggleButton,
                                                      &e.presetLoadFlash, &e.buttonFlash };
    for (size_t i = 1; i < bottomToTop.size(); ++i)
        EXPECT_LT (indexOf (e, *bottomToTop[i - 1]), indexOf (e, *bottomToTop[i])) << i;

    // While the window closes nothing is re-stacked, an open dialog included.
    juce::Component dialog;
    e.addAndMakeVisible (dialog);
    dialog.setBounds (10, 10, 20, 20);
    e.topDialog = &dialog;
    e.dialogCount = 1;
    // The child order is disturbed before closing is set. An unchanged order afterwards shows that
    // nothing was restacked.
    e.dimmerOverlay.toFront (false);
    dialog.toBack();
    const auto before = childOrder (e);
    e.closing = true;
    e.updateOverlayOrder();
    e.closing = false;
    EXPECT_TRUE (childOrder (e) == before);
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (10, 10, 20, 20));
    e.topDialog = nullptr;
    e.dialogCount = 0;
}

TEST_F (EditorFixture, OnlyShowingCallOutBoxesRiseAboveTheFlashesAndTakeTheFocus)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto& e = open();
    ASSERT_TRUE (edtest::showFocused (e)) << "the window has the X focus";
    // The focus is grabbed inside the wait, because it may take several loop turns before the
    // window holds it.
    ASSERT_TRUE (pumpUntil ([&e] { e.grabKeyboardFocus(); return e.hasKeyboardFocus (false); })) << "the window takes the focus";

    juce::Component presetContent, slotContent;
    for (auto* c : { &presetContent, &slotContent })
    {
        c->setSize (120, 80);
        c->setWantsKeyboardFocus (true);
    }
    // Both call-out boxes are created with the editor as their parent, so they are direct children
    // whose order updateOverlayOrder can change.
    juce::CallOutBox presetBox (presetContent, e.presetNameButton.getBounds(), &e);
    juce::CallOutBox slotBox (slotContent, e.slotAButton.getBounds(), &e);
    juce::Component notABox;
    e.addAndMakeVisible (notABox);

    struct Case { bool presetShowing, slotShowing; };
    for (auto c : { Case { true, false }, Case { false, true }, Case { false, false } })
    {
        SCOPED_TRACE (juce::String ("preset box ") + (c.presetShowing ? "showing" : "hidden") + ", slot box "
                      + (c.slotShowing ? "showing" : "hidden"));
        presetBox.setVisible (c.presetShowing);
        slotBox.setVisible (c.slotShowing);
        // Both boxes are sent to the back, so any box found above the flash was raised by
        // updateOverlayOrder.
        presetBox.toBack();
        slotBox.toBack();
        e.presetMenuBox = &presetBox;
        e.slotMenuBox = &slotBox;
        // The editor takes the focus back each round. Focus on a box's content must therefore be
        // handed over by updateOverlayOrder.
        e.grabKeyboardFocus();
        e.updateOverlayOrder();

        const int flash = indexOf (e, e.buttonFlash);
        EXPECT_EQ (indexOf (e, presetBox) > flash, c.presetShowing);
        EXPECT_EQ (indexOf (e, slotBox) > flash, c.slotShowing);
        EXPECT_EQ (presetContent.hasKeyboardFocus (false), c.presetShowing);
        EXPECT_EQ (slotContent.hasKeyboardFocus (false), c.slotShowing);
    }

    // A weak pointer to something that is not a call-out box is skipped.
    notABox.toBack();
    // The weak pointer now holds a plain component. updateOverlayOrder must leave it below the
    // flash rather than treat it as a menu box.
    e.presetMenuBox = &notABox;
    e.updateOverlayOrder();
    EXPECT_LT (indexOf (e, notABox), indexOf (e, e.buttonFlash));
    e.presetMenuBox = nullptr;
    e.slotMenuBox = nullptr;
}

TEST_F (EditorFixture, ShortWindowGivesTheDimmerNoNegativeHeight)
{
    auto& e = open();
    // A window 40 pixels high is shorter than the dimmer's top at 64. The dimmer's height is
    // clamped to 0, not set to 40 − 64 = −24.
    e.setSize (512, 40);
    EXPECT_EQ (e.dimmerOverlay.getBounds(), juce::Rectangle<int> (0, 64, 512, 0));
    e.setSize (512, 528);
    EXPECT_EQ (e.dimmerOverlay.getBounds(), juce::Rectangle<int> (0, 64, 512, 464));
}

TEST_F (EditorFixture, PaintsTheBackgroundScaledToTheWindow)
{
    auto& e = open();
    // The background image is exactly twice the window's size in both directions, so paint scales
    // it by one half.
    ASSERT_EQ (e.backgroundImage.getWidth(), 1024);
    ASSERT_EQ (e.backgroundImage.getHeight(), 1056);

    juce::Image painted (juce::Image::ARGB, 512, 528, true);
    {
        juce::Graphics g (painted);
        e.paint (g);
    }
    // Each window pixel is the average of a 2 x 2 block of the image.
    for (auto p : { juce::Point<int> (5, 5), juce::Point<int> (256, 300), juce::Point<int> (500, 520) })
    {
        SCOPED_TRACE (p.toString());
        const auto expected = e.backgroundImage.getPixelAt (p.x * 2, p.y * 2);
        // Brightness is compared with a tolerance of 0.08, because the painted pixel blends a 2 ×
        // 2 block and will not match its top-left source pixel exactly. Full alpha shows the
        // background covers the window.
        EXPECT_NEAR (painted.getPixelAt (p.x, p.y).getBrightness(), expected.getBrightness(), 0.08f);
        EXPECT_EQ (painted.getPixelAt (p.x, p.y).getAlpha(), 255);
    }

    // Without an image nothing is drawn and nothing fails.
    e.backgroundImage = juce::Image();
    juce::Image empty (juce::Image::ARGB, 512, 528, true);
    {
        juce::Graphics g (empty);
        e.paint (g);
    }
    EXPECT_EQ (empty.getPixelAt (256, 300).getAlpha(), 0);
}

TEST_F (EditorFixture, DialogStackKeepsTheLastPushedOnTopAndFocused)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto& e = open();
    ASSERT_TRUE (edtest::showFocused (e)) << "the window has the X focus";
    int deleted = 0;

    std::unique_ptr<juce::Component> first = std::make_unique<TrackedHost> (deleted);
    auto* firstPtr = first.get();
    // The push takes ownership and leaves the caller's pointer null.
    e.pushEmbeddedDialog (first);
    EXPECT_EQ (first, nullptr);
    std::unique_ptr<juce::Component> second = std::make_unique<TrackedHost> (deleted);
    auto* secondPtr = second.get();
    e.pushEmbeddedDialog (second);

    EXPECT_EQ (e.dialogCount, 2);
    EXPECT_EQ (e.topDialog.getComponent(), secondPtr);
    // The top dialog is sized to the editor's whole local area and stacked above the first one.
    EXPECT_EQ (secondPtr->getBounds(), e.getLocalBounds());
    EXPECT_GT (indexOf (e, *secondPtr), indexOf (e, *firstPtr));

    // Other layers raised later never cover the top dialog.
    e.updateOverlayOrder();
    EXPECT_EQ (indexOf (e, *secondPtr), e.getNumChildComponents() - 1);

    // Only the top one is refitted and raised; the one beneath keeps its place.
    e.setSize (512, 400);
    EXPECT_EQ (secondPtr->getBounds(), juce::Rectangle<int> (0, 0, 512, 400));
    EXPECT_EQ (indexOf (e, *secondPtr), e.getNumChildComponents() - 1);
    EXPECT_EQ (firstPtr->getBounds(), juce::Rectangle<int> (0, 0, 512, 528));
    EXPECT_TRUE (firstPtr->isVisible());
    EXPECT_LT (indexOf (e, *firstPtr), indexOf (e, e.dimmerOverlay)) << "not raised with the overlay layers";
    e.setSize (512, 528);

    // Removing the lower one leaves the upper on top; a second removal finds nothing.
    e.removeEmbeddedDialog (firstPtr);
    EXPECT_EQ (deleted, 1);
    e.removeEmbeddedDialog (firstPtr);
    EXPECT_EQ (deleted, 1);
    EXPECT_EQ (e.dialogCount, 1);
    EXPECT_EQ (e.topDialog.getComponent(), secondPtr);
    // After the lower dialog is removed, the remaining top dialog holds the keyboard focus.
    EXPECT_TRUE (secondPtr->hasKeyboardFocus (true));

    // Closing the window deletes what is still open.
    close();
    // close() deletes the dialog still on the stack, so both hosts have been destroyed.
    EXPECT_EQ (deleted, 2);
}

TEST_F (EditorFixture, DialogStackChangesOnlyOnTheMessageThread)
{
    auto& e = open();
    int deleted = 0;

    // A push from another thread deletes the host unshown.
    std::thread ([&]
                 {
                     std::unique_ptr<juce::Component> host = std::make_unique<TrackedHost> (deleted);
                     // The call runs on a worker thread that is joined before the checks, so the
                     // host is already deleted and the stack is still empty.
                     e.pushEmbeddedDialog (host);
                 }).join();
    EXPECT_EQ (deleted, 1);
    EXPECT_EQ (e.dialogCount, 0);

    // A removal from another thread is forwarded and done on the message thread.
    std::unique_ptr<juce::Component> host = std::make_unique<TrackedHost> (deleted);
    auto* hostPtr = host.get();
    e.pushEmbeddedDialog (host);
    // The removal made from the worker thread has not happened yet, so dialogCount stays 1 until
    // the message loop runs the forwarded call.
    std::thread ([&] { e.removeEmbeddedDialog (hostPtr); }).join();
    EXPECT_EQ (e.dialogCount, 1);
    EXPECT_TRUE (pumpUntil ([&e] { return e.dialogCount == 0; }));
    EXPECT_EQ (deleted, 2);
}

TEST_F (EditorFixture, OpenAndCloseRepeatedlyWhileAudioRuns)
{
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // The audio thread feeds a two-channel, 512-sample sine block to processBlock again and again
    // until running is cleared.
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 512);
                           juce::MidiBuffer midi;
                           while (running)
                           {
                               for (int ch = 0; ch < 2; ++ch)
                                   for (int i = 0; i < 512; ++i)
                                       buffer.setSample (ch, i, 0.3f * std::sin (0.05f * (float) i));
                               processor->processBlock (buffer, midi);
                               ++blocks;
                           }
                       });

    // One registration per open editor: each change message reaches the open one once, and none
    // reaches an editor already closed.
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (i);
        editor = std::make_unique<ListeningEditor> (*processor);
        auto& e = static_cast<ListeningEditor&> (*editor);
        // The loop is run briefly so that messages posted while opening are handled before
        // counting starts.
        edtest::pump (20);
        const int before = e.calls;
        // A synchronous change message must reach the open editor exactly once. More than one call
        // would mean a duplicate registration.
        processor->sendSynchronousChangeMessage();
        EXPECT_EQ (e.calls, before + 1);
        // Closing routes the editor through the zeroing operator delete. A registration left
        // behind after close would then hit zeroed storage on the next message.
        close();
    }
    edtest::pump (20);
    running = false;
    audio.join();
    // The audio thread must have processed more than ten blocks, so the opens and closes really
    // overlapped with processing.
    EXPECT_GT (blocks.load(), 10);

    // A late change message finds no editor and does nothing, and the processor settles.
    processor->requestUiRefresh();
    processor->sendSynchronousChangeMessage();
    EXPECT_TRUE (pumpUntil ([this] { return ! processor->isUpdatePending() && ! processor->uiRefreshPending.load(); }));
    // And stays so: a round of the processor's timer requests nothing new.
    EXPECT_TRUE (testsupport::pumpTimersDue (processor->getTimerInterval()));
    EXPECT_FALSE (processor->isUpdatePending());
    EXPECT_FALSE (processor->uiRefreshPending.load());
    // The kept storage is freed only after the last message has been sent, since a leftover
    // registration could still point into it.
    ListeningEditor::releaseStorage();
}

TEST_F (EditorFixture, WritesSnapshots)
{
    auto& e = open();
    edtest::writePng (render(), edtest::outputDir().getChildFile ("default.png"));

    e.infoPanel.setVisible (true);
    e.advancedPanel.setVisible (true);
    e.updateOverlayOrder();
    edtest::writePng (render(), edtest::outputDir().getChildFile ("panels-open.png"));
    e.infoPanel.setVisible (false);
    e.advancedPanel.setVisible (false);

    edtest::setParameter (*processor, ParamIDs::bypassOn, 1.0f);
    e.syncUiWithParameters();
    // Ticking 400 ms ahead, well past the 200 ms fade-in, puts the dimmer at full strength in the
    // bypassed snapshot.
    e.tickAnimations (juce::Time::getMillisecondCounter() + 400);
    edtest::writePng (render(), edtest::outputDir().getChildFile ("bypassed.png"));
}
