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

/** The characters JUCE's parser takes into tag and attribute names, by its own rule. */
bool isNameChar (juce::juce_wchar c) noexcept
{
    if (c < 0x80)
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    return c >= 0xa0 && juce::CharacterFunctions::isLetterOrDigit (c);
}

bool startsWith (juce::String::CharPointerType p, const char* prefix) noexcept
{
    return p.compareUpTo (juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}

/** Walks XML text the way JUCE's parser reads it, counting elements, nesting and attributes, and
    refuses what that parser cannot take safely: DTDs (entity expansion, other files), entities
    other than plain ones (an unknown one is re-parsed as markup), processing instructions inside
    an element (the parser loops for ever when text follows one), and anything malformed, so that
    what it measures is what the parser will see. Comments and CDATA are skipped as the parser
    skips them. Everything after the root element is ignored, as the parser ignores it. */
class XmlShape
{
public:
    explicit XmlShape (const juce::String& text) : p (text.getCharPointer()) {}

    bool isSafe()
    {
        for (;;)
        {
            p.incrementToEndOfWhitespace();
            if (p.isEmpty())
                return false; // no root element, or one left open

            if (*p == '<')
            {
                if (! readMarkup())
                    return false;
                if (rootClosed)
                    return true;
            }
            else if (depth == 0)
            {
                return false; // text outside the root element
            }
            else if (*p == '&')
            {
                if (! readEntity())
                    return false;
            }
            else
            {
                ++p;
            }
        }
    }

private:
    bool readMarkup()
    {
        if (startsWith (p, "<!--"))
            return skipPast (4, "-->");
        if (startsWith (p, "<![CDATA["))
            return depth > 0 && skipPast (9, "]]>");
        if (startsWith (p, "<?"))
            return depth == 0 && skipPast (2, "?>");
        if (startsWith (p, "</"))
        {
            if (depth == 0 || ! skipPast (2, ">"))
                return false;
            rootClosed = --depth == 0;
            return true;
        }
        return readTag();
    }

    bool readTag()
    {
        ++p;
        if (! isNameChar (*p) || ++elements > maxXmlElements)
            return false;
        skipName();

        for (;;)
        {
            p.incrementToEndOfWhitespace();
            if (startsWith (p, "/>"))
            {
                p += 2;
                rootClosed = depth == 0;
                return true;
            }
            if (*p == '>')
            {
                ++p;
                return ++depth <= maxXmlDepth;
            }
            if (! isNameChar (*p) || ! readAttribute())
                return false;
        }
    }

    bool readAttribute()
    {
        if (++attributes > maxXmlAttributes)
            return false;
        skipName();
        p.incrementToEndOfWhitespace();
        if (*p != '=')
            return false;
        ++p;
        p.incrementToEndOfWhitespace();

        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;
        while (*p != quote)
        {
            if (p.isEmpty())
                return false;
            if (*p != '&')
                ++p;
            else if (! readEntity())
                return false;
        }
        ++p;
        return true;
    }

    /** Only entities such as &amp; or &#10;: a short name, then the semicolon. */
    bool readEntity()
    {
        auto q = p + 1;
        int length = 0;
        while (isEntityNameChar (*q) && length <= maxEntityNameChars)
        {
            ++q;
            ++length;
        }
        if (length == 0 || length > maxEntityNameChars || *q != ';')
            return false;
        p = q + 1;
        return true;
    }

    void skipName()
    {
        while (isNameChar (*p))
            ++p;
    }

    /** Steps over an opening of the given length and past the closing text; false when it never closes. */
    bool skipPast (int openingLength, const char* closing)
    {
        p += openingLength;
        const auto index = p.indexOf (juce::CharPointer_ASCII (closing));
        if (index < 0)
            return false;
        p += index + (int) std::strlen (closing);
        return true;
    }

    juce::String::CharPointerType p;
    int elements = 0, attributes = 0, depth = 0;
    bool rootClosed = false;
};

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

bool fitsInStateBlob (const juce::ValueTree& tree)
{
    auto xml = tree.createXml();
    if (xml == nullptr)
        return false;

    xml->removeAttribute ("isStateA");
    xml->removeAttribute ("presetName");
    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->hasTagName ("PARAM") && child->getStringAttribute ("id") == ParamIDs::bypassOn)
            xml->removeChildElement (child, true);
        child = next;
    }

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob.getSize() + appliedStateGrowthBytes <= maxStateBlobBytes;
}

bool isSafeXmlText (const juce::String& text)
{
    return XmlShape (text).isSafe();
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
