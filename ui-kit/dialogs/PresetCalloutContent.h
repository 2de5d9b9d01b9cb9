#pragma once

#include "HoverListBox.h"

#include <functional>
#include <map>
#include <vector>

namespace HavrelDialog
{
/** One row of the preset list as the editor supplies it. */
struct PresetListItem
{
    enum Kind { header = 0, preset = 1, separator = 2, saveAction = 3, deleteAction = 4 };

    int kind = preset;
    juce::String id;    // preset: the key passed to onPresetChosen; header: the group key
    juce::String label; // header or preset text; a header's group key when id is empty
    bool isCurrent = false;
    bool isFactory = false;
};

/** The preset menu inside a juce::CallOutBox: collapsible groups of presets, the current one
    ticked, then Save and Delete. It grows and shrinks with its rows (at most 14 show) while the
    box keeps the place the editor gave it, and it closes the box after a choice.
    Message thread only. */
class PresetCalloutContent : public juce::Component,
                             public juce::ListBoxModel
{
public:
    /** groupExpanded is the editor's expansion map, kept across openings; null uses an own one. */
    PresetCalloutContent (std::vector<PresetListItem> rows,
                          std::function<void (const juce::String&)> onPresetChosen,
                          std::function<void()> onSave,
                          std::function<void()> onDelete,
                          bool canDelete,
                          std::map<juce::String, bool>* groupExpanded);
    ~PresetCalloutContent() override;

    /** The top-left the box must keep, in its parent's coordinates. */
    void setAnchorPosition (juce::Point<int> position);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    const std::vector<PresetListItem>& getVisibleRows() const noexcept { return visibleRows; }
    HoverListBox& getList() noexcept { return list; }

    /** Panel height for a number of visible rows: 28 each, at most 14, plus the 4-pixel margins. */
    static int heightForRows (int numVisibleRows);

    static constexpr int rowHeight = 28;
    static constexpr int maxRowsShown = 14;

private:
    void rebuildVisibleRows();
    void toggleGroup (const PresetListItem& header);
    bool isGroupExpanded (const PresetListItem& header) const;
    void updateSize();
    void scrollToRow (int row);
    juce::CallOutBox* findParentCallOutBox() const;
    int findCurrentPresetRow() const;
    void selectCurrentPresetRow();
    std::map<juce::String, bool>& expansionMap();
    const std::map<juce::String, bool>& expansionMap() const;

    std::vector<PresetListItem> visibleRows;
    std::vector<PresetListItem> allRows;
    std::map<juce::String, bool>* groupExpanded = nullptr;
    std::map<juce::String, bool> ownGroupExpanded;
    std::function<void (const juce::String&)> onPresetChosen;
    std::function<void()> onSave, onDelete;
    bool canDelete = false;
    juce::Point<int> anchorPosition;
    bool anchorValid = false;
    bool pendingInitialScroll = false;
    juce::String lastToggledGroup;
    bool keepToggledGroupInView = false;
    HoverListBox list { "PresetList", this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCalloutContent)
};
} // namespace HavrelDialog

using HavrelDialog::PresetListItem;
