#include "PresetFileReading.h"
#include "PresetFileSystem.h"
#include "StateSerialisation.h"

#include <cmath>

namespace PresetFileReading
{
namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

/** Far above any real preset (under 1 kB); stops a stray huge file from being read whole. */
constexpr size_t maxPresetFileBytes = 1 << 20;

/** UTF-8 as written; a byte that does not begin a well-formed sequence is read as the Latin-1
    character of that value, which is what a file saved as Latin-1 means by it. Empty when the text
    holds a NUL byte. */
juce::String decodeUtf8OrLatin1 (const char* text, int size)
{
    if (StateSerialisation::isStrictUtf8 (text, (size_t) size))
        return juce::String::fromUTF8 (text, size);

    juce::MemoryOutputStream utf8 ((size_t) size * 2);
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);
    for (int i = 0; i < size;)
    {
        const auto lead = bytes[i];
        if (lead == 0)
            return {};
        const int length = lead < 0x80 ? 1 : ((lead & 0xe0) == 0xc0 ? 2 : ((lead & 0xf0) == 0xe0 ? 3 : 4));
        if (length <= size - i && StateSerialisation::isStrictUtf8 (bytes + i, (size_t) length))
        {
            utf8.write (bytes + i, (size_t) length);
            i += length;
        }
        else
        {
            utf8.writeByte ((char) (0xc0 | (lead >> 6)));
            utf8.writeByte ((char) (0x80 | (lead & 0x3f)));
            ++i;
        }
    }
    return juce::String::fromUTF8 (static_cast<const char*> (utf8.getData()), (int) utf8.getDataSize());
}

/** The file's text, or empty when it is not a regular file, is too large or holds a NUL byte (UTF-16 with
    a byte-order mark is read too). */
juce::String readPresetText (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! PresetFileSystem::readRegularFile (file, maxPresetFileBytes, bytes))
        return {};

    auto* text = static_cast<const char*> (bytes.getData());
    auto size = (int) bytes.getSize();
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (text)
                      || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (text)))
        return juce::String::createStringFromData (text, size);

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }
    if (size == 0)
        return {};
    return decodeUtf8OrLatin1 (text, size);
}

/** JUCE applies every child that carries a parameter's id, whatever its type, the last one winning, but
    keeps the others in its tree, where a later save would write values that were never applied. Keep
    only the last "PARAM" child of each parameter. */
void keepOneChildPerParameter (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    juce::StringArray seen;
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (! child.hasProperty (idProperty))
            continue;
        const auto id = child[idProperty].toString();
        if (state.getParameter (id) == nullptr)
            continue;
        if (! child.hasType (paramType) || seen.contains (id))
            tree.removeChild (i, nullptr);
        else
            seen.add (id);
    }
}

/** "nan" or "1e999" would otherwise reach the parameters as they are; without a value a parameter takes its default. */
void dropNonFiniteValues (juce::ValueTree& tree)
{
    for (auto child : tree)
    {
        if (! child.hasType (paramType) || ! child.hasProperty (valueProperty))
            continue;
        const double value = child.getProperty (valueProperty);
        if (! std::isfinite (value))
            child.removeProperty (valueProperty, nullptr);
    }
}

/** Text and CDATA inside a hand-written file mean nothing to the parameters, and a value tree
    has no place for them. */
void removeTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}

} // namespace

juce::ValueTree readPresetTree (const juce::File& file, juce::AudioProcessorValueTreeState& state)
{
    // Preset files get shared: refuse what JUCE's recursive parser cannot take safely (deep nesting,
    // DTDs that pull in other files or expand entities), and parse from text so no other file is read.
    const auto text = readPresetText (file);
    if (text.isEmpty() || ! StateSerialisation::isSafeXmlText (text))
        return {};

    juce::XmlDocument document (text);
    document.setEmptyTextElementsIgnored (true);
    const auto xml = document.getDocumentElement();
    if (xml == nullptr || StateSerialisation::hasRepeatedAttributes (*xml))
        return {};
    removeTextElements (*xml);

    auto tree = juce::ValueTree::fromXml (*xml);
    if (tree.isValid())
    {
        keepOneChildPerParameter (tree, state);
        dropNonFiniteValues (tree);

        // The loaded tree becomes the live state, which slots and the host state capture: it must
        // be one they can store and read back.
        if (! StateSerialisation::isWithinStateTreeLimits (tree) || ! StateSerialisation::fitsInStateBlob (tree))
            return {};
    }
    return tree;
}
} // namespace PresetFileReading
