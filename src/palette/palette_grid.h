#pragma once

#include <cstdint>
#include <vector>

#include "palette/palette.h"

// The colour cube cut into 32 x 32 x 32 cells of 8 x 8 x 8 colours. A cell keeps, in index
// order, only the entries that are the nearest entry (lowest index on ties) of at least one
// colour of the cell, so searching a cell's entries gives the same index as searching all 256.
struct PaletteGrid {
    static constexpr int kCellShift = 3;
    static constexpr int kCellsPerSide = 256 >> kCellShift;
    // A cell word with a zero top byte holds up to three candidates in its low bytes, the last
    // one repeated to fill all three. Otherwise its low 24 bits are the offset in `lists` of a
    // longer list: its length less one (a cell can hold all 256), then the entries.
    static constexpr uint32_t kListCell = 0xFF000000u;
    std::vector<uint32_t> cells;
    std::vector<uint8_t> lists;
};

PaletteGrid build_palette_grid(const Palette& palette);

inline uint32_t palette_grid_cell(uint8_t r, uint8_t g, uint8_t b) {
    constexpr int s = PaletteGrid::kCellShift;
    constexpr int side = PaletteGrid::kCellsPerSide;
    return ((static_cast<uint32_t>(r >> s) * side) + static_cast<uint32_t>(g >> s)) * side +
           static_cast<uint32_t>(b >> s);
}
