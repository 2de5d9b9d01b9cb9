#include "QuarvelAudioProcessor.h"
#include "StateSerialisation.h"

#include <cmath>
#include <limits>

// A/B slots: each slot keeps its settings as binary XML of the parameter tree without the slot
// metadata (isStateA, presetName, bypassOn), plus a preset name, a baseline and an edited flag.

namespace
{
const juce::String defaultPresetKey ("Factory/Default");
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
const juce::Identifier isStateAProperty ("isStateA");
const juce::Identifier presetNameProperty ("presetName");

// Baseline capture keeps parameter changes reported meanwhile from counting against it.
constexpr juce::uint32 baselineSuppressionMs = 200;

// Edited-flag comparison without a parameter behind the ID.
constexpr float baselineTolerance = 1.0e-6f;

/** |v| in hundredths as fixed two-decimal text shows it: rounded from the exact binary value,
    ties to even. The fused multiply-add gives the rounding error of |v| * 100, so the result is
    exact without building the text. */
double shownHundredths (double v) noexcept
{
    const auto x = std::abs (v);
    const auto hi = x * 100.0;
    const auto lo = std::fma (x, 100.0, -hi); // x * 100 == hi + lo exactly
    auto rounded = std::nearbyint (hi);        // ties to even
    const auto tie = hi - rounded;             // exact
    if (tie == 0.5 && lo > 0.0)
        rounded += 1.0;
    else if (tie == -0.5 && lo < 0.0)
        rounded -= 1.0;
    return rounded;
}

int clampSlot (int slot) noexcept { return slot < 0 ? 0 : (slot > 1 ? 1 : slot); }

float clamp01 (float v) noexcept
{
    if (! (v >= 0.0f)) // also NaN
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

juce::String presetKeyOrDefault (const juce::String& name)
{
    const auto trimmed = name.trim();
    return trimmed.isEmpty() ? defaultPresetKey : trimmed;
}

bool isBlobSizeValid (const juce::MemoryBlock& blob) noexcept
{
    return blob.getSize() >= 1 && blob.getSize() <= StateSerialisation::maxStateBlobBytes;
}

/** The parameter-state tree in a blob, or an invalid tree when it holds none of our type. */
juce::ValueTree parseStateTree (const juce::MemoryBlock& blob)
{
    if (! isBlobSizeValid (blob))
        return {};
    const auto xml = StateSerialisation::parseBinaryXml (blob.getData(), blob.getSize());
    if (xml == nullptr)
        return {};
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || ! tree.hasType (StateSerialisation::parameterStateType)
        || ! StateSerialisation::isWithinStateTreeLimits (tree))
        return {};
    return tree;
}

/** Writes into an incoming tree the value each parameter will actually hold once it is applied, so
    the live tree never disagrees with the parameters (a later capture must give back the same
    settings) and a damaged state can never hand the host a NaN. Children are matched by "id"
    whatever their type, as the parameter state itself connects them:
    - a value that is not finite becomes the default; others are clamped and snapped as the
      parameter does;
    - a child without a value gets the default, which is what the parameter takes from it;
    - a parameter missing from the tree takes its default, as a preset file without it does, so a
      slot never shows another slot's setting;
    - bypassOn always keeps its live value. */
void legaliseParameterValues (juce::ValueTree& incoming, juce::AudioProcessorValueTreeState& state)
{
    for (auto child : incoming)
    {
        auto* p = state.getParameter (child.getProperty (idProperty).toString());
        if (p == nullptr)
            continue;

        // Every entry for bypassOn, whatever its type, carries the live value: never a flicker.
        if (p->getParameterID() == ParamIDs::bypassOn)
        {
            child.setProperty (valueProperty, (double) p->convertFrom0to1 (p->getValue()), nullptr);
            continue;
        }

        const auto& range = p->getNormalisableRange();
        const auto v = child.hasProperty (valueProperty) ? (double) child.getProperty (valueProperty)
                                                         : std::numeric_limits<double>::quiet_NaN();
        const auto legal = std::isfinite (v)
                               ? p->convertFrom0to1 (p->convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, v)))
                               : p->convertFrom0to1 (p->getDefaultValue());
        child.setProperty (valueProperty, (double) legal, nullptr);
    }

    for (auto* parameter : state.processor.getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (p == nullptr || incoming.getChildWithProperty (idProperty, p->getParameterID()).isValid())
            continue;
        const auto value = p->getParameterID() == ParamIDs::bypassOn ? p->getValue() : p->getDefaultValue();
        incoming.appendChild (juce::ValueTree (paramType, { { idProperty, p->getParameterID() },
                                                            { valueProperty, (double) p->convertFrom0to1 (value) } }),
                              nullptr);
    }
}

