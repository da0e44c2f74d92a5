// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "common/made_once.h"
#include "core/palette/palette.h"

namespace walsmith {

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
// Cells are refined coarse to fine, each from the list of the cell above it. The finer levels
// are made a red slab at a time, and `make_all` shares the slabs out between the threads that
// call it at the same moment: the workers of a parallel run make the grid together instead of
// waiting for one thread to make it all. The lists are the same whichever thread makes them.
class PaletteGrid {
  public:
    static constexpr int kCellShift = 3;
    static constexpr int kCellsPerSide = 256 >> kCellShift;
    // A cell word with a zero top byte holds up to three candidates in its low bytes, the last
    // one repeated to fill all three. Otherwise its low 24 bits are the offset, in the list
    // bytes of its red slab, of a longer list: its length less one (a cell can hold all 256),
    // then the entries, the last one repeated up to a multiple of four.
    static constexpr uint32_t kListCell = 0xFF000000u;

    explicit PaletteGrid(const Palette& palette);
    PaletteGrid(const PaletteGrid&) = delete;
    PaletteGrid& operator=(const PaletteGrid&) = delete;

    // Returns once every slab is made; lookups are valid after that, on any thread.
    void make_all() const {
        if (!complete_.load(std::memory_order_acquire)) [[unlikely]] {
            make_missing();
        }
    }

    // The word of the cell of (r, g, b), once the grid is made.
    uint32_t cell_word(uint8_t r, uint8_t g, uint8_t b) const {
        return cells_[(static_cast<size_t>(r >> kCellShift) * kCellsPerSide +
                       static_cast<size_t>(g >> kCellShift)) *
                          kCellsPerSide +
                      static_cast<size_t>(b >> kCellShift)];
    }

    // The list a list cell word of red value `r` points to.
    const uint8_t* list(uint8_t r, uint32_t word) const {
        return slab_lists_[r >> kCellShift].data() + (word & ~kListCell);
    }

  private:
    void make_missing() const;
    void make_slab(size_t red_cell) const;
    const SlabLists& side8(size_t red_cell) const;
    const SlabLists& side16(size_t red_cell) const;

    Palette palette_;
    std::array<SlabLists, 4> side4_;
    mutable std::array<MadeOnce<SlabLists>, 8> side8_;
    mutable std::array<MadeOnce<SlabLists>, 16> side16_;
    // The finest level: each slab's cell words and list bytes are written by the one thread
    // that makes it, under its lock, before its flag is set.
    mutable std::vector<uint32_t> cells_;
    mutable std::array<std::vector<uint8_t>, kCellsPerSide> slab_lists_;
    mutable std::array<std::mutex, kCellsPerSide> slab_locks_;
    mutable std::array<std::atomic<bool>, kCellsPerSide> slab_made_{};
    mutable std::atomic<bool> complete_{false};
    mutable std::atomic<size_t> arrivals_{0};
};

}  // namespace walsmith
