/*
 * Saves and restores the host state as one binary XML element that carries both A/B slots. On
 * save, the live state is captured into the active slot's blob under slotStateLock. Both blobs are
 * then copied out and written as base64 children, next to attributes for the preset names, dirty
 * and baseline flags and baseline values. On load, everything is parsed and checked first: size,
 * tag, base64 and the validity of each slot blob. Only then are both blobs stored, and the wanted
 * slot is applied, or the other slot if the wanted one is unusable. Both host entry points swallow
 * every exception.
 */
#include "QuarvelAudioProcessor.h"
#include "StateSerialisation.h"

// Host state: one QUARVELStateV1 element in JUCE's binary XML with the whole A/B situation.

namespace
{
// Root tag of the host state; setStateInformationUnguarded refuses data whose root carries any
// other tag.
const juce::Identifier stateTag ("QUARVELStateV1");
const juce::String defaultPresetKey ("Factory/Default");
const juce::String writerVersion (JucePlugin_VersionString); // the project version, defined by the build
// These attribute and child-name tables are indexed by slot: 0 is A and 1 is B.
const char* const blobChildNames[2] = { "STATE_A", "STATE_B" };
const char* const presetAttributes[2] = { "slotPresetA", "slotPresetB" };
const char* const dirtyAttributes[2] = { "slotDirtyA", "slotDirtyB" };
const char* const hasBaselineAttributes[2] = { "slotHasBaselineA", "slotHasBaselineB" };
const char* const baselineAttributes[2] = { "slotBaselineA01", "slotBaselineB01" };

constexpr int baselineDecimalPlaces = 9;

/** An attribute read like C's atoi is not 0: blanks, an optional sign, then any non-zero digit. */
bool isNonZeroInteger (const juce::XmlElement& xml, const char* name)
{
    if (! xml.hasAttribute (name))
        return false;

    auto p = xml.getStringAttribute (name).getCharPointer().findEndOfWhitespace();
    if (*p == '+' || *p == '-')
        ++p;
    // Stops at the first non-digit, so "0x5" counts as zero and " -007" counts as non-zero.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (*p != '0')
            return true;
    return false;
}
} // namespace

//==============================================================================
juce::String QuarvelAudioProcessor::slotBaselineText (int slot) const
{
    // Writes numSlotParameters comma-separated values with nine decimals each (0.5 becomes
    // "0.500000000"); readSlotBaseline parses this form back.
    juce::StringArray values;
    for (int i = 0; i < ParamIDs::numSlotParameters; ++i)
        values.add (juce::String ((double) baseline[slot][i].load(), baselineDecimalPlaces));
    return values.joinIntoString (",");
}

void QuarvelAudioProcessor::readSlotBaseline (int slot, const juce::String& text)
{
    // Only the first 13 tokens matter: walk them instead of splitting a text of any length.
    auto p = text.getCharPointer();
    bool tokensLeft = text.isNotEmpty();

    for (int i = 0; i < ParamIDs::numSlotParameters; ++i)
    {
        // Missing tokens leave the parameter at 0. For example, "1,2" fills the first two values
        // and zeroes the rest.
        float value = 0.0f;
        if (tokensLeft)
        {
            auto end = p;
            while (! end.isEmpty() && *end != ',')
                ++end;

            // An empty token, as in "1,,3", becomes an empty string and so reads as 0.
            value = juce::String (p, end).getFloatValue();

            if (end.isEmpty())
                tokensLeft = false;
            else
                p = end + 1;
        }
        baseline[slot][i] = value;
    }
}

juce::MemoryBlock QuarvelAudioProcessor::decodeSlotBlob (const juce::String& text)
{
    // Any failure returns an empty block, and callers treat an empty block as an absent slot.
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || trimmed.length() > StateSerialisation::maxSlotTextChars)
        return {};

    // JUCE sizes its buffer from the count before the dot: check it before decoding.
    if (StateSerialisation::plausibleBase64ByteCount (trimmed) == 0)
        return {};

    juce::MemoryBlock blob;
    // Refuses a failed decode, an empty result or an oversized blob.
    if (! blob.fromBase64Encoding (trimmed)
        || blob.isEmpty() || blob.getSize() > StateSerialisation::maxStateBlobBytes)
        return {};
    return blob;
}

void QuarvelAudioProcessor::normaliseStoredSlotBlob (juce::MemoryBlock& blob)
{
    // Blobs that are empty or cannot be parsed are left untouched; isValidStateBlob decides about
    // them later.
    if (blob.isEmpty())
        return;

    const auto xml = StateSerialisation::parseBinaryXml (blob.getData(), blob.getSize());
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    // Strips the slot-selection and preset-name properties from the stored tree, because the
    // host-level attributes carry those instead.
    tree.removeProperty ("isStateA", nullptr);
    tree.removeProperty ("presetName", nullptr);
    if (auto stripped = tree.createXml())
        copyXmlToBinary (*stripped, blob);
}

//==============================================================================
void QuarvelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A host call must never see an exception; an empty state is better than a crashed host.
    try
    {
        getStateInformationUnguarded (destData);
    }
    catch (...)
    {
        // Clears any partly written output so that the host receives an empty state rather than a
        // truncated one.
        destData.reset();
    }
}

void QuarvelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    try
    {
        setStateInformationUnguarded (data, sizeInBytes);
    }
    catch (...)
    {
    }
}

void QuarvelAudioProcessor::getStateInformationUnguarded (juce::MemoryBlock& destData)
{
    const bool slotAActive = isStateA.load();

    juce::XmlElement xml (stateTag);
    xml.setAttribute ("isStateA", slotAActive ? 1 : 0);
    xml.setAttribute ("uiShortcutsEnabled", uiShortcutsEnabled.load() ? 1 : 0);

    juce::MemoryBlock live;
    // Captured outside the lock, so only the swap below holds slotStateLock.
    captureStateBlob (live);

    juce::MemoryBlock blobs[2];
    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        // The fresh capture replaces the active slot's blob; the previous blob ends up in live and
        // is discarded.
        stateBlob[slotAActive ? 0 : 1].swapWith (live);
    }
    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        // Copies are taken under the lock so that encoding and XML building run without holding
        // it.
        StateSerialisation::copyBlob (blobs[0], stateBlob[0]);
        StateSerialisation::copyBlob (blobs[1], stateBlob[1]);
    }

    juce::String names[2];
    getSlotPresetNames (names[0], names[1]);

    for (int slot = 0; slot < 2; ++slot)
        xml.setAttribute (presetAttributes[slot], names[slot]);
    for (int slot = 0; slot < 2; ++slot)
        xml.setAttribute (dirtyAttributes[slot], dirty[slot].load() ? 1 : 0);
    for (int slot = 0; slot < 2; ++slot)
        xml.setAttribute (hasBaselineAttributes[slot], hasBaseline[slot].load() ? 1 : 0);
    for (int slot = 0; slot < 2; ++slot)
        xml.setAttribute (baselineAttributes[slot], slotBaselineText (slot));

    // Each slot becomes a STATE_A or STATE_B child holding base64 text, which decodeSlotBlob reads
    // back.
    for (int slot = 0; slot < 2; ++slot)
        xml.createNewChildElement (blobChildNames[slot])->addTextElement (blobs[slot].toBase64Encoding());

    xml.setAttribute ("pluginVersion", writerVersion);

    destData.reset();
    copyXmlToBinary (xml, destData);
}

void QuarvelAudioProcessor::setStateInformationUnguarded (const void* data, int sizeInBytes)
{
    // Rejects null data and sizes outside 1 to maxHostStateBytes before any parsing.
    if (data == nullptr || sizeInBytes < 1 || sizeInBytes > StateSerialisation::maxHostStateBytes)
        return;

    const auto xml = StateSerialisation::parseBinaryXml (data, (size_t) sizeInBytes);
    if (xml == nullptr || xml->getTagName() != stateTag.toString())
        return;

    // Everything is read and checked before anything changes: a state whose slots can neither be
    // applied is refused as a whole, like any other state that cannot be read, so the instance
    // keeps its other slot, names, flags and baselines.
    juce::MemoryBlock blobs[2];
    for (int slot = 0; slot < 2; ++slot)
    {
        // A missing child leaves the slot's blob empty.
        if (auto* child = xml->getChildByName (blobChildNames[slot]))
            blobs[slot] = decodeSlotBlob (child->getAllSubText());
        normaliseStoredSlotBlob (blobs[slot]);
    }

    // A missing isStateA attribute selects slot A.
    const int wanted = xml->getBoolAttribute ("isStateA", true) ? 0 : 1;
    // Falls back to the other slot. If A is wanted but invalid and B is valid, B is applied and
    // isStateA becomes false.
    const int applied = isValidStateBlob (blobs[wanted]) ? wanted : 1 - wanted;
    if (! isValidStateBlob (blobs[applied]))
        return;

    setSlotPresetNames (xml->getStringAttribute (presetAttributes[0], defaultPresetKey),
                        xml->getStringAttribute (presetAttributes[1], defaultPresetKey));

    // A missing attribute enables shortcuts; "0" disables them.
    uiShortcutsEnabled = ! xml->hasAttribute ("uiShortcutsEnabled") || isNonZeroInteger (*xml, "uiShortcutsEnabled");

    for (int slot = 0; slot < 2; ++slot)
    {
        dirty[slot] = isNonZeroInteger (*xml, dirtyAttributes[slot]);
        hasBaseline[slot] = isNonZeroInteger (*xml, hasBaselineAttributes[slot]);
        readSlotBaseline (slot, xml->getStringAttribute (baselineAttributes[slot]));
    }

    {
        // Both decoded blobs are stored, even one that is empty or invalid.
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        StateSerialisation::copyBlob (stateBlob[0], blobs[0]);
        StateSerialisation::copyBlob (stateBlob[1], blobs[1]);
    }

    [[maybe_unused]] const bool appliedNow = applyStateBlob (blobs[applied]);
    jassert (appliedNow); // checked above with the same reading

    isStateA = (applied == 0);

    // When the saved state had no baseline for the applied slot, the just-applied state becomes
    // that baseline, and dirty is recomputed against it.
    if (! hasBaseline[applied].load())
        captureSlotBaseline (applied);
    updateSlotDirty (applied);

    // Clears the dirty-suppression deadline after a load.
    dirtySuppressUntilMs = 0;
    requestUiRefresh();
}
