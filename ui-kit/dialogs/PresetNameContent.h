#pragma once

#include "TextInputContent.h"

namespace HavrelDialog
{
/** The preset-name dialog: the message and the field centred between header and buttons. */
class PresetNameContent : public TextInputContent
{
public:
    using TextInputContent::TextInputContent;

    void resized() override;

    static constexpr int width = 480, height = 192;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameContent)
};
} // namespace HavrelDialog
