#include "InfoKeyListener.h"

#include "QuarvelAudioProcessor.h"
#include "QuarvelAudioProcessorEditor.h"

InfoKeyListener::InfoKeyListener (QuarvelAudioProcessorEditor* e) : editor (e) {}

InfoKeyListener::~InfoKeyListener() { editor = nullptr; }

namespace
{
bool textFieldHasFocus()
{
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return true;
    return false;
}

int commandForKey (const juce::KeyPress& key)
{
    // Letters ignore modifiers, so Shift+A behaves as A.
    switch (juce::CharacterFunctions::toLowerCase (key.getTextCharacter()))
    {
        case 'i': return EditorCommand::toggleAdvancedPanel;
        case 'a': return EditorCommand::switchSlot;
        case 'b': return EditorCommand::toggleBypass;
        case 'c': return EditorCommand::copySlotToOther;
        case 'p': return EditorCommand::togglePresetMenu;
        default: break;
    }

    if (key.getModifiers().isShiftDown())
    {
        if (key.getKeyCode() == juce::KeyPress::rightKey)
            return EditorCommand::nextPreset;
        if (key.getKeyCode() == juce::KeyPress::leftKey)
            return EditorCommand::previousPreset;
    }
    return 0;
}
} // namespace

bool InfoKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Typing a preset name must never trigger a shortcut.
    if (editor == nullptr || textFieldHasFocus())
        return false;

    // The focus may have left the dialog's field (the window lost and regained it): the key is
    // still typing, whether shortcuts are on or off.
    if (editor->topDialogHasTextField())
        return editor->typeIntoTopDialog (key);

    if (! editor->audioProcessor.uiShortcutsEnabled.load())
        return false;

    const int command = commandForKey (key);
    if (command == 0)
        return false;

    editor->handleCommandMessage (command);
    return true;
}
