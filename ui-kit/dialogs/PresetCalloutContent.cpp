/*
 * Shows the editor's preset rows in a hover-aware list inside a call-out box, with the presets of
 * collapsed groups hidden. The full list stays in allRows; visibleRows is rebuilt from it and the
 * expansion map after every group toggle, and each rebuild resizes the panel through updateSize,
 * which also pins the box to its anchor. Clicks on presets, Save and Delete run the editor's
 * callbacks and then dismiss the box, while a header click only toggles its group. When the editor
 * passes its own expansion map, group states outlast each opening of the box.
 */
#include "PresetCalloutContent.h"

#include "EmbeddedFonts.h"
#include "PanelStyle.h"

#include <optional>

namespace HavrelDialog
{
namespace
{
const juce::Colour rowHighlight { 0xff1c1c1c };
const juce::Colour disabledText { 0xff1c1c1c };
const juce::Colour panelTint { 0xff4c4c4c };

// The hover fill is partly transparent, so the panel tint shows through it.
juce::Colour hoverColour() { return juce::Colour (0xff8e8e8e).withAlpha ((juce::uint8) 0xd9); }

const juce::String& groupKeyOf (const PresetListItem& item)
{
    // A header without an id is keyed by its label, so two such headers with the same label share
    // one expansion state.
    return item.id.isNotEmpty() ? item.id : item.label;
}

/** A folder outline; expanded and collapsed groups differ only in its alpha. */
void drawDisclosureIcon (juce::Graphics& g, juce::Rectangle<float> area, float alpha)
{
    // The icon is drawn in the largest square centred in the area: a 20 by 16 area gives s 16,
    // corner radius min(2.88, 3) = 2.88 and the tab's bottom 5.28 pixels below the top.
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto square = juce::Rectangle<float> (s, s).withCentre (area.getCentre());
    const auto x0 = square.getX(), y0 = square.getY();
    const auto r = juce::jmin (0.18f * s, 3.0f);
    const auto tabBottom = y0 + 0.33f * s;

    juce::Path p;
    p.startNewSubPath (x0 + r, tabBottom);
    p.lineTo (x0 + 0.1f * s, tabBottom);
    p.lineTo (x0 + 0.2f * s, y0 + 0.18f * s);
    p.lineTo (x0 + 0.65f * s, y0 + 0.18f * s);
    p.lineTo (x0 + 0.75f * s, tabBottom);
    p.lineTo (x0 + s - r, tabBottom);
    p.quadraticTo (x0 + s, tabBottom, x0 + s, tabBottom + r);
    p.lineTo (x0 + s, y0 + s - r);
    p.quadraticTo (x0 + s, y0 + s, x0 + s - r, y0 + s);
    p.lineTo (x0 + r, y0 + s);
    p.quadraticTo (x0, y0 + s, x0, y0 + s - r);
    p.lineTo (x0, tabBottom + r);
    p.quadraticTo (x0, tabBottom, x0 + r, tabBottom);

    // Clamps the alpha to a byte: 0.45 gives roundToInt(114.75) = 115.
    const auto alphaByte = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : juce::roundToInt (alpha * 255.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) alphaByte));
    g.strokePath (p, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawTickMark (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::Path p;
    p.startNewSubPath (x + 0.15f * w, y + 0.55f * h);
    p.lineTo (x + 0.4f * w, y + 0.8f * h);
    p.lineTo (x + 0.85f * w, y + 0.2f * h);
    g.setColour (juce::Colours::white);
    g.strokePath (p, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawRowText (juce::Graphics& g, const juce::String& text, int x, int width, int height)
{
    // Text that does not fit is cut short with an ellipsis rather than drawn outside the row.
    g.drawText (text, x, 0, width, height, juce::Justification::centredLeft, true);
}
} // namespace

PresetCalloutContent::PresetCalloutContent (std::vector<PresetListItem> rows,
                                            std::function<void (const juce::String&)> chosen,
                                            std::function<void()> save,
                                            std::function<void()> remove,
                                            bool deleteEnabled,
                                            std::map<juce::String, bool>* expanded)
    : visibleRows (std::move (rows)),
      groupExpanded (expanded),
      onPresetChosen (std::move (chosen)),
      onSave (std::move (save)),
      onDelete (std::move (remove)),
      canDelete (deleteEnabled)
{
    setOpaque (false);
    addAndMakeVisible (list);
    list.setRowHeight (rowHeight); // the viewport then steps 20 pixels across and one row down
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    list.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff383838));

    // The rows were moved into visibleRows, so the full list is copied back from there before
    // visibleRows is rebuilt.
    allRows = visibleRows;

    auto& map = expansionMap();
    for (const auto& row : allRows)
        if (row.kind == PresetListItem::header)
            map.emplace (groupKeyOf (row), true); // existing entries keep their value

    rebuildVisibleRows();

    // At construction the list has no real size yet, so the scroll to the current preset is
    // repeated in the first resized.
    if (const auto current = findCurrentPresetRow(); current >= 0)
    {
        list.selectRow (current, true, true);
        pendingInitialScroll = true;
    }

    setWantsKeyboardFocus (true);
}

PresetCalloutContent::~PresetCalloutContent() = default;

std::map<juce::String, bool>& PresetCalloutContent::expansionMap()
{
    // Every read and write of group states goes through here, so the editor's map and the own map
    // are never mixed.
    return groupExpanded != nullptr ? *groupExpanded : ownGroupExpanded;
}

const std::map<juce::String, bool>& PresetCalloutContent::expansionMap() const
{
    return groupExpanded != nullptr ? *groupExpanded : ownGroupExpanded;
}

void PresetCalloutContent::setAnchorPosition (juce::Point<int> position)
{
    anchorPosition = position;
    // Without this flag updateSize keeps the box wherever it currently is.
    anchorValid = true;
}

int PresetCalloutContent::heightForRows (int numVisibleRows)
{
    // Five rows give 28 * 5 + 8 = 148; twenty rows are capped at 14, giving 400.
    return rowHeight * juce::jmin (numVisibleRows, maxRowsShown) + 8;
}

bool PresetCalloutContent::isGroupExpanded (const PresetListItem& header) const
{
    const auto& map = expansionMap();
    const auto it = map.find (groupKeyOf (header));
    // A group with no entry counts as expanded.
    return it == map.end() || it->second;
}

int PresetCalloutContent::findCurrentPresetRow() const
{
    // Searches only the visible rows, so a current preset inside a collapsed group gives -1.
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (visibleRows[i].kind == PresetListItem::preset && visibleRows[i].isCurrent)
            return (int) i;
    return -1;
}

void PresetCalloutContent::rebuildVisibleRows()
{
    auto* viewport = list.getViewport();
    // The scroll position is kept so a rebuild does not jump the list back to the top.
    const auto previousView = viewport->getViewPosition();
    // The flag is consumed here, so only the rebuild straight after a toggle keeps the toggled
    // header in view.
    const auto keepToggled = std::exchange (keepToggledGroupInView, false);

    visibleRows.clear();
    bool expanded = true; // presets before the first header always show
    for (const auto& row : allRows)
    {
        // A header sets the state for the presets after it; separators and action rows show
        // whatever the state.
        if (row.kind == PresetListItem::header)
        {
            visibleRows.push_back (row);
            expanded = isGroupExpanded (row);
        }
        else if (row.kind != PresetListItem::preset || expanded)
        {
            visibleRows.push_back (row);
        }
    }

    // The list must know the new row count before updateSize measures and repaints it.
    list.updateContent();
    updateSize();

    auto view = previousView;
    if (keepToggled)
    {
        for (size_t i = 0; i < visibleRows.size(); ++i)
        {
            if (visibleRows[i].kind == PresetListItem::header && groupKeyOf (visibleRows[i]) == lastToggledGroup)
            {
                // A toggled header at visible index 3 puts the view at y 84, with that header at
                // the top.
                view = { previousView.x, (int) i * rowHeight };
                break;
            }
        }
    }
    viewport->setViewPosition (view);

    // Row indices change on each rebuild, so the current preset is reselected at its new index, or
    // the selection is cleared when it is hidden.
    if (const auto current = findCurrentPresetRow(); current >= 0)
    {
        list.selectRow (current, true, true);
        // After a toggle the header stays put instead of the view jumping to the current preset.
        if (! keepToggled)
            scrollToRow (current);
    }
    else
    {
        list.deselectAllRows();
    }

    repaint();
}

void PresetCalloutContent::toggleGroup (const PresetListItem& header)
{
    const auto key = groupKeyOf (header);
    // The old state is read before the write, so each call flips the group.
    expansionMap()[key] = ! isGroupExpanded (header);
    lastToggledGroup = key;
    keepToggledGroupInView = true;
    rebuildVisibleRows();
}

void PresetCalloutContent::scrollToRow (int row)
{
    // One row of context above the current one.
    auto* viewport = list.getViewport();
    // Row 0 or 1 scrolls to the top; row 5 scrolls to 4 * 28 = 112, leaving row 4 visible above
    // it.
    viewport->setViewPosition (viewport->getViewPositionX(), row >= 2 ? (row - 1) * rowHeight : 0);
}

juce::CallOutBox* PresetCalloutContent::findParentCallOutBox() const
{
    // Null until the content sits inside a call-out box, as during construction.
    return findParentComponentOfClass<juce::CallOutBox>();
}

void PresetCalloutContent::updateSize()
{
    const auto height = heightForRows ((int) visibleRows.size());

    auto* box = findParentCallOutBox();
    if (box == nullptr)
    {
        if (height != getHeight())
            setSize (getWidth(), height);
        return;
    }

    // The box re-centres itself on its target whenever its content changes size: put it back.
    const auto position = anchorValid ? anchorPosition : box->getPosition();
    if (height != getHeight())
    {
        setBounds (getX(), getY(), getWidth(), height);
        // The box is sized to match the content, so the panel fills it exactly.
        box->setBounds (box->getX(), box->getY(), getWidth(), height);
    }
    box->setTopLeftPosition (position);

    // The position is set again a moment later in case the box moved itself after this call; the
    // safe pointer skips a box that has closed meanwhile.
    juce::Timer::callAfterDelay (1, [safeBox = juce::Component::SafePointer<juce::CallOutBox> (box), position]
    {
        if (safeBox != nullptr)
            safeBox->setTopLeftPosition (position);
    });
}

void PresetCalloutContent::resized()
{
    // The 4-pixel margin on each side matches the 8 pixels heightForRows adds.
    list.setBounds (4, 4, juce::jmax (0, getWidth() - 8), juce::jmax (0, getHeight() - 8));

    if (pendingInitialScroll)
    {
        pendingInitialScroll = false;
        if (const auto current = findCurrentPresetRow(); current >= 0)
        {
            list.selectRow (current, true, true);
            scrollToRow (current);
        }
    }
}

void PresetCalloutContent::paint (juce::Graphics& g)
{
    auto style = tintedPanelStyle (panelTint);
    style.cornerRadius = 12.0f;
    drawStyledPanel (g, getLocalBounds().toFloat(), style);
}

int PresetCalloutContent::getNumRows()
{
    return (int) visibleRows.size();
}

void PresetCalloutContent::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool rowIsSelected)
{
    // The list can ask for rows past the end, which are left blank.
    if (row < 0 || row >= (int) visibleRows.size())
        return;

    const auto& item = visibleRows[(size_t) row];
    const auto hovered = row == list.getHoveredRow();

    std::optional<juce::Colour> background;
    // A current preset keeps its highlight even under the pointer; preset rows ignore the list
    // selection, while the action rows show it, except a delete row that cannot delete, which only
    // gets the hover fill.
    if (item.kind == PresetListItem::preset)
    {
        if (item.isCurrent)
            background = rowHighlight;
        else if (hovered)
            background = hoverColour();
    }
    else if (item.kind == PresetListItem::saveAction || item.kind == PresetListItem::deleteAction)
    {
        const auto selectable = item.kind == PresetListItem::saveAction || canDelete;
        if (rowIsSelected && selectable)
            background = rowHighlight;
        else if (hovered)
            background = hoverColour();
    }

    if (background.has_value())
    {
        g.setColour (*background);
        g.fillRoundedRectangle (4.0f, 2.0f, (float) juce::jmax (0, w - 8), (float) juce::jmax (0, h - 4), 12.0f);
    }

    // 20 pixels are kept for the margins: a 300-wide row gives textW 280, a header label 254 wide
    // from x 10 and its icon at x 270.
    const auto textW = juce::jmax (0, w - 20), textH = juce::jmax (0, h);
    switch (item.kind)
    {
        case PresetListItem::header:
        {
            g.setFont (EmbeddedFonts::montserratBold (18.0f));
            g.setColour (juce::Colours::white);
            drawRowText (g, item.label, 10, textW - juce::jmin (textW, 26), textH);
            drawDisclosureIcon (g, juce::Rectangle<int> (textW - 10, 6, 20, juce::jmax (0, h - 12)).toFloat(),
                                isGroupExpanded (item) ? 0.9f : 0.45f);
            break;
        }
        case PresetListItem::preset:
        {
            g.setFont (EmbeddedFonts::montserratMediumWithFallback (17.0f));
            if (item.isCurrent)
            {
                // With textW 280, t is 16: the tick fills x 12 to 24, and the label starts at x
                // 26, 264 wide.
                const auto t = juce::jmin (textW, 16);
                drawTickMark (g, juce::Rectangle<int> (12, 6, juce::jmax (0, t - 4), juce::jmax (0, textH - 12)).toFloat());
                g.setColour (juce::Colours::white);
                drawRowText (g, "  " + item.label, t + 10, textW - t, textH);
            }
            else
            {
                g.setColour (juce::Colours::white);
                // The leading spaces set plain labels roughly level with the ticked ones.
                drawRowText (g, "       " + item.label, 10, textW, textH);
            }
            break;
        }
        case PresetListItem::separator:
        {
            const auto y = (float) (h / 2);
            g.setColour (juce::Colours::black);
            g.drawLine (8.0f, y, (float) (w - 8), y, 1.0f);
            break;
        }
        case PresetListItem::saveAction:
            g.setFont (EmbeddedFonts::montserratMediumWithFallback (17.0f));
            g.setColour (juce::Colours::white);
            drawRowText (g, "Save Preset", 10, textW, textH);
            break;
        case PresetListItem::deleteAction:
            g.setFont (EmbeddedFonts::montserratMediumWithFallback (17.0f));
            g.setColour (canDelete ? juce::Colours::white : disabledText);
            drawRowText (g, "Delete Current Preset", 10, textW, textH);
            break;
        default:
            break;
    }
}

