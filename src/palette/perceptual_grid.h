// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "palette/ciede2000.h"
#include "palette/palette.h"

namespace walsmith {

// The colour cube cut into cells of 8 x 8 x 8 colours, as for the RGB matcher, but for the
// CIEDE2000 difference: a cell keeps every entry that can be the nearest entry of one of its
// colours, among all 256 entries or among the 255 below the cutout index, so a search of its
// entries gives the same index as a search of the whole palette.
//
// The difference is no distance and the cells of RGB are no boxes in L*a*b*, so a cell's list
// comes from bounds: for each entry, the least and the greatest difference it can have from a
// colour of the cell, computed by interval arithmetic on the formula's terms; an entry whose
// least difference exceeds some other entry's greatest never wins. The bounds hold whatever
// the rounding (they are widened by a margin far above it), so the lists may keep an entry
// that never wins, never drop one that does.
//
// Cells are refined coarse to fine, each from the list of the cell above it, and made when a
// colour first needs them, by whichever thread asks first; a list, once made, never changes.
class PerceptualGrid {
  public:
    explicit PerceptualGrid(const Palette& palette);
    ~PerceptualGrid();
    PerceptualGrid(const PerceptualGrid&) = delete;
    PerceptualGrid& operator=(const PerceptualGrid&) = delete;

    // The entries, in index order, of the finest cell holding (r, g, b).
    std::span<const uint8_t> cell(uint8_t r, uint8_t g, uint8_t b) const {
        const uint8_t* list = levels_[kFinest][cell_index(kFinest, r >> 3, g >> 3, b >> 3)].load(
            std::memory_order_acquire);
        if (list == nullptr) [[unlikely]] {
            list = make(kFinest, r >> 3, g >> 3, b >> 3);
        }
        return {list + 1, size_t{list[0]} + 1};
    }

    const std::array<LabPoint, kPaletteEntries>& entries() const { return entries_; }

  private:
    // Level n has 2^(n+1) cells a side: 2, 4, 8, 16 and 32.
    static constexpr int kLevels = 5;
    static constexpr int kFinest = kLevels - 1;

    static size_t cell_index(int level, int r, int g, int b) {
        const int side = 2 << level;
        return (static_cast<size_t>(r) * side + static_cast<size_t>(g)) * side +
               static_cast<size_t>(b);
    }
    // Makes the list of a cell (its parent's first), or takes the one another thread made
    // at the same time: a list is its length less one, then the entries.
    const uint8_t* make(int level, int r, int g, int b) const;

    std::array<LabPoint, kPaletteEntries> entries_;
    std::array<uint8_t, kPaletteEntries + 1> whole_;
    std::array<std::unique_ptr<std::atomic<const uint8_t*>[]>, kLevels> levels_;
};

}  // namespace walsmith