/** Binary XML of a tree; empty when there is no XML. */
juce::MemoryBlock serialiseTree (const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}
} // namespace

//==============================================================================
void QuarvelAudioProcessor::removeParamChild (juce::ValueTree& tree, const juce::String& id)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
            tree.removeChild (i, nullptr);
    }
}

bool QuarvelAudioProcessor::copyParamChild (const juce::ValueTree& from, juce::ValueTree& to, const juce::String& id)
{
    removeParamChild (to, id);
    for (const auto& child : from)
    {
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
        {
            to.appendChild (child.createCopy(), nullptr);
            return true;
        }
    }
    return false;
}

void QuarvelAudioProcessor::stripSlotMetadata (juce::ValueTree& tree)
{
    tree.removeProperty (isStateAProperty, nullptr);
    tree.removeProperty (presetNameProperty, nullptr);
    removeParamChild (tree, ParamIDs::bypassOn);
}

void QuarvelAudioProcessor::setTreeToDefaults (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    for (auto child : tree)
    {
        if (child.hasType (paramType))
        {
            if (auto* p = state.getParameter (child.getProperty (idProperty).toString()))
            {
                const auto& range = p->getNormalisableRange();
                const auto value = range.snapToLegalValue (range.convertFrom0to1 (clamp01 (p->getDefaultValue())));
                child.setProperty (valueProperty, (double) value, nullptr);
            }
        }
        setTreeToDefaults (child, state);
    }
}

bool QuarvelAudioProcessor::showsSameValue (const juce::String& id, double a, double b) noexcept
{
    // Frequencies, the mix and the choices count in whole units; the rest as their two-decimal text.
    using namespace ParamIDs;
    for (auto* wholeUnitId : { hpfHz, lpfHz, globalMix, limiterButton, filterButton, wetPolarity, channelMode })
        if (id == wholeUnitId)
            return juce::roundToInt (a) == juce::roundToInt (b);

    // The text shows the sign (also of a value that rounds to zero) and the rounded hundredths.
    return std::signbit (a) == std::signbit (b) && shownHundredths (a) == shownHundredths (b);
}

void QuarvelAudioProcessor::finishStateLoad()
{
    suspendDirtyTracking = false;
    applyingState = false;
    requestUiRefresh();
}

bool QuarvelAudioProcessor::isActiveSlot (int slot) const noexcept
{
    return clampSlot (slot) == (isStateA.load() ? 0 : 1);
}

//==============================================================================
void QuarvelAudioProcessor::captureStateBlob (juce::MemoryBlock& out)
{
    auto tree = parameterState.copyState();
    stripSlotMetadata (tree);
    out = serialiseTree (tree);
}

bool QuarvelAudioProcessor::isValidStateBlob (const juce::MemoryBlock& blob) const
{
    return parseStateTree (blob).isValid();
}

bool QuarvelAudioProcessor::applyStateBlob (const juce::MemoryBlock& blob)
{
    applyingState = true;
    suspendDirtyTracking = true;

    // Clears the loading flags on every way out, exceptions included.
    struct FinishOnExit
    {
        QuarvelAudioProcessor& owner;
        ~FinishOnExit() { owner.finishStateLoad(); }
    } finish { *this };

    auto incoming = parseStateTree (blob);
    if (! incoming.isValid())
        return false;

    const auto current = parameterState.copyState();
    stripSlotMetadata (incoming);
    copyParamChild (current, incoming, ParamIDs::bypassOn);
    legaliseParameterValues (incoming, parameterState);
    parameterState.replaceState (incoming);
    return true;
}

