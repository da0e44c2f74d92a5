#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/made_once.h"
#include "palette/palette.h"

// The lists of the cells of one red slab of a level of the grid: the cells of one red cell
// and every green and blue one, green major.
struct SlabLists {
    std::vector<uint32_t> starts;  // cell i: entries[starts[i]] up to entries[starts[i + 1]]
    std::vector<uint8_t> entries;
};

// The colour cube cut into 32 x 32 x 32 cells of 8 x 8 x 8 colours. A cell keeps, in index
// order, only the entries that are the nearest entry (lowest index on ties) of at least one
// colour of the cell, so searching a cell's entries gives the same index as searching all 256.
//
// Cells are refined coarse to fine, each from the list of the cell above it. The finer
// levels are made a red slab at a time by the first lookup that needs the slab, so a run
// pays only for the slabs its colours reach, and the threads of a parallel run share that
// work at once instead of waiting for one thread to make it all. The lists are the same
// whichever thread makes them, in whatever order.
class PaletteGrid {
  public:
    static constexpr int kCellShift = 3;
    static constexpr int kCellsPerSide = 256 >> kCellShift;
    // A cell word with a zero top byte holds up to three candidates in its low bytes, the last
    // one repeated to fill all three. Otherwise its low 24 bits are the offset in `lists` of a
    // longer list: its length less one (a cell can hold all 256), then the entries.
    static constexpr uint32_t kListCell = 0xFF000000u;

    // One red slab of the finest level, in the form lookups read.
    struct Slab {
        std::vector<uint32_t> cells;  // green cell * kCellsPerSide + blue cell
        std::vector<uint8_t> lists;
    };

    explicit PaletteGrid(const Palette& palette);
    PaletteGrid(const PaletteGrid&) = delete;
    PaletteGrid& operator=(const PaletteGrid&) = delete;

    // The slab of red value `r`, made first if no lookup has needed it yet.
    const Slab& slab(uint8_t r) const {
        const size_t red_cell = r >> kCellShift;
        return finest_[red_cell].get([this, red_cell] { return make_finest(red_cell); });
    }

    static uint32_t cell_in_slab(uint8_t g, uint8_t b) {
        return static_cast<uint32_t>(g >> kCellShift) * kCellsPerSide +
               static_cast<uint32_t>(b >> kCellShift);
    }

  private:
    Slab make_finest(size_t red_cell) const;
    const SlabLists& side8(size_t red_cell) const;
    const SlabLists& side16(size_t red_cell) const;

    Palette palette_;
    std::array<SlabLists, 4> side4_;
    mutable std::array<MadeOnce<SlabLists>, 8> side8_;
    mutable std::array<MadeOnce<SlabLists>, 16> side16_;
    mutable std::array<MadeOnce<Slab>, kCellsPerSide> finest_;
};
