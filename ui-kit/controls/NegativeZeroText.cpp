/*
 * Strips the leading minus from a value text whose number holds only zeros, such as "-0,00".
 */
#include "NegativeZeroText.h"

juce::String cleanNegativeZeroText (const juce::String& text)
{
    if (! text.startsWithChar ('-'))
        return text;

    bool sawZero = false;

    for (auto p = text.getCharPointer() + 1; ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '0')
            sawZero = true;
        else if (c >= '1' && c <= '9')
            return text;
        else if (c != ',' && c != '.')
            break; // a unit or space ends the number
    }

    // Needs a zero right after the minus: "-.0" comes back unchanged.
    if (sawZero && text[1] == '0')
        return text.substring (1);

    return text;
}
