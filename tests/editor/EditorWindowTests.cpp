// The window's component tree, fixed layout, stacking, painting and dialog stack.
#include "EditorTestSupport.h"

#include <cstdlib>
#include <thread>

using edtest::EditorFixture;

namespace
{
int indexOf (juce::Component& parent, juce::Component& child) { return parent.getIndexOfChildComponent (&child); }

/** Counts its own destruction, so tests see a dialog host deleted. */
struct TrackedHost : juce::Component
{
    explicit TrackedHost (int& deletedCount) : deleted (deletedCount) { setWantsKeyboardFocus (true); }
    ~TrackedHost() override { ++deleted; }
    int& deleted;
};
} // namespace

TEST_F (EditorFixture, EveryChildSitsAtItsFixedRectangle)
{
    auto& e = open();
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
    EXPECT_EQ (e.versionLabel.getText(), "QUARVEL v1.2.0");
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
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_TRUE (processor->isTimerRunning());
}

TEST_F (EditorFixture, OpensOnTheLiveSlot)
{
    ASSERT_TRUE (processor->switchToSlotB());
    auto& e = open();
    EXPECT_EQ (e.activeSlot, 1);
    EXPECT_FALSE (e.slotAButton.active);
    EXPECT_TRUE (e.slotBButton.active);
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
        e.inputFader.toBack();
        e.resized();
    }
}

TEST_F (EditorFixture, OverlayLayersStackInTheirFixedOrder)
{
    auto& e = open();
    e.infoPanel.setVisible (true);
    e.advancedPanel.setVisible (true);
    e.infoPanel.toFront (false);
    e.advancedPanel.toFront (false);
    e.updateOverlayOrder();

    const std::vector<juce::Component*> bottomToTop { &e.pedalSnapKnob, &e.dimmerOverlay, &e.infoPanel, &e.advancedPanel,
                                                      &e.prevPresetButton, &e.nextPresetButton, &e.presetNameButton,
                                                      &e.slotAButton, &e.slotBButton, &e.advancedToggleButton,
                                                      &e.presetLoadFlash, &e.buttonFlash };
    for (size_t i = 1; i < bottomToTop.size(); ++i)
        EXPECT_LT (indexOf (e, *bottomToTop[i - 1]), indexOf (e, *bottomToTop[i])) << i;
}

TEST_F (EditorFixture, ShortWindowGivesTheDimmerNoNegativeHeight)
{
    auto& e = open();
    e.setSize (512, 40);
    EXPECT_EQ (e.dimmerOverlay.getBounds(), juce::Rectangle<int> (0, 64, 512, 0));
    e.setSize (512, 528);
    EXPECT_EQ (e.dimmerOverlay.getBounds(), juce::Rectangle<int> (0, 64, 512, 464));
}

TEST_F (EditorFixture, PaintsTheBackgroundScaledToTheWindow)
{
    auto& e = open();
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
    e.addToDesktop (0);
    e.setVisible (true);
    int deleted = 0;

    std::unique_ptr<juce::Component> first = std::make_unique<TrackedHost> (deleted);
    auto* firstPtr = first.get();
    e.pushEmbeddedDialog (first);
    EXPECT_EQ (first, nullptr);
    std::unique_ptr<juce::Component> second = std::make_unique<TrackedHost> (deleted);
    auto* secondPtr = second.get();
    e.pushEmbeddedDialog (second);

    EXPECT_EQ (e.dialogCount, 2);
    EXPECT_EQ (e.topDialog.getComponent(), secondPtr);
    EXPECT_EQ (secondPtr->getBounds(), e.getLocalBounds());
    EXPECT_GT (indexOf (e, *secondPtr), indexOf (e, *firstPtr));

    // Other layers raised later never cover the top dialog.
    e.updateOverlayOrder();
    EXPECT_EQ (indexOf (e, *secondPtr), e.getNumChildComponents() - 1);

    // Removing the lower one leaves the upper on top; a second removal finds nothing.
    e.removeEmbeddedDialog (firstPtr);
    EXPECT_EQ (deleted, 1);
    e.removeEmbeddedDialog (firstPtr);
    EXPECT_EQ (deleted, 1);
    EXPECT_EQ (e.dialogCount, 1);
    EXPECT_EQ (e.topDialog.getComponent(), secondPtr);
    if (e.isShowing())
    {
        EXPECT_TRUE (secondPtr->hasKeyboardFocus (true));
    }

    // Closing the window deletes what is still open.
    close();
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
                     e.pushEmbeddedDialog (host);
                 }).join();
    EXPECT_EQ (deleted, 1);
    EXPECT_EQ (e.dialogCount, 0);

    // A removal from another thread is forwarded and done on the message thread.
    std::unique_ptr<juce::Component> host = std::make_unique<TrackedHost> (deleted);
    auto* hostPtr = host.get();
    e.pushEmbeddedDialog (host);
    std::thread ([&] { e.removeEmbeddedDialog (hostPtr); }).join();
    EXPECT_EQ (e.dialogCount, 1);
    edtest::pump();
    EXPECT_EQ (e.dialogCount, 0);
    EXPECT_EQ (deleted, 2);
}

TEST_F (EditorFixture, OpenAndCloseRepeatedlyWhileAudioRuns)
{
    std::atomic<bool> running { true };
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
                           }
                       });

    const int listenersBefore = 0;
    for (int i = 0; i < 10; ++i)
    {
        open();
        edtest::pump (20);
        close();
    }
    edtest::pump (20);
    running = false;
    audio.join();
    (void) listenersBefore;
    // A late change message finds no editor and does nothing.
    processor->requestUiRefresh();
    edtest::pump (20);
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
    e.tickAnimations (juce::Time::getMillisecondCounter() + 400);
    edtest::writePng (render(), edtest::outputDir().getChildFile ("bypassed.png"));
}
