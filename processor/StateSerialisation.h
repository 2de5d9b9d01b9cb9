#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "ParameterIDs.h"

#include <memory>

/** Limits and guarded parsing for serialised states that may come from a damaged or hostile host. */
namespace StateSerialisation
{
/** Type of the parameter-state tree; a slot blob must hold a tree of this type. */
inline constexpr auto parameterStateType = "QUARVELParamsV1";

inline constexpr size_t maxStateBlobBytes = 1048576;     // one slot's binary XML
inline constexpr int maxHostStateBytes = 4194304;        // whole host state
inline constexpr int maxSlotTextChars = 2097152;         // base-64 text of one slot

/** Our states and presets hold a couple of dozen elements and attributes two levels deep; far
    more than that can only be hostile, and JUCE's recursive parser and pooled identifiers must not
    see it. Comments and text do not count. */
inline constexpr int maxXmlElements = 128;
inline constexpr int maxXmlDepth = 16;
inline constexpr int maxXmlAttributes = 1024;

/** A parameter-state tree small enough that, counting the parameters an apply adds when they are
    missing, its own binary XML still passes parseBinaryXml: we must read back what we write. */
inline constexpr int maxStateTreeElements = 48;
inline constexpr int maxStateTreeAttributeSigns = 512;
bool isWithinStateTreeLimits (const juce::ValueTree& tree);

/** What an apply may add to a tree before a slot captures it: for every parameter, a "PARAM" child
    with its value written in full (a longest one is 65 bytes), whether it was missing or rewritten. */
inline constexpr size_t maxAddedParameterBytes = 96;
inline constexpr size_t appliedStateGrowthBytes = (ParamIDs::numSlotParameters + 1) * maxAddedParameterBytes;

/** True when the tree, once live, still fits a slot's blob as the slot stores it (without the slot
    metadata). Text grows when written back: every character outside ASCII becomes a numeric entity. */
bool fitsInStateBlob (const juce::ValueTree& tree);

/** dest := src. JUCE's copy assignment passes a null pointer to memcpy when src is empty. */
inline void copyBlob (juce::MemoryBlock& dest, const juce::MemoryBlock& src)
{
    dest.replaceAll (src.getData(), src.getSize());
}

/** juce::AudioProcessor::getXmlFromBinary, but refusing text that could exhaust the stack or stall:
    invalid UTF-8, a DTD, entities other than plain ones, too many elements or attributes, deep
    nesting, and elements that repeat an attribute. */
std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, size_t sizeInBytes);

/** True when the text is well-formed enough, and small and shallow enough, that JUCE's XML parser
    reads it in bounded depth and time. */
bool isSafeXmlText (const juce::String& text);

/** JUCE's parser keeps repeated attributes, and a value tree built from them shows one value while
    holding another: such an element can only be damaged. */
bool hasRepeatedAttributes (const juce::XmlElement& element);

/** Strict UTF-8: no overlong forms, surrogates, code points above U+10FFFF or NUL bytes. JUCE's own check
    lets overlong forms through, and its string code then miscounts their length. */
bool isStrictUtf8 (const void* data, size_t numBytes);

/** The byte count before the dot of JUCE's MemoryBlock base-64 text, when it is 1..maxStateBlobBytes
    and no more than the characters after the dot can hold; otherwise 0. */
size_t plausibleBase64ByteCount (const juce::String& text);
} // namespace StateSerialisation
