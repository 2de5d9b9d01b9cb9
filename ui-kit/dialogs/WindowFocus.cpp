#include "WindowFocus.h"

namespace HavrelDialog
{
bool windowHoldsFocus (const juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr && peer->isFocused();
}

void focusWithinWindow (juce::Component& c)
{
    // JUCE's grab asks the system for the window's focus when it lacks it; ask first.
    if (c.isShowing() && ! c.hasKeyboardFocus (true) && windowHoldsFocus (c))
        c.grabKeyboardFocus();
}
} // namespace HavrelDialog
