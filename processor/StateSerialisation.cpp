#include "StateSerialisation.h"
#include "ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace StateSerialisation
{
namespace
{
constexpr size_t binaryXmlHeaderBytes = 8; // magic number, then the text length
constexpr int maxEntityNameChars = 16;

bool isEntityNameChar (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '#';
}

bool startsWith (juce::String::CharPointerType p, const char* prefix) noexcept
{
    return p.compareUpTo (juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}

void countTree (const juce::ValueTree& tree, int& elements, int& attributeSigns)
{
    ++elements;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        attributeSigns += 1 + tree[name].toString().retainCharacters ("=").length();
    }
    for (const auto& child : tree)
        countTree (child, elements, attributeSigns);
}

/** JUCE's parser loops for ever on a processing instruction followed by text inside an element,
    so only the XML declaration at the start may use "<?". */
bool hasStrayProcessingInstruction (const juce::String& text)
{
    auto rest = text.trimStart();
    if (rest.startsWith ("<?"))
        rest = rest.fromFirstOccurrenceOf ("?>", false, false);
    return rest.contains ("<?");
}
} // namespace

bool hasRepeatedAttributes (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    names.sort (false);
    for (int i = 1; i < names.size(); ++i)
        if (names[i] == names[i - 1])
            return true;

    for (auto* child : element.getChildIterator())
        if (hasRepeatedAttributes (*child))
            return true;
    return false;
}

bool isStrictUtf8 (const void* data, size_t numBytes)
{
    constexpr juce::uint32 maxCodePoint = 0x10ffff, surrogateStart = 0xd800, surrogateEnd = 0xdfff;
    const auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            if (lead == 0)
                return false;
            ++i;
            continue;
        }

        size_t extra = 0;
        juce::uint32 codePoint = 0, smallest = 0;
        if ((lead & 0xe0) == 0xc0)      { extra = 1; codePoint = lead & 0x1fu; smallest = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; codePoint = lead & 0x0fu; smallest = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; codePoint = lead & 0x07u; smallest = 0x10000; }
        else                            return false;

        if (numBytes - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = bytes[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }
        if (codePoint < smallest || codePoint > maxCodePoint || (codePoint >= surrogateStart && codePoint <= surrogateEnd))
            return false;
        i += extra + 1;
    }
    return true;
}

bool isWithinStateTreeLimits (const juce::ValueTree& tree)
{
    int elements = 0, attributeSigns = 0;
    countTree (tree, elements, attributeSigns);

    // An apply writes out every parameter the tree lacks: one element with "id" and "value" each.
    constexpr int attributesPerAddedParameter = 2;
    std::vector<const char*> parameterIds (std::begin (ParamIDs::slotOrder), std::end (ParamIDs::slotOrder));
    parameterIds.push_back (ParamIDs::bypassOn);
    for (auto* id : parameterIds)
    {
        if (! tree.getChildWithProperty ("id", juce::String (id)).isValid())
        {
            ++elements;
            attributeSigns += attributesPerAddedParameter;
        }
    }

    return elements <= maxStateTreeElements && attributeSigns <= maxStateTreeAttributeSigns;
}

bool isSafeXmlText (const juce::String& text)
{
    int openings = 0, attributeSigns = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = *p;

        if (c == '<')
        {
            // Only comments and CDATA may follow "<!": a DOCTYPE brings entity expansion.
            if (p[1] == '!' && ! startsWith (p + 2, "--") && ! startsWith (p + 2, "[CDATA["))
                return false;
            if (++openings > maxMarkupOpenings)
                return false;
        }
        else if (c == '=')
        {
            if (++attributeSigns > maxAttributeSigns)
                return false;
        }
        else if (c == '&')
        {
            // Only entities such as &amp; or &#10;: the parser re-parses unknown ones as markup.
            auto q = p + 1;
            int length = 0;
            while (isEntityNameChar (*q) && length <= maxEntityNameChars)
            {
                ++q;
                ++length;
            }
            if (length == 0 || length > maxEntityNameChars || *q != ';')
                return false;
        }

        ++p;
    }

    return ! hasStrayProcessingInstruction (text);
}

std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= binaryXmlHeaderBytes
        || sizeInBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    // The same text that getXmlFromBinary would hand to the parser.
    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declaredLength <= 0)
        return {};

    const auto* textStart = static_cast<const char*> (data) + binaryXmlHeaderBytes;
    const auto textBytes = juce::jmin ((int) (sizeInBytes - binaryXmlHeaderBytes), declaredLength);
    if (! isStrictUtf8 (textStart, (size_t) textBytes))
        return {};
    if (! isSafeXmlText (juce::String::fromUTF8 (textStart, textBytes)))
        return {};

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int) sizeInBytes);
    if (xml != nullptr && hasRepeatedAttributes (*xml))
        return {};
    return xml;
}

size_t plausibleBase64ByteCount (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    if (dot <= 0 || dot > 7) // more than seven digits is always above the limit
        return 0;

    size_t count = 0;
    for (int i = 0; i < dot; ++i)
    {
        const auto c = text[i];
        if (c < '0' || c > '9')
            return 0;
        count = count * 10 + (size_t) (c - '0');
    }

    // Each character after the dot carries six bits.
    const auto charsAfterDot = (size_t) (text.length() - dot - 1);
    if (count == 0 || count > maxStateBlobBytes || count > charsAfterDot * 6 / 8)
        return 0;
    return count;
}
} // namespace StateSerialisation
