#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One slot's settings with its preset key, edited flag and baseline, copied out of one plug-in
    window to be pasted into any slot of any window of this module in the process. Memory only. */
struct StateClipboard
{
    juce::CriticalSection lock; // held only while the fields are copied in or out
    juce::MemoryBlock stateData;
    juce::String presetKey;
    bool dirty = false;
    bool hasBaseline = false;
    std::vector<float> baseline;
};

/** The module's one clipboard, shared by every editor of every instance in the process. */
StateClipboard& getStateClipboard();
