#include "PresetNames.h"

namespace
{
constexpr int maxPresetNameLength = 64;
constexpr auto presetExtension = ".havrel";
constexpr int extensionLength = 7;

/** Drops trailing dots and spaces, which Windows drops from file names, and every trailing extension in any
    letter case: a name must reach its own file, and the store reads a key ending in the extension as the
    name without it. */
juce::String withoutTrailingDotsSpacesAndExtensions (juce::String s)
{
    for (s = s.trim();; s = s.trim())
    {
        if (s.endsWithChar ('.') || s.endsWithChar (' '))
            s = s.dropLastCharacters (1);
        else if (s.endsWithIgnoreCase (presetExtension))
            s = s.dropLastCharacters (extensionLength);
        else
            return s;
    }
}

bool isInvalidName (const juce::String& s) { return s.isEmpty() || s == "." || s == ".."; }

/** Reads an integer the way C's atoi does: leading white space, an optional sign, then digits. */
long long readIntegerLikeAtoi (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    constexpr long long saturation = 1000000000000LL; // far above any port number; avoids overflow
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (saturation, value * 10 + (*p - '0'));

    return negative ? -value : value;
}
} // namespace

juce::String sanitisePresetName (const juce::String& typed, juce::String& error)
{
    error = {};
    auto s = typed.trim();

    // Control characters and characters that no file system in use accepts in a name.
    const juce::String forbidden ("\"*/:<>?\\|");
    juce::String cleaned;
    cleaned.preallocateBytes (s.getNumBytesAsUTF8());
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        cleaned += (c < 0x20 || forbidden.containsChar (c)) ? (juce::juce_wchar) ' ' : c;
    }
    s = cleaned;

    while (s.contains ("  "))
        s = s.replace ("  ", " ");

    s = withoutTrailingDotsSpacesAndExtensions (s);
    if (isInvalidName (s))
    {
        error = "Preset name is invalid.";
        return {};
    }

    if (isReservedWindowsName (s.toUpperCase()))
    {
        error = "Preset name is reserved on Windows.";
        return {};
    }

    if (s.length() > maxPresetNameLength)
        s = s.substring (0, maxPresetNameLength).trim();

    s = withoutTrailingDotsSpacesAndExtensions (s);
    if (isInvalidName (s))
    {
        error = "Preset name is invalid.";
        return {};
    }
    return s;
}

bool isReservedWindowsName (const juce::String& upperCaseName)
{
    if (upperCaseName == "CON" || upperCaseName == "PRN" || upperCaseName == "AUX" || upperCaseName == "NUL")
        return true;

    if (upperCaseName.startsWith ("COM") || upperCaseName.startsWith ("LPT"))
    {
        constexpr long long firstPort = 1, lastPort = 9;
        const auto port = readIntegerLikeAtoi (upperCaseName.substring (3));
        return port >= firstPort && port <= lastPort;
    }
    return false;
}