void PresetCalloutContent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (row < 0 || row >= (int) visibleRows.size())
        return;

    // The row is copied so it remains valid after toggleGroup rebuilds visibleRows.
    const auto item = visibleRows[(size_t) row]; // a copy: toggling rebuilds the rows

    // The editor's callbacks may close the box (and this content) themselves.
    juce::Component::SafePointer<PresetCalloutContent> safeThis (this);
    // The safe pointer lets this skip dismissal when a callback has already deleted the content.
    auto dismissBox = [safeThis]
    {
        if (safeThis != nullptr)
            if (auto* box = safeThis->findParentCallOutBox())
                box->dismiss(); // closes asynchronously
    };

    switch (item.kind)
    {
        case PresetListItem::header:
            toggleGroup (item);
            // A header click only toggles; clearing the selection stops the header from staying
            // selected in the list.
            list.deselectAllRows();
            break;
        case PresetListItem::separator:
            list.deselectAllRows();
            break;
        case PresetListItem::preset:
            // The choice is selected before the callback, so the row reads as chosen until the box
            // closes.
            list.selectRow (row, true, true);
            if (onPresetChosen != nullptr)
                onPresetChosen (item.id);
            dismissBox();
            break;
        case PresetListItem::saveAction:
            if (onSave != nullptr)
                onSave();
            dismissBox();
            break;
        case PresetListItem::deleteAction:
            if (canDelete && onDelete != nullptr)
                onDelete();
            dismissBox(); // a disabled delete row only closes the box
            break;
        default:
            break;
    }
}
} // namespace HavrelDialog