//==============================================================================
static bool switchActiveSlot (QuarvelAudioProcessor& p, int target)
{
    const int active = p.isStateA.load() ? 0 : 1;
    if (active == target)
        return true;

    juce::MemoryBlock live;
    p.captureStateBlob (live);

    juce::MemoryBlock incoming;
    {
        const juce::SpinLock::ScopedLockType lock (p.slotStateLock);
        p.stateBlob[active].swapWith (live);
        StateSerialisation::copyBlob (incoming, p.stateBlob[target]);
    }

    if (! p.applyStateBlob (incoming))
        return false;

    p.isStateA = (target == 0);
    if (! p.hasBaseline[target].load())
        p.captureSlotBaseline (target);
    p.updateSlotDirty (target);

    p.dirtySuppressUntilMs = 0;
    p.requestUiRefresh();
    return true;
}

bool QuarvelAudioProcessor::switchToSlotA() { return switchActiveSlot (*this, 0); }
bool QuarvelAudioProcessor::switchToSlotB() { return switchActiveSlot (*this, 1); }

bool QuarvelAudioProcessor::storeBlobInSlot (int slot, const juce::MemoryBlock& blob)
{
    slot = clampSlot (slot);

    auto tree = parseStateTree (blob);
    if (! tree.isValid())
        return false;

    stripSlotMetadata (tree);
    auto stripped = serialiseTree (tree);
    if (stripped.isEmpty())
        return false;

    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        StateSerialisation::copyBlob (stateBlob[slot], stripped);
    }

    if (isActiveSlot (slot))
        return applyStateBlob (stripped);

    requestUiRefresh();
    return true;
}

bool QuarvelAudioProcessor::getSlotStateBlob (int slot, juce::MemoryBlock& out)
{
    slot = clampSlot (slot);

    // The active slot's truth is the live parameters, not its stored snapshot.
    if (isActiveSlot (slot))
    {
        captureStateBlob (out);
        if (out.isEmpty())
            return false;
    }
    else
    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        StateSerialisation::copyBlob (out, stateBlob[slot]);
    }

    return isValidStateBlob (out);
}

bool QuarvelAudioProcessor::getSlotStateTree (int slot, juce::ValueTree& out)
{
    out = juce::ValueTree();

    juce::MemoryBlock blob;
    if (! getSlotStateBlob (slot, blob))
        return false;

    auto tree = parseStateTree (blob);
    if (! tree.isValid())
        return false;

    stripSlotMetadata (tree);
    out = tree;
    return true;
}

bool QuarvelAudioProcessor::copySlot (int from, int to)
{
    from = clampSlot (from);
    to = clampSlot (to);
    if (from == to)
        return true;

    juce::MemoryBlock blob;
    if (! getSlotStateBlob (from, blob))
        return false;

    std::vector<float> values ((size_t) ParamIDs::numSlotParameters);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = baseline[from][i].load();

    // The copy came from the same file as its original.
    juce::String name;
    juce::File file;
    getSlotPreset (from, name, file);
    const bool wasDirty = dirty[from].load();
    const bool hadBaseline = hasBaseline[from].load();

    if (! storeBlobInSlot (to, blob))
        return false;

    setSlotMeta (to, name, wasDirty, hadBaseline, values, file);
    return true;
}

bool QuarvelAudioProcessor::resetSlotToDefaults (int slot)
{
    slot = clampSlot (slot);

    auto tree = parameterState.copyState();
    setTreeToDefaults (tree, parameterState);
    stripSlotMetadata (tree);
    const auto blob = serialiseTree (tree);
    if (blob.isEmpty())
        return false;

    float defaults[ParamIDs::numSlotParameters] {};
    for (int i = 0; i < ParamIDs::numSlotParameters; ++i)
        if (auto* p = listenedParameters[i])
            defaults[i] = clamp01 (p->getDefaultValue());

    if (! storeBlobInSlot (slot, blob))
        return false;

    setSlotPresetName (slot, defaultPresetKey);
    for (int i = 0; i < ParamIDs::numSlotParameters; ++i)
        baseline[slot][i] = defaults[i];
    hasBaseline[slot] = true;
    dirty[slot] = false;
    requestUiRefresh();
    return true;
}

