#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace HavrelDialog
{
/** True while the system's keyboard focus is in the component's own window. */
bool windowHoldsFocus (const juce::Component&);

/** Gives the component the keyboard focus, but only while its window holds the focus already: a
    window raised or flashed by a host's automation never takes the focus from another window.
    When the user comes back, the window's focus-gain handling takes it from there. */
void focusWithinWindow (juce::Component&);
} // namespace HavrelDialog
