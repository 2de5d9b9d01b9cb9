// Arbitrary bytes as host state and as slot blobs. After every input the processor must still
// process audio, have its loading flags cleared, and its state must round-trip through a second
// instance unchanged.
#include "QuarvelAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>

namespace
{
// Shared by both processors and the test buffer.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// The first input byte picks the mode modulo numModes, so every byte value maps to one of the
// three: 4 gives 4 % 3 = 1, slotBlob.
enum Mode : uint8_t
{
    hostState,      // the bytes are the host's data
    slotBlob,       // the bytes are a slot blob: applied, then stored into the other slot and switched to
    slotText,       // the bytes, base-64 encoded, are both slots' texts inside a valid host state
    numModes
};

// target takes each fuzz input; mirror only restores target's saved state for the round-trip
// check. stateTemplate is target's default host state, captured once.
struct Harness
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuarvelAudioProcessor target, mirror;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    juce::MemoryBlock stateTemplate;
    int inputs = 0;

    // Both processors are prepared before any input so processBlock can run, and the template is
    // taken before any input can change target.
    Harness()
    {
        target.prepareToPlay (sampleRate, blockSize);
        mirror.prepareToPlay (sampleRate, blockSize);
        target.getStateInformation (stateTemplate);
    }

    // JUCE holds an element's text as a child text element, so setting the first child's text
    // replaces each slot's stored text with the given string.
    juce::MemoryBlock hostStateWithSlotText (const juce::String& text)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (stateTemplate.getData(), (int) stateTemplate.getSize());
        for (auto* child : xml->getChildIterator())
            child->getFirstChildElement()->setText (text);
        juce::MemoryBlock b;
        juce::AudioProcessor::copyXmlToBinary (*xml, b);
        return b;
    }

    // After any input, including a rejected one, both loading flags must be clear and a 0.5
    // amplitude sine block must come out with only finite samples; abort is how the fuzzer sees a
    // failure.
    void checkStillProcesses()
    {
        if (target.applyingState.load() || target.suspendDirtyTracking.load())
            abort();

        // The buffer is refilled on every call because processBlock overwrites it in place.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, std::sin ((float) i * 0.05f) * 0.5f);
        target.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    abort();
    }

    // Only for failure output: prints the outer XML, then the inner XML of each child whose text
    // decodes from base 64 into XML, under the child's tag name.
    static std::string describe (const juce::MemoryBlock& state)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        if (xml == nullptr)
            return "(no xml)";
        juce::String text = xml->toString();
        for (auto* child : xml->getChildIterator())
        {
            juce::MemoryBlock blob;
            blob.fromBase64Encoding (child->getAllSubText().trim());
            if (auto inner = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
                text << "\n" << child->getTagName() << ": " << inner->toString();
        }
        return text.toStdString();
    }

    // Gives an invalid tree when the text is not base 64 or not XML, which the caller treats as a
    // mismatch.
    static juce::ValueTree slotTree (const juce::XmlElement& child)
    {
        juce::MemoryBlock blob;
        if (! blob.fromBase64Encoding (child.getAllSubText().trim()))
            return {};
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    /** Same trees, with parameter values equal up to float rounding of their text. */
    static bool sameSlotTree (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties()
            || a.getNumChildren() != b.getNumChildren())
            return false;

        for (int i = 0; i < a.getNumProperties(); ++i)
        {
            const auto name = a.getPropertyName (i);
            if (! b.hasProperty (name))
                return false;
            const auto va = a[name].toString(), vb = b[name].toString();
            if (va == vb)
                continue;
            // Only properties named "value" may differ, within a relative tolerance: 0.5 against
            // 0.500004 passes, since 4e-6 is at most 1e-5, but 1000 against 1000.02 fails, since
            // 0.02 exceeds 0.01. The negated form also fails on NaN.
            if (name.toString() != "value")
                return false;
            const auto da = va.getDoubleValue(), db = vb.getDoubleValue();
            if (! (std::abs (da - db) <= 1.0e-5 * juce::jmax (1.0, std::abs (da))))
                return false;
        }

        // Children are compared in order and recursively.
        for (int i = 0; i < a.getNumChildren(); ++i)
            if (! sameSlotTree (a.getChild (i), b.getChild (i)))
                return false;
        return true;
    }

    /** Equal, except what a restore recomputes (the active slot's edited flag, and a baseline for
        an active slot that had none) and float rounding in the parameter values of a slot. */
    static bool sameStateAfterRestore (const juce::MemoryBlock& saved, const juce::MemoryBlock& restored)
    {
        auto before = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        auto after = juce::AudioProcessor::getXmlFromBinary (restored.getData(), (int) restored.getSize());
        if (before == nullptr || after == nullptr)
            return false;

        // Any value other than "1" counts as slot B being live.
        const juce::String slot = before->getStringAttribute ("isStateA") == "1" ? "A" : "B";
        // The live slot's dirty flag, and its baseline attributes when it had no baseline, are
        // copied from the restored state so they never count as differences.
        juce::StringArray recomputed { "slotDirty" + slot };
        if (before->getStringAttribute ("slotHasBaseline" + slot) == "0")
            recomputed.addArray ({ "slotHasBaseline" + slot, "slotBaseline" + slot + "01" });
        for (const auto& name : recomputed)
            before->setAttribute (name, after->getStringAttribute (name));

        // With equal counts, looking up each saved attribute by name in the restored one checks
        // that the two sets are the same, whatever their order.
        if (before->getNumAttributes() != after->getNumAttributes()
            || before->getNumChildElements() != after->getNumChildElements())
            return false;
        for (int i = 0; i < before->getNumAttributes(); ++i)
            if (after->getStringAttribute (before->getAttributeName (i)) != before->getAttributeValue (i))
                return false;

        for (int i = 0; i < before->getNumChildElements(); ++i)
        {
            const auto* a = before->getChildElement (i);
            const auto* b = after->getChildElement (i);
            if (a->getTagName() != b->getTagName())
                return false;
            // Identical slot text passes at once; otherwise both texts must decode to trees that
            // sameSlotTree accepts.
            if (a->getAllSubText() == b->getAllSubText())
                continue;
            const auto ta = slotTree (*a), tb = slotTree (*b);
            if (! ta.isValid() || ! tb.isValid() || ! sameSlotTree (ta, tb))
                return false;
        }
        return true;
    }

    // The mirror still holds earlier inputs' state, so this also checks that a restore fully
    // replaces what was there before. An empty save aborts.
    void checkRoundTrip()
    {
        juce::MemoryBlock saved, restored;
        target.getStateInformation (saved);
        if (saved.isEmpty())
            abort();
        mirror.setStateInformation (saved.getData(), (int) saved.getSize());
        mirror.getStateInformation (restored);
        if (! sameStateAfterRestore (saved, restored))
        {
            std::cerr << "state did not round-trip\n" << describe (saved) << "\n---\n" << describe (restored) << "\n";
            abort();
        }
    }

    void run (const uint8_t* data, size_t size)
    {
        if (size == 0)
            return;

        const auto mode = (Mode) (data[0] % numModes);
        const juce::MemoryBlock bytes (data + 1, size - 1);

        switch (mode)
        {
            case hostState:
                target.setStateInformation (bytes.getData(), (int) bytes.getSize());
                break;
            case slotBlob:
            {
                // The blob goes live first, then into the inactive slot (1 when A is live, else
                // 0), and the switch happens only if the store accepted it.
                target.applyStateBlob (bytes);
                const bool aActive = target.isStateA.load();
                if (target.storeBlobInSlot (aActive ? 1 : 0, bytes))
                    aActive ? target.switchToSlotB() : target.switchToSlotA();
                break;
            }
            case slotText:
            {
                // The payload, read as text, becomes both slots' texts inside the default host
                // state.
                const auto state = hostStateWithSlotText (bytes.toString());
                target.setStateInformation (state.getData(), (int) state.getSize());
                break;
            }
            // Unreachable, since the mode is taken modulo numModes.
            case numModes:
                break;
        }

        checkStillProcesses();
        checkRoundTrip();

        // Let queued refreshes and parameter flushes run now and then, as a host's loop would.
        if (++inputs % 64 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
};

Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Preset folders go to a throwaway home, never the user's.
    static std::string home = "/tmp/quarvel-fuzz-home-XXXXXX";
    if (mkdtemp (home.data()) != nullptr)
        setenv ("HOME", home.c_str(), 1);

    // The harness is built once and kept, so each input starts from whatever state the inputs
    // before it left.
    harness = new Harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // run returns early on an empty input, which has no mode byte.
    harness->run (data, size);
    return 0;
}