void QuarvelAudioProcessor::setSlotMeta (int slot, const juce::String& name, bool isDirty, bool slotHasBaseline,
                                         const std::vector<float>& values, const juce::File& file)
{
    slot = clampSlot (slot);
    setSlotPreset (slot, name, file);

    for (size_t i = 0; i < (size_t) ParamIDs::numSlotParameters; ++i)
    {
        const auto v = i < values.size() ? values[i] : 0.0f;
        baseline[slot][i] = clamp01 (v);
    }

    hasBaseline[slot] = slotHasBaseline;
    dirty[slot] = slotHasBaseline && isDirty;
    requestUiRefresh();
}

//==============================================================================
void QuarvelAudioProcessor::captureSlotBaseline (int slot)
{
    slot = clampSlot (slot);

    const auto suppressUntil = juce::Time::getMillisecondCounter() + baselineSuppressionMs;
    auto current = dirtySuppressUntilMs.load();
    while (current < suppressUntil && ! dirtySuppressUntilMs.compare_exchange_weak (current, suppressUntil))
    {
    }

    for (int i = 0; i < ParamIDs::numSlotParameters; ++i)
        baseline[slot][i] = listenedParameters[i] != nullptr ? clamp01 (listenedParameters[i]->getValue()) : 0.0f;

    hasBaseline[slot] = true;
    dirty[slot] = false;

    dirtySuppressUntilMs = 0;
    requestUiRefresh();
}

void QuarvelAudioProcessor::updateSlotDirty (int slot)
{
    slot = clampSlot (slot);
    if (! hasBaseline[slot].load())
        return;

    bool newDirty = false;
    for (int i = 0; i < ParamIDs::numSlotParameters && ! newDirty; ++i)
    {
        auto* p = listenedParameters[i];
        if (p == nullptr)
            continue;

        const auto current = clamp01 (p->getValue());
        const auto base = clamp01 (baseline[slot][i].load());

        if (auto* stateParam = parameterState.getParameter (listenedParameterIds[i]))
        {
            const auto& range = stateParam->getNormalisableRange();
            newDirty = ! showsSameValue (listenedParameterIds[i], range.convertFrom0to1 (base),
                                         range.convertFrom0to1 (current));
        }
        else
        {
            newDirty = std::abs (current - base) > baselineTolerance;
        }
    }

    if (dirty[slot].exchange (newDirty) != newDirty)
        requestUiRefreshFromAnyThread();
}

//==============================================================================
void QuarvelAudioProcessor::setSlotPresetName (int slot, const juce::String& name)
{
    setSlotPreset (slot, name, {});
}

void QuarvelAudioProcessor::setSlotPreset (int slot, const juce::String& name, const juce::File& file)
{
    slot = clampSlot (slot);
    const auto stored = presetKeyOrDefault (name);
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    presetName[slot] = stored;
    presetFile[slot] = file;
}

void QuarvelAudioProcessor::getSlotPreset (int slot, juce::String& name, juce::File& file) const
{
    slot = clampSlot (slot);
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    name = presetName[slot];
    file = presetFile[slot];
}

void QuarvelAudioProcessor::getSlotPresetNames (juce::String& a, juce::String& b) const
{
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    a = presetName[0];
    b = presetName[1];
}

void QuarvelAudioProcessor::setSlotPresetNames (const juce::String& a, const juce::String& b)
{
    const auto storedA = presetKeyOrDefault (a);
    const auto storedB = presetKeyOrDefault (b);
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    presetName[0] = storedA;
    presetName[1] = storedB;
    presetFile[0] = presetFile[1] = juce::File();
}

//==============================================================================
void QuarvelAudioProcessor::fillEmptySlotsOnFirstPrepare()
{
    bool emptyA = false, emptyB = false;
    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        emptyA = stateBlob[0].isEmpty();
        emptyB = stateBlob[1].isEmpty();
    }

    if (emptyA || emptyB)
    {
        juce::MemoryBlock live;
        captureStateBlob (live);

        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        if (emptyA)
            StateSerialisation::copyBlob (stateBlob[0], live);
        if (emptyB)
            StateSerialisation::copyBlob (stateBlob[1], live);
    }

    slotsInitialised = true;
}
