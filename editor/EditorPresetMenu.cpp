// The preset menu: a call-out box with the grouped preset list.
#include "QuarvelAudioProcessorEditor.h"

#include "PresetCalloutContent.h"

#include <algorithm>

namespace
{
// The same width is used for the content, the box and the anchor strip, so all three line up.
constexpr int menuWidth = 406;
constexpr int menuRowHeight = 28;
constexpr int menuMaxRowsHeight = 392; // 14 rows; more scroll
constexpr int menuPadding = 8;
// The menu's left edge sits this many pixels left of the previous-preset button.
constexpr int menuLeftOfPrevButton = 80;
constexpr int menuGapBelowBar = 6;
constexpr int menuFadeInMs = 150;
// How long after a toggle closes the menu that another toggle will not reopen it.
constexpr juce::uint32 reopenGuardMs = 220;

// Both strings are lowered before the natural compare, so "preset 2" sorts before "Preset 10"
// whatever their case.
bool lowerNaturalLess (const juce::String& a, const juce::String& b)
{
    return a.toLowerCase().compareNatural (b.toLowerCase(), false) < 0;
}

// Goes through screen coordinates. A box with no parent sits on the desktop, where screen
// coordinates are already its own.
juce::Point<int> editorPointInBoxParent (const juce::Component& editor, const juce::Component& box,
                                         juce::Point<int> editorPoint)
{
    const auto screen = editor.localPointToGlobal (editorPoint);
    if (auto* parent = box.getParentComponent())
        return parent->getLocalPoint (nullptr, screen);
    return screen;
}
} // namespace

//==============================================================================
PresetMenuModel QuarvelAudioProcessorEditor::buildPresetMenuModel() const
{
    // Keys that split go under their category, showing the name after the last slash. The others
    // go ungrouped with the display name they already have.
    PresetMenuModel model;
    for (const auto& entry : presetList)
    {
        juce::String category, name;
        if (splitPresetKey (entry.key, category, name))
            model.groups[category].push_back ({ entry.key, name });
        else
            model.ungrouped.push_back (entry);
    }

    for (auto& group : model.groups)
        std::sort (group.second.begin(), group.second.end(),
                   [] (const PresetEntry& a, const PresetEntry& b) { return lowerNaturalLess (a.displayName, b.displayName); });

    std::sort (model.ungrouped.begin(), model.ungrouped.end(),
               [] (const PresetEntry& a, const PresetEntry& b) { return a.key.compareNatural (b.key, false) < 0; });

    // An empty list still offers one row, the default preset, so the menu is never blank.
    if (model.groups.empty() && model.ungrouped.empty())
        model.ungrouped.push_back ({ "Factory/Default", "Default" });

    return model;
}

void QuarvelAudioProcessorEditor::addPresetMenuHeader (std::vector<PresetListItem>& rows, const juce::String& text) const
{
    PresetListItem row;
    row.kind = PresetListItem::header;
    // The id keeps the category's own case because presetGroupExpanded is looked up by it. Only
    // the label is uppercased.
    row.id = text;
    row.label = text.toUpperCase();
    rows.push_back (row);
}

void QuarvelAudioProcessorEditor::addPresetMenuRow (std::vector<PresetListItem>& rows, const PresetEntry& entry) const
{
    PresetListItem row;
    row.kind = PresetListItem::preset;
    row.id = entry.key;
    row.label = entry.displayName;
    // The active slot's key is trimmed and compared without regard to case, so "user/warm" marks
    // "User/Warm" as current.
    row.isCurrent = entry.key.equalsIgnoreCase (slotMirrors[(size_t) juce::jlimit (0, 1, activeSlot)].presetKey.trim());
    row.isFactory = isFactoryPresetKey (entry.key);
    rows.push_back (row);
}

// Rows come out as each category header followed by its presets, then the ungrouped keys under
// "User Presets", then a separator and the save and delete actions.
std::vector<PresetListItem> QuarvelAudioProcessorEditor::buildPresetMenuRows()
{
    if (! presetListValid)
        rebuildPresetList();

    const auto model = buildPresetMenuModel();

    std::vector<juce::String> categories;
    for (const auto& group : model.groups)
        categories.push_back (group.first);
    std::sort (categories.begin(), categories.end(), lowerNaturalLess);

    // The factory group leads whatever the letter case of its folder.
    const auto factory = std::find_if (categories.begin(), categories.end(),
                                       [] (const juce::String& c) { return c.equalsIgnoreCase ("Factory"); });
    // std::rotate moves only the factory category to the front and keeps the others in order:
    // [Bass, factory, User] becomes [factory, Bass, User].
    if (factory != categories.end())
        std::rotate (categories.begin(), factory, factory + 1);

    auto rest = model.ungrouped;
    std::sort (rest.begin(), rest.end(),
               [] (const PresetEntry& a, const PresetEntry& b) { return lowerNaturalLess (a.key, b.key); });

    std::vector<PresetListItem> rows;
    rows.reserve (256);
    for (const auto& category : categories)
    {
        addPresetMenuHeader (rows, category);
        for (const auto& entry : model.groups.at (category))
            addPresetMenuRow (rows, entry);
    }

    if (! rest.empty())
    {
        addPresetMenuHeader (rows, "User Presets");
        for (const auto& entry : rest)
            addPresetMenuRow (rows, entry);
    }

    for (const auto kind : { PresetListItem::separator, PresetListItem::saveAction, PresetListItem::deleteAction })
    {
        PresetListItem row;
        row.kind = kind;
        rows.push_back (row);
    }
    return rows;
}

