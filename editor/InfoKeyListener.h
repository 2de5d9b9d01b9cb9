/*
 * Declares the key listener that turns the window's shortcut keys into editor commands. It holds
 * the editor through a SafePointer, so a key that arrives after the editor is deleted is ignored.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuarvelAudioProcessorEditor;

/** Maps the window's shortcut keys to editor commands. */
class InfoKeyListener : public juce::KeyListener
{
public:
    explicit InfoKeyListener (QuarvelAudioProcessorEditor* editor);
    ~InfoKeyListener() override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    juce::Component::SafePointer<QuarvelAudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoKeyListener)
};
