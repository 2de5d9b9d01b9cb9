/*
 * Renders components into captioned cells and arranges them into one PNG sheet for visual review.
 * Each add() call makes the component visible, takes a double-size snapshot of it with its
 * children, stores it with its caption in call order, and returns the image so that tests can
 * check its pixels. compose() sizes every grid cell to fit the largest snapshot, centres each
 * snapshot in its cell and draws the caption below it. save() writes the result into the directory
 * given by outputDir() from the support header. Nothing is drawn until compose() or save() is
 * called, so only cells added before that call appear on the sheet.
 */
#pragma once

// Lays rendered controls out on a labelled sheet and writes it as a PNG, for people to look at.
#include "UiTestSupport.h"

#include <vector>

namespace uitest
{
class GallerySheet
{
public:
    // The factor applied to every snapshot; a 60 by 266 component becomes a 120 by 532 image.
    static constexpr float scale = 2.0f;

    explicit GallerySheet (juce::String sheetTitle, juce::Colour backgroundColour = juce::Colour (0xff262626))
        : title (std::move (sheetTitle)), background (backgroundColour) {}

    /** Renders the component (with its children) at twice its size under a caption; returns the
        rendering so that tests can check what it shows. */
    juce::Image add (const juce::String& caption, juce::Component& c)
    {
        // The component is made visible before the snapshot is taken and stays visible afterwards.
        c.setVisible (true);
        // The image is stored next to its caption so that compose() can draw both later.
        cells.push_back ({ caption, c.createComponentSnapshot (c.getLocalBounds(), true, scale) });
        return cells.back().image;
    }

    juce::Image compose (int columns) const
    {
        constexpr int pad = 16, captionH = 22, titleH = 34;
        int cellW = 0, cellH = 0;
        for (const auto& cell : cells)
        {
            // Every cell gets the width of the widest snapshot, but at least 150 px so captions
            // have room. With no cells the loop never runs and both sizes stay 0.
            cellW = juce::jmax (cellW, cell.image.getWidth(), 150);
            cellH = juce::jmax (cellH, cell.image.getHeight());
        }

        // Rounding-up division, so `columns` must be positive. For example, 5 cells in 2 columns
        // give 3 rows, and the last row holds one cell.
        const auto rows = (static_cast<int> (cells.size()) + columns - 1) / columns;
        // Each column takes its cell width plus one pad, with one extra pad at the left. Two 150
        // px columns give 16 + 2 * 166 = 348 px. The final `true` clears the image before drawing.
        juce::Image sheet (juce::Image::ARGB, pad + columns * (cellW + pad), titleH + rows * (cellH + captionH + pad) + pad, true);
        juce::Graphics g (sheet);
        g.fillAll (background);
        g.setColour (juce::Colours::white);
        g.setFont (18.0f);
        g.drawText (title, pad, 6, sheet.getWidth() - 2 * pad, titleH - 8, juce::Justification::centredLeft);

        for (size_t i = 0; i < cells.size(); ++i)
        {
            const auto col = static_cast<int> (i) % columns, row = static_cast<int> (i) / columns;
            const auto x = pad + col * (cellW + pad);
            const auto y = titleH + row * (cellH + captionH + pad);
            const auto& img = cells[i].image;
            // Smaller snapshots are centred inside the shared cell size.
            g.drawImageAt (img, x + (cellW - img.getWidth()) / 2, y + (cellH - img.getHeight()) / 2);
            g.setColour (juce::Colours::lightgrey);
            g.setFont (13.0f);
            // The caption sits in the `captionH` strip just below the cell area, inset by 2 px at
            // the top and bottom.
            g.drawText (cells[i].caption, x, y + cellH + 2, cellW, captionH - 4, juce::Justification::centred);
        }
        return sheet;
    }

    juce::File save (const juce::String& fileName, int columns) const
    {
        const auto file = outputDir().getChildFile (fileName);
        // JUCE's FileOutputStream appends to an existing file, so any old sheet is deleted first.
        // Without this, the new PNG would be written after the old bytes.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        // On any failure the result is a default `juce::File`, which callers can check before
        // using.
        if (! out.openedOk() || ! png.writeImageToStream (compose (columns), out))
            return {};
        return file;
    }

    size_t size() const noexcept { return cells.size(); }

private:
    struct Cell { juce::String caption; juce::Image image; };
    juce::String title;
    juce::Colour background;
    std::vector<Cell> cells;
};
} // namespace uitest
