// Copy and paste of a slot through the process-wide state clipboard.
#include "QuarvelAudioProcessorEditor.h"

#include "QuarvelAudioProcessor.h"
#include "StateClipboard.h"

namespace
{
// Copies the blob under the clipboard's lock and returns the copy, so the caller can inspect it
// after the lock is released.
juce::MemoryBlock copyClipboardData()
{
    auto& clipboard = getStateClipboard();
    const juce::ScopedLock sl (clipboard.lock);
    return clipboard.stateData;
}
} // namespace

bool QuarvelAudioProcessorEditor::clipboardHasPastableState (QuarvelAudioProcessor& processor)
{
    // Validated outside the lock: no other lock is ever taken while the clipboard's is held.
    return processor.isValidStateBlob (copyClipboardData());
}

bool QuarvelAudioProcessorEditor::copySlotStateToClipboard (int slot)
{
    const int s = juce::jlimit (0, 1, slot);
    juce::MemoryBlock blob;
    if (! audioProcessor.getSlotStateBlob (s, blob))
        return false;

    const auto& mirror = slotMirrors[(size_t) s];
    auto key = mirror.presetKey.trim();
    // The metadata comes from the editor's mirror, not from the processor, and a blank key falls
    // back to "Factory/Default".
    if (key.isEmpty())
        key = "Factory/Default";

    // The blob and all of its metadata are written under one lock, so a concurrent paste never
    // sees a blob paired with another slot's flags or baseline.
    auto& clipboard = getStateClipboard();
    const juce::ScopedLock sl (clipboard.lock);
    clipboard.stateData = std::move (blob);
    clipboard.presetKey = key;
    clipboard.dirty = mirror.dirty;
    clipboard.hasBaseline = mirror.hasBaseline;
    clipboard.baseline.assign (mirror.baseline.begin(), mirror.baseline.end());
    return true;
}

bool QuarvelAudioProcessorEditor::pasteStateIntoSlot (int slot)
{
    const int s = juce::jlimit (0, 1, slot);

    juce::MemoryBlock data;
    juce::String key;
    bool isDirty = false, slotHasBaseline = false;
    std::vector<float> values;
    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock sl (clipboard.lock);
        data = juce::MemoryBlock (clipboard.stateData); // copy-constructed: JUCE's copy-assignment memcpys from null when empty
        key = clipboard.presetKey;
        isDirty = clipboard.dirty;
        slotHasBaseline = clipboard.hasBaseline;
        values = clipboard.baseline;
    }

    // An empty or invalid clipboard returns false and leaves the slot as it was.
    if (! audioProcessor.isValidStateBlob (data))
        return false;
    if (! audioProcessor.storeBlobInSlot (s, data))
        return false;

    // The metadata is applied only after the blob has been stored successfully.
    audioProcessor.setSlotMeta (s, key.isEmpty() ? juce::String ("Factory/Default") : key, isDirty, slotHasBaseline,
                                values);
    refreshSlotView (s);
    return true;
}
