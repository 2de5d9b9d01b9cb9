// Arbitrary bytes as a preset file and as a typed preset name or key. A file that loads must leave
// finite, in-range parameters that save and load back unchanged; a cleaned name must be safe to use
// as a file name and its key must lead back to that file; no key may resolve outside the presets folder.
#include "PresetFileReading.h"
#include "StateSerialisation.h"
#include "PresetStore.h"
#include "QuarvelAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>

namespace
{
constexpr int maxPresetNameLength = 64;

struct Harness
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuarvelAudioProcessor processor;
    PresetStore& store = *processor.presetStore;
    juce::File input = store.userFolder.getChildFile ("Fuzz.havrel");
    juce::File resaved = store.userFolder.getChildFile ("Resaved.havrel");
    int inputs = 0;

    std::map<juce::String, float> values()
    {
        std::map<juce::String, float> v;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                v[ranged->getParameterID()] = ranged->getValue();
        return v;
    }

    static void fail (const std::string& why)
    {
        std::cerr << why << "\n";
        abort();
    }

    void checkFile (const uint8_t* data, size_t size)
    {
        {
            input.deleteFile();
            juce::FileOutputStream out (input);
            if (! out.openedOk() || (size > 0 && ! out.write (data, size)))
                fail ("could not write the input file");
        }

        const bool loaded = store.loadPresetFile (input);
        if (processor.applyingState.load() || processor.suspendDirtyTracking.load())
            fail ("loading flags left set");
        if (! loaded)
            return;

        const auto after = values();
        for (const auto& [id, v] : after)
            if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
                fail ("parameter out of range after load: " + id.toStdString());

        // What a preset makes live, slots and the host state must be able to carry.
        juce::MemoryBlock captured;
        processor.captureStateBlob (captured);
        if (! processor.isValidStateBlob (captured))
            fail ("a loaded preset cannot be stored in a slot");

        juce::String error;
        if (! store.savePresetFile (resaved, error) || ! store.loadPresetFile (resaved))
            fail ("a loaded preset did not save and load back");
        if (values() != after)
            fail ("a loaded preset changed when saved and loaded back");
    }

    void checkName (const juce::String& text)
    {
        juce::String error;
        const auto name = store.userPresetFile (sanitisePresetName (text, error)).getFileNameWithoutExtension();
        const auto cleaned = sanitisePresetName (text, error);
        if (cleaned.isEmpty() != error.isNotEmpty())
            fail ("refusal and error text disagree");
        if (cleaned.isNotEmpty())
        {
            if (cleaned.length() > maxPresetNameLength || cleaned.containsAnyOf ("\"*/:<>?\\|")
                || cleaned != cleaned.trim() || cleaned == "." || cleaned == ".."
                || isReservedWindowsName (cleaned.toUpperCase()))
                fail ("unsafe cleaned name: " + cleaned.toStdString());
            if (name != cleaned)
                fail ("a cleaned name does not map to its own user file: " + cleaned.toStdString());

            // Save, load and delete reach a preset through its key: it must lead to the same file.
            const auto file = store.userPresetFile (cleaned);
            if (store.keyForFile (file) != "User/" + cleaned || store.resolvePresetFile ("User/" + cleaned) != file
                || store.ownPresetFile ("User/" + cleaned) != file)
                fail ("a cleaned name's key reaches another file: " + cleaned.toStdString());
        }

        const auto root = store.presetsRoot.getFullPathName() + "/";
        for (const auto& f : { store.resolvePresetFile (text), store.ownPresetFile (text), store.userPresetFile (text) })
        {
            const auto path = f.getFullPathName();
            if (path.isNotEmpty() && (! path.startsWith (root) || path.contains ("/../") || path.endsWith ("/..")))
                fail ("key resolves outside the presets folder: " + text.toStdString() + " -> " + path.toStdString());
        }
    }

    void run (const uint8_t* data, size_t size)
    {
        checkFile (data, size);
        // Names and keys reach the store as valid text (typed, or parsed from a checked host state).
        const auto* text = reinterpret_cast<const char*> (data);
        if (StateSerialisation::isStrictUtf8 (text, size))
            checkName (juce::String::fromUTF8 (text, (int) size));

        if (++inputs % 64 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
};

Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Preset folders go to a throwaway home, never the user's.
    static std::string home = "/tmp/quarvel-preset-fuzz-home-XXXXXX";
    if (mkdtemp (home.data()) != nullptr)
        setenv ("HOME", home.c_str(), 1);

    harness = new Harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size <= 1 << 16)
        harness->run (data, size);
    return 0;
}
