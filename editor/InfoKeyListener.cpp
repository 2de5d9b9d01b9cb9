#include "InfoKeyListener.h"

#include "QuarvelAudioProcessorEditor.h"

InfoKeyListener::InfoKeyListener (QuarvelAudioProcessorEditor* e) : editor (e) {}

InfoKeyListener::~InfoKeyListener() { editor = nullptr; }

bool InfoKeyListener::keyPressed (const juce::KeyPress&, juce::Component*)
{
    return false;
}