// Headers always count, and so do separator and action rows. A preset row counts only when the
// group above it is expanded, and a group missing from the map counts as expanded. For example, a
// collapsed header with 3 presets, an expanded one with 2, and the 3 action rows give 1 + 1 + 2 +
// 3 = 7.
int QuarvelAudioProcessorEditor::countVisibleMenuRows (const std::vector<PresetListItem>& rows) const
{
    int count = 0;
    // Starts as true, so preset rows before any header are counted.
    bool expanded = true;
    for (const auto& row : rows)
    {
        if (row.kind == PresetListItem::header)
        {
            ++count;
            const auto it = presetGroupExpanded.find (row.id);
            expanded = it == presetGroupExpanded.end() || it->second;
        }
        else if (row.kind != PresetListItem::preset || expanded)
        {
            ++count;
        }
    }
    return count;
}

int QuarvelAudioProcessorEditor::presetMenuHeightForRows (int visibleRows)
{
    // For example, 7 rows give 196 + 8 = 204, while 20 rows stop at 392 + 8 = 400 and scroll. Zero
    // or fewer rows give just the padding of 8.
    return juce::jmin (menuRowHeight * juce::jmax (0, visibleRows), menuMaxRowsHeight) + menuPadding;
}

//==============================================================================
void QuarvelAudioProcessorEditor::showPresetMenu()
{
    if (closing)
        return;

    // The slot menu is closed first, so only one call-out is open at a time.
    closeSlotMenu();

    auto rows = buildPresetMenuRows();
    // Only a factory key turns the delete action off.
    const bool canDelete = ! isFactoryPresetKey (slotMirrors[(size_t) juce::jlimit (0, 1, activeSlot)].presetKey);
    const int height = presetMenuHeightForRows (countVisibleMenuRows (rows));

    const juce::Component::SafePointer<QuarvelAudioProcessorEditor> safe (this);
    auto dismissMenu = [] (QuarvelAudioProcessorEditor& editor)
    {
        // dismiss only posts the box's close message; the box deletes itself later.
        if (auto* box = dynamic_cast<juce::CallOutBox*> (editor.presetMenuBox.getComponent()))
            box->dismiss();
    };

    auto content = std::make_unique<HavrelDialog::PresetCalloutContent> (
        std::move (rows),
        [safe] (const juce::String& key)
        {
            // This callback does not dismiss the menu itself; loadPresetIntoActiveSlot closes it.
            if (safe != nullptr && ! safe->closing)
                safe->loadPresetIntoActiveSlot (key);
        },
        [safe, dismissMenu]
        {
            if (safe == nullptr || safe->closing)
                return;
            // The menu is dismissed before the dialog opens, so the dialog is not stacked under a
            // showing box.
            dismissMenu (*safe);
            safe->showSavePresetDialog();
        },
        [safe, dismissMenu]
        {
            if (safe == nullptr || safe->closing)
                return;
            dismissMenu (*safe);
            safe->confirmDeletePreset();
        },
        canDelete, &presetGroupExpanded);
    content->setSize (menuWidth, height);
    auto* contentComponent = content.get();

    // The three bar buttons are locked in their full hover state while the menu is open.
    // closePresetMenu releases the locks.
    for (auto* button : { &prevPresetButton, &presetNameButton, &nextPresetButton })
        button->getProperties().set ("menuHoverLock", true);
    for (auto* button : { &prevPresetButton, &presetNameButton, &nextPresetButton })
        button->animateHoverTo (1.0f);

    // The anchor is a strip one pixel high along the bottom of the name button, as wide as the
    // menu.
    const juce::Rectangle<int> anchor (prevPresetButton.getX() - menuLeftOfPrevButton, presetNameButton.getBottom(),
                                       menuWidth, 1);
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), anchor, this);

    if (calloutLookAndFeel != nullptr && &box.getLookAndFeel() != calloutLookAndFeel.get())
        box.setLookAndFeel (calloutLookAndFeel.get());
    // A zero arrow size draws the box with no pointer toward its anchor.
    box.setArrowSize (0.0f);
    box.addComponentListener (this);
    // The size is set again after launching, to the content's width and height.
    box.setSize (menuWidth, height);

    // The menu's top sits 6 pixels below the bottom of the preset bar.
    const juce::Point<int> editorPoint (prevPresetButton.getX() - menuLeftOfPrevButton,
                                        presetNameButton.getBottom() + menuGapBelowBar);
    const auto topLeft = editorPointInBoxParent (*this, box, editorPoint);
    box.setTopLeftPosition (topLeft);
    contentComponent->setAnchorPosition (topLeft);

    // The box places itself once more when it first shows; put it back where the bar wants it.
    const juce::Component::SafePointer<juce::Component> safeBox (&box), safeContent (contentComponent);
    // Both delayed calls hold SafePointers, so a call that comes after the editor or the box is
    // gone does nothing.
    for (const int delayMs : { 1, 16 })
        juce::Timer::callAfterDelay (delayMs, [safe, safeBox, safeContent, editorPoint]
                                     { repositionPresetMenu (safe, safeBox, safeContent, editorPoint); });

    // The box starts fully transparent and fades in over 150 ms.
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, menuFadeInMs);

    // Recording the box lets the toggle and close code find it. updateOverlayOrder then raises it
    // above the bar while keeping the top dialog above it.
    presetMenuBox = &box;
    updateOverlayOrder();
}

