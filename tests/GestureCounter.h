#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace testsupport
{
/** Counts the host gestures begun and ended on one parameter (from any thread). */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter* p) : param (p) { param->addListener (this); }
    ~GestureCounter() override { param->removeListener (this); }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    juce::AudioProcessorParameter* param;
    std::atomic<int> begins { 0 }, ends { 0 };
};
} // namespace testsupport
