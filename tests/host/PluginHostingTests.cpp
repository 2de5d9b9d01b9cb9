/*
 * Loads the plug-in through the host test support and checks what a host sees. It covers the
 * description, the fifteen parameters (name, group, texts, step count, automation), the single
 * named program reached through the VST3 unit interface, the accepted bus layouts, and finite
 * output over 200 blocks of random stereo noise. Each test loads its own instance, and only the
 * noise test prepares and releases it around processing.
 */
#include <gtest/gtest.h>

#include "HostTestSupport.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

TEST (HostedPlugin, DescribesItselfAsAStereoDynamicsEffect)
{
    const auto d = HostTest::describe();
    EXPECT_EQ (d.name, "QUARVEL");
    EXPECT_EQ (d.manufacturerName, "Havrel");
    // The expected version is the build's QUARVEL_PLUGIN_VERSION macro, so this check follows
    // whatever the build defines.
    EXPECT_EQ (d.version, juce::String (QUARVEL_PLUGIN_VERSION));
    EXPECT_EQ (d.category, "Fx|Dynamics");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
}

TEST (HostedPlugin, ExposesFourteenParametersInOrderPlusTheHostBypass)
{
    auto instance = HostTest::load();
    ASSERT_NE (instance, nullptr);

    // VST3 carries float parameters as continuous; their 0.01 step shows in the two-decimal texts.
    constexpr int continuous = 0x7fffffff;
    // One row per plug-in parameter in host order: the texts at normalised 0, at 1 and at the
    // default, plus getNumSteps. Choices report their option count, e.g. 3 for Limiter Mode.
    struct Expected { const char* name; const char* group; const char* textAtZero; const char* textAtOne; const char* defaultText; int steps; };
    const Expected expected[] = {
        { "Bypass", "General", "Off", "On", "Off", 2 },
        { "Input", "General", "-30.00", "30.00", "0.00", continuous },
        { "Output", "General", "-30.00", "30.00", "0.00", continuous },
        { "Sensitivity", "Pedal", "0.00", "10.00", "5.00", continuous },
        { "Snap", "Pedal", "0.00", "100.00", "50.00", continuous },
        { "Output", "Pedal", "-16.00", "16.00", "0.00", continuous },
        { "Limiter Mode", "Advanced", "Off", "Aggro", "Off", 3 },
        { "Channel Mode (ignored in mono)", "Advanced", "Stereo", "Dual Mono", "Stereo", 2 },
        { "HPF", "Advanced", "10.0000000", "20000.0000000", "10.0000000", continuous },
        { "LPF", "Advanced", "10.0000000", "20000.0000000", "20000.0000000", continuous },
        { "Filters Placement", "Advanced", "Pre Pedal", "Post Pedal", "Pre Pedal", 2 },
        { "Phase Flip", "Advanced", "Off", "On", "Off", 2 },
        { "Delay (ms)", "Advanced", "0.00", "6.00", "0.00", continuous },
        { "Global Mix", "Advanced", "0.00", "100.00", "100.00", continuous },
    };

    const auto& params = instance->getParameters();
    // Fifteen: the fourteen rows above, followed by the bypass parameter the host wrapper adds,
    // which is checked after the loop.
    ASSERT_EQ (params.size(), 15);
    for (int i = 0; i < 14; ++i)
    {
        const auto& e = expected[i];
        auto* p = params[i];
        SCOPED_TRACE (juce::String (i) + " " + e.name);
        EXPECT_EQ (p->getName (256), e.name);
        // The last of the returned groups is taken as the one holding the parameter; the two
        // parameters named Output differ only by it.
        const auto groups = instance->getParameterTree().getGroupsForParameter (p);
        ASSERT_FALSE (groups.isEmpty());
        EXPECT_EQ (groups.getLast()->getName(), e.group);
        EXPECT_EQ (p->getText (0.0f, 256), e.textAtZero);
        EXPECT_EQ (p->getText (1.0f, 256), e.textAtOne);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 256), e.defaultText);
        EXPECT_EQ (p->getNumSteps(), e.steps);
        EXPECT_TRUE (p->isAutomatable());
    }

    auto* hostBypass = params[14];
    EXPECT_EQ (hostBypass->getName (256), "Bypass");
    // The wrapper's bypass is what getBypassParameter returns, and it is a different object from
    // the plug-in's own Bypass at index 0, though both carry the same name.
    EXPECT_EQ (instance->getBypassParameter(), hostBypass);
    EXPECT_NE (params[0], hostBypass);

    // Cutoffs sit at 1 kHz at mid travel.
    EXPECT_NEAR (params[8]->getText (0.5f, 256).getFloatValue(), 1000.0f, 0.01f);
    // Mid travel giving 1000 Hz between endpoints of 10 and 20000 shows a skewed mapping: a linear
    // one would give (10 + 20000) / 2 = 10005 Hz.
    EXPECT_NEAR (params[9]->getText (0.5f, 256).getFloatValue(), 1000.0f, 0.01f);
}

TEST (HostedPlugin, ItsOneProgramHasAName)
{
    // The wrapper publishes a program list with one program, which JUCE's own hosting does not
    // read: ask the component the way a validator does, and expect a name.
    auto instance = HostTest::load();
    ASSERT_NE (instance, nullptr);
    // Captures the raw IComponent pointer from the hosting extensions; it stays null unless the
    // instance is a VST3 client, which the assertion below catches.
    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance->getExtensions (visitor);
    Steinberg::FUnknown* component = visitor.component;
    ASSERT_NE (component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    // A successful queryInterface hands back a referenced pointer, which the release call at the
    // end gives back.
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)),
               Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);
    ASSERT_EQ (units->getProgramListCount(), 1);

    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    ASSERT_EQ (list.programCount, 1);
    Steinberg::Vst::String128 name {};
    // Programs are addressed by the list id reported in ProgramListInfo, not by the list's index
    // 0.
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    // String128 holds UTF-16 characters, so it is read through CharPointer_UTF16 before comparing.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
               "Default");
    units->release();
}

TEST (HostedPlugin, AcceptsMatchingMonoOrStereoLayoutsOnly)
{
    auto instance = HostTest::load();
    ASSERT_NE (instance, nullptr);
    using Set = juce::AudioChannelSet;

    struct Case { Set in, out; bool ok; };
    // Only matching mono or stereo pairs may pass; a mismatch in either direction must be
    // rejected.
    for (const auto& c : { Case { Set::mono(), Set::mono(), true }, Case { Set::stereo(), Set::stereo(), true },
                           Case { Set::stereo(), Set::mono(), false }, Case { Set::mono(), Set::stereo(), false } })
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.ok);
    }
}

TEST (HostedPlugin, ProcessesAudioWithoutNaN)
{
    auto instance = HostTest::load (44100.0, 256);
    ASSERT_NE (instance, nullptr);
    // Prepared with the same rate and block size it was loaded with, and released at the end.
    instance->prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // A fixed seed gives the same noise on every run, so a reported block number can be
    // reproduced.
    juce::Random random (42);
    for (int block = 0; block < 200; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        instance->processBlock (buffer, midi);
        ASSERT_TRUE (HostTest::allFinite (buffer)) << "block " << block;
    }
    instance->releaseResources();
}
