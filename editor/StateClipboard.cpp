/*
 * Hands out one process-wide clipboard, built on first call.
 */
#include "StateClipboard.h"

StateClipboard& getStateClipboard()
{
    static StateClipboard clipboard;
    return clipboard;
}
