#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button that toggles on each click and is drawn as one image per toggle state, stretched
    over the whole button, with an optional caption. The bypass footswitch draws only while
    held down. */
class ToggleImageButton : public juce::Button
{
public:
    explicit ToggleImageButton (const juce::String& name);

    juce::Image onImage;
    juce::Image offImage;
    juce::String onCaption;
    juce::String offCaption;
    bool showOnlyWhilePressed = false;

    /** Sets the on image, and the off image too while that one is empty. */
    void setImage (const juce::Image& image);
    void setShowOnlyWhilePressed (bool shouldShowOnlyWhilePressed);

    static constexpr float pressedOpacity = 0.85f;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleImageButton)
};
