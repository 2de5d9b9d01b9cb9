/*
 * Builds the slot menu as four stacked BarButton rows styled as flat, left-aligned strips. Only
 * the first row rounds its top corners and only the last row its bottom corners. Each row's click
 * runs the action the caller passed in, then closes the surrounding CallOutBox through
 * closeHostingCallOut. resized stacks the rows at a fixed height, and the paste row starts
 * disabled when the caller reports nothing to paste.
 */
#include "HavrelStateMenu.h"

#include "EmbeddedFonts.h"

namespace
{
constexpr float rowFontHeight = 18.0f;
constexpr int rowTextInset = 16;
constexpr float rowCornerRadius = 12.0f;
} // namespace

HavrelStateMenu::HavrelStateMenu (const juce::String& title, bool pasteEnabled, std::function<void()> copyAction,
                                  std::function<void()> copyStateAction, std::function<void()> pasteStateAction,
                                  std::function<void()> resetAction)
    : copyButton (title, EmbeddedFonts::montserratMedium (rowFontHeight)),
      copyStateButton ("Copy state", EmbeddedFonts::montserratMedium (rowFontHeight)),
      pasteStateButton ("Paste state", EmbeddedFonts::montserratMedium (rowFontHeight)),
      resetButton ("Reset to default", EmbeddedFonts::montserratMedium (rowFontHeight))
{
    // Each Row refers to a member button and owns its action, so a single loop can style and wire
    // all four rows the same way.
    struct Row
    {
        BarButton& button;
        std::function<void()> action;
        bool roundTop, roundBottom;
    };
    Row rows[] = { { copyButton, std::move (copyAction), true, false },
                   { copyStateButton, std::move (copyStateAction), false, false },
                   { pasteStateButton, std::move (pasteStateAction), false, false },
                   { resetButton, std::move (resetAction), false, true } };

    // A weak pointer to the menu, which closeHostingCallOut checks only after the action has run.
    const juce::Component::SafePointer<juce::Component> self (this);
    for (auto& row : rows)
    {
        auto& b = row.button;
        addAndMakeVisible (b);
        b.drawOutline = false;
        b.forceLightText = true;
        b.justification = juce::Justification (juce::Justification::centredLeft);
        b.textInset = rowTextInset;
        b.animatedFlatFill = true;
        b.cornerRadius = rowCornerRadius;
        b.setRoundedCorners (row.roundTop, row.roundTop, row.roundBottom, row.roundBottom);
        // The action runs from a copy: the click handler itself may go away while it runs.
        b.onClick = [self, action = std::move (row.action)]
        {
            const auto run = action;
            closeHostingCallOut (self, run);
        };
        b.repaint();
    }

    pasteStateButton.setEnabled (pasteEnabled);
}

HavrelStateMenu::~HavrelStateMenu()
{
    // Clears the click handlers so they release the actions they hold.
    for (auto* b : { &copyButton, &copyStateButton, &pasteStateButton, &resetButton })
        b->onClick = nullptr;
}

void HavrelStateMenu::resized()
{
    int y = 0;
    int remaining = getHeight();
    for (auto* b : { &copyButton, &copyStateButton, &pasteStateButton, &resetButton })
    {
        // Each row gets 32 pixels until the height runs out. At 128 pixels all four fit exactly;
        // with less height the later rows shrink, down to zero height.
        const int h = juce::jmin (rowHeight, remaining);
        b->setBounds (0, y, getWidth(), h);
        y += h;
        remaining -= h;
    }
}

void closeHostingCallOut (juce::Component::SafePointer<juce::Component> menu, const std::function<void()>& action)
{
    // The action runs before the box is dismissed, and an empty action is skipped.
    if (action)
        action();

    if (menu == nullptr)
        return;

    // Walks up to the nearest enclosing CallOutBox and dismisses only that one; with no such
    // ancestor nothing is closed.
    for (auto* parent = menu->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        if (auto* box = dynamic_cast<juce::CallOutBox*> (parent))
        {
            box->dismiss();
            return;
        }
    }
}
