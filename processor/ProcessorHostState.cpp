#include "QuarvelAudioProcessor.h"

void QuarvelAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void QuarvelAudioProcessor::setStateInformation (const void*, int)
{
}
