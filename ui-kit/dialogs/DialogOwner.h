#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
namespace HavrelDialog
{
/** What a window that shows embedded dialogs provides: an owning stack of dialog hosts. */
class DialogOwner
{
public:
    virtual ~DialogOwner() = default;
    virtual void pushEmbeddedDialog (std::unique_ptr<juce::Component>& host) = 0;
    virtual void removeEmbeddedDialog (juce::Component* host) = 0;
};
}
