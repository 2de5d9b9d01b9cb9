/*
 * Checks the QUARVEL processor's fixed answers to host queries, its bus-layout rules, how UI
 * refresh requests fold into change messages, its parameter caches, editor creation, and audio
 * handed over before any prepare. Each test builds its own processor, so no state carries from one
 * test to the next. The refresh test drains the message loop through the pump helper before it
 * counts, so only the requests made inside the test are counted.
 */
#include <gtest/gtest.h>

#include "QuarvelAudioProcessor.h"
#include "RefreshWaits.h"

namespace
{
// Counts every change broadcast it receives, so a test can tell how many change messages a burst
// of refresh requests produced.
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};
} // namespace

TEST (ProcessorFrame, AnswersTheHostsFixedQueries)
{
    QuarvelAudioProcessor p;
    // The host-facing name is the exact upper-case string.
    EXPECT_EQ (p.getName(), "QUARVEL");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default"); // VST3 validators refuse an unnamed program
    EXPECT_TRUE (p.hasEditor());
    // The processor itself exposes no bypass parameter.
    EXPECT_EQ (p.getBypassParameter(), nullptr); // each wrapper adds its own
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (ProcessorFrame, AcceptsOnlyMatchingMonoOrStereoBuses)
{
    QuarvelAudioProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool ok; };
    // Only a matching mono/mono or stereo/stereo pair is accepted; a mismatched pair, a disabled
    // input or a three-channel LCR layout is refused.
    for (const auto& c : { Case { Set::mono(), Set::mono(), true }, Case { Set::stereo(), Set::stereo(), true },
                           Case { Set::stereo(), Set::mono(), false }, Case { Set::mono(), Set::stereo(), false },
                           Case { Set::disabled(), Set::stereo(), false },
                           Case { Set::createLCR(), Set::createLCR(), false } })
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.ok);
    }

    // A layout with an output bus but no input bus at all is refused too.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (p.checkBusesLayoutSupported (noInput));
}

TEST (ProcessorFrame, RefreshRequestsFoldIntoOneChangeMessage)
{
    QuarvelAudioProcessor p;
    // Drains the refreshes queued while the processor was constructed, so they are not counted
    // below.
    ASSERT_TRUE (testsupport::pumpUntilRefreshesDelivered (p)); // construction-time refreshes
    ChangeCounter counter;
    p.addChangeListener (&counter);

    // Ten back-to-back requests must reach the listener as a single change message.
    for (int i = 0; i < 10; ++i)
        p.requestUiRefresh();
    EXPECT_TRUE (testsupport::pumpUntilRefreshesDelivered (p));
    EXPECT_EQ (counter.count, 1);

    // The flag is cleared before broadcasting, so a later request schedules another message.
    p.requestUiRefresh();
    EXPECT_TRUE (testsupport::pumpUntilRefreshesDelivered (p));
    EXPECT_EQ (counter.count, 2);

    // Requests from another thread fold too.
    std::thread other ([&p] { for (int i = 0; i < 100; ++i) p.requestUiRefresh(); });
    // Joining before pumping guarantees all 100 requests were made before the message loop runs,
    // so they fold into one message and the count goes from 2 to 3.
    other.join();
    EXPECT_TRUE (testsupport::pumpUntilRefreshesDelivered (p));
    EXPECT_EQ (counter.count, 3);

    // Detaches the stack-local counter before it goes out of scope.
    p.removeChangeListener (&counter);
}

TEST (ProcessorFrame, CachesRawValuesAndListensToThirteenParameters)
{
    QuarvelAudioProcessor p;
    // Every raw value pointer is cached at construction, before any prepare.
    for (auto* raw : p.rawParameterValues)
        EXPECT_NE (raw, nullptr);

    for (int i = 0; i < ParamIDs::numSlotParameters; ++i)
    {
        // Listened parameters follow ParamIDs::slotOrder position by position, and each cached
        // pointer names the same ID as its slot.
        EXPECT_EQ (p.listenedParameterIds[i], ParamIDs::slotOrder[i]);
        ASSERT_NE (p.listenedParameters[i], nullptr);
        EXPECT_EQ (p.listenedParameters[i]->getParameterID(), ParamIDs::slotOrder[i]);
        // The bypass parameter is never one of the listened slots.
        EXPECT_NE (p.listenedParameterIds[i], ParamIDs::bypassOn);
    }
}

TEST (ProcessorFrame, CreatesAnEditorAndSurvivesItsDeletion)
{
    QuarvelAudioProcessor p;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_NE (editor, nullptr);
    // Tells the processor the editor is going away before destroying it, the order a host uses, so
    // no active editor remains afterwards.
    p.editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_EQ (p.getActiveEditor(), nullptr);
}

TEST (ProcessorFrame, AudioBeforeAnyPrepareIsPassedThrough)
{
    // Hosts always prepare first; one that does not must still get sane audio, not a crash.
    QuarvelAudioProcessor p;
    // 64 frames of a ramp from -0.32 to 0.31, with one NaN in the right channel.
    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, 0.01f * (float) (i - 32));
    buffer.setSample (1, 5, std::numeric_limits<float>::quiet_NaN());
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    // Frame 10 holds 0.01 x (10 - 32) = -0.22 and must come back unchanged.
    EXPECT_EQ (buffer.getSample (0, 10), 0.01f * (float) (10 - 32));
    // The NaN sample comes back as silence rather than being passed on.
    EXPECT_EQ (buffer.getSample (1, 5), 0.0f);
}
