// Writes the fuzzer's seed corpus: real host states and slot blobs, each prefixed with the
// fuzzer's mode byte. Usage: QuarvelStateSeeds <folder>
#include "QuarvelAudioProcessor.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>

namespace
{
// Each seed file is one mode byte followed by the payload, the layout the state fuzzer reads: 0
// for a host state, 1 for a slot blob, 2 for slot text.
void write (const juce::File& folder, const char* name, juce::uint8 mode, const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock seed (&mode, 1);
    seed.append (bytes.getData(), bytes.getSize());
    folder.getChildFile (name).replaceWithData (seed.getData(), seed.getSize());
}

juce::MemoryBlock stateOf (QuarvelAudioProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}

// Takes the value in the parameter's own units and converts it to the 0 to 1 range before
// notifying the host, so 180.0f on hpfHz means 180 on that parameter's scale.
void setReal (QuarvelAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameterState.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: QuarvelStateSeeds <folder>\n";
        return 1;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    // Preset folders go to a throwaway home, never the user's.
    std::string home = "/tmp/quarvel-seeds-home-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, which is why the string's writable buffer is passed;
    // if it fails, HOME is left unchanged.
    if (mkdtemp (home.data()) != nullptr)
        setenv ("HOME", home.c_str(), 1);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    folder.createDirectory();

    // Never given prepareToPlay, so its state is a separate seed from the prepared default below.
    QuarvelAudioProcessor unprepared;
    write (folder, "host-unprepared", 0, stateOf (unprepared));

    QuarvelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    write (folder, "host-default", 0, stateOf (p));

    juce::MemoryBlock blob;
    p.captureStateBlob (blob);
    write (folder, "blob-default", 1, blob);
    // The slot-text seed carries the base-64 text of the default blob, which the fuzzer's slotText
    // mode puts into both slots of a host state.
    const auto text = blob.toBase64Encoding();
    write (folder, "slot-text", 2, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    // Edits go into slot A, then more into B after switching, so this state holds two differing
    // slots with B live, preset names containing spaces, '/' and '&', and shortcuts off.
    setReal (p, ParamIDs::inputGain, 4.5f);
    setReal (p, ParamIDs::hpfHz, 180.0f);
    setReal (p, ParamIDs::limiterButton, 2.0f);
    p.switchToSlotB();
    setReal (p, ParamIDs::snapPedalSnap, 77.0f);
    setReal (p, ParamIDs::channelMode, 1.0f);
    p.setSlotPresetNames ("User/Loud & Clear", "Factory/Drumzilla Hug");
    p.uiShortcutsEnabled = false;
    write (folder, "host-b-active-edited", 0, stateOf (p));

    p.captureStateBlob (blob);
    write (folder, "blob-edited", 1, blob);
    return 0;
}
