// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/palette/palette.h"
#include "core/perceptual/ciede2000.h"
#include "core/perceptual/perceptual_cells.h"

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
// For the built-in palettes the finest cells' entries are the committed exact lists instead
// (perceptual_cells.h), and only their bound weights are made.
// A candidate of a finest cell, with what bounds its squared difference from a colour x of
// the cell without the difference's roots and divisions. With dL, da, db the differences of
// the entry's L*a*b* from x's, the stretch s = 1 + G within its range, D^2 = s^2 da^2 + db^2
// (the a'b' distance) and dC the chroma difference within [dc_low, dc_high] (from the entry's
// chroma and x's under the cell's stretches), the squared difference lies between
//   lightness[0] dL^2 + turn[0] (m chroma[0] + (D_low^2 - m) hue[0]),   m = min(dc_high^2, D_low^2)
//   lightness[1] dL^2 + turn[1] (n chroma[1] + (D_high^2 - n) hue[1]),  n = min(dc_low^2, D_high^2)
// since dC^2 + dH^2 = D^2, SC >= SH, and x^2 + y^2 + RT x y lies within (1 -+ |RT| / 2)
// (x^2 + y^2). Index 0 holds each factor's least value over the cell, 1 its greatest, each
// rounded outwards; a search measures the difference itself only where the bounds leave the
// winner open.
struct CellCandidate {
    std::array<float, 2> lightness;   // 1 / SL^2
    std::array<float, 2> chroma;      // 1 / SC^2
    std::array<float, 2> hue;         // 1 / SH^2
    std::array<float, 2> turn;        // 1 - |RT| / 2, 1 + |RT| / 2
    std::array<float, 2> stretch;     // s^2
    std::array<float, 2> own_chroma;  // the entry's C'
    uint8_t entry;
};

// The winners of a cell's 512 colours found so far, for one range of entries: a run's
// textures meet many of the same colours, and each is searched for once. Every thread that
// finds a colour's winner finds the same one, so the first to store it serves the rest.
struct CellWinners {
    std::array<std::atomic<uint8_t>, 512> winners{};
    std::array<std::atomic<uint64_t>, 8> known{};  // a bit per colour

    static size_t slot(uint8_t r, uint8_t g, uint8_t b) {
        return size_t{r & 7u} << 6 | size_t{g & 7u} << 3 | (b & 7u);
    }
    bool find(size_t at, uint8_t& winner) const {
        if (((known[at >> 6].load(std::memory_order_acquire) >> (at & 63)) & 1) == 0) {
            return false;
        }
        winner = winners[at].load(std::memory_order_relaxed);
        return true;
    }
    void keep(size_t at, uint8_t winner) {
        winners[at].store(winner, std::memory_order_relaxed);
        known[at >> 6].fetch_or(uint64_t{1} << (at & 63), std::memory_order_release);
    }
};

// A finest cell: its candidates in index order, the range of the stretch s over all of them,
// which bounds the chroma C' of every colour of the cell, and, where there is more than one
// candidate, the winners found so far of each range.
struct FinestCell {
    std::array<float, 2> stretch;
    std::vector<CellCandidate> candidates;
    std::unique_ptr<std::array<CellWinners, 2>> found;
};

class PerceptualGrid {
  public:
    explicit PerceptualGrid(const Palette& palette);
    ~PerceptualGrid();
    PerceptualGrid(const PerceptualGrid&) = delete;
    PerceptualGrid& operator=(const PerceptualGrid&) = delete;

    // The finest cell holding (r, g, b).
    const FinestCell& cell(uint8_t r, uint8_t g, uint8_t b) const {
        const size_t index = cell_index(kFinest, r >> 3, g >> 3, b >> 3);
        const FinestCell* cell = finest_[index].load(std::memory_order_acquire);
        if (cell == nullptr) [[unlikely]] {
            cell = make_finest(r >> 3, g >> 3, b >> 3);
        }
        return *cell;
    }

    const std::array<LabPoint, kPaletteEntries>& entries() const { return entries_; }

  private:
    // Level n has 2^(n+1) cells a side: 2, 4, 8, 16 and 32, the last the finest.
    static constexpr int kLevels = 5;
    static constexpr int kFinest = kLevels - 1;

    static size_t cell_index(int level, int r, int g, int b) {
        const int side = 2 << level;
        return (static_cast<size_t>(r) * side + static_cast<size_t>(g)) * side +
               static_cast<size_t>(b);
    }
    // The entries of a cell of a coarser level: its length less one, then the entries.
    const uint8_t* coarse(int level, int r, int g, int b) const;
    // The entries of the cell's parent that can win in the cell, with their bounds.
    FinestCell winners(int level, int r, int g, int b) const;
    // Makes a cell's list (its parent's first), or takes the one another thread made at the
    // same time; a list, once made, never changes.
    const uint8_t* make_coarse(int level, int r, int g, int b) const;
    const FinestCell* make_finest(int r, int g, int b) const;

    std::array<LabPoint, kPaletteEntries> entries_;
    std::optional<CellLists> exact_;  // a built-in palette's finest cells
    std::array<uint8_t, kPaletteEntries + 1> whole_;
    std::array<std::unique_ptr<std::atomic<const uint8_t*>[]>, kFinest> levels_;
    std::unique_ptr<std::atomic<const FinestCell*>[]> finest_;
};

}  // namespace walsmith