void QuarvelAudioProcessorEditor::repositionPresetMenu (juce::Component::SafePointer<QuarvelAudioProcessorEditor> editor,
                                                        juce::Component::SafePointer<juce::Component> box,
                                                        juce::Component::SafePointer<juce::Component> content,
                                                        juce::Point<int> editorPoint)
{
    // Content that is already gone is skipped: the box still moves, but no anchor is passed on.
    if (editor == nullptr || box == nullptr || editor->closing)
        return;

    const auto topLeft = editorPointInBoxParent (*editor, *box, editorPoint);
    box->setTopLeftPosition (topLeft);
    if (auto* c = dynamic_cast<HavrelDialog::PresetCalloutContent*> (content.getComponent()))
        c->setAnchorPosition (topLeft);
}

void QuarvelAudioProcessorEditor::closePresetMenu()
{
    dismissMenuBox (presetMenuBox);
    // Hover locks are released only when mayTouchComponents allows it, while the box is dismissed
    // either way.
    if (mayTouchComponents())
        releaseMenuHoverLocks();
}

void QuarvelAudioProcessorEditor::togglePresetMenu()
{
    if (closing)
        return;

    // The time is read once, so closing and the later guard check use the same instant.
    const auto now = juce::Time::getMillisecondCounter();
    if (presetMenuBox != nullptr)
    {
        // Closing starts the guard, so a second toggle within 220 ms does not reopen the menu at
        // once.
        closePresetMenu();
        blockPresetMenuReopenAt (now);
    }
    else if (! isPresetMenuReopenBlockedAt (now))
    {
        showPresetMenu();
    }
}

bool QuarvelAudioProcessorEditor::isPresetMenuReopenBlocked() const
{
    return isPresetMenuReopenBlockedAt (juce::Time::getMillisecondCounter());
}

void QuarvelAudioProcessorEditor::blockPresetMenuReopen()
{
    blockPresetMenuReopenAt (juce::Time::getMillisecondCounter());
}

bool QuarvelAudioProcessorEditor::isPresetMenuReopenBlockedAt (juce::uint32 nowMs) const
{
    // Before any block has been set, the stored time is not looked at.
    if (! presetMenuReopenGuarded)
        return false;

    // The time left as a 32-bit difference, so the guard holds across the counter's wrap.
    const juce::uint32 remaining = presetMenuReopenTime - nowMs;
    // The guard ends once the time is reached, or passed by up to 2^32 - 221 ms. Blocking at 1000
    // sets 1220: at 1100 there are 120 ms left and reopening is blocked, at 1220 it is 0 and
    // allowed, and at 1300 the difference wraps far above 220 and it is allowed. Blocking at
    // 4294967200 sets 124, and at 4294967290 there are still 130 ms left.
    return remaining != 0 && remaining <= reopenGuardMs;
}

void QuarvelAudioProcessorEditor::blockPresetMenuReopenAt (juce::uint32 nowMs)
{
    // The unsigned sum may wrap past zero, and the subtraction above relies on that.
    presetMenuReopenTime = nowMs + reopenGuardMs;
    presetMenuReopenGuarded = true;
}
