#include "QuarvelAudioProcessor.h"

void QuarvelAudioProcessor::timerCallback()
{
}
