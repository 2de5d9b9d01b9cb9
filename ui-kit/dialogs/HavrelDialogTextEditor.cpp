/*
 * Routes Return to onReturn when one is set, otherwise to TextEditor's own handling.
 */
#include "HavrelDialogTextEditor.h"

namespace HavrelDialog
{
void HavrelDialogTextEditor::returnPressed()
{
    if (onReturn != nullptr)
        onReturn();
    else
        juce::TextEditor::returnPressed();
}
} // namespace HavrelDialog
