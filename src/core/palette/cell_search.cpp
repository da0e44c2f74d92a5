// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/palette/cell_search.h"

#include <algorithm>

namespace walsmith {

// Copies the matcher's grid into one fixed-size record per cell, so that nearest can measure eight
// entries at once whatever the cell's real count. The grid has to be made first, because the copy
// reads it and so does nearest for cells too long to copy. Without SSE2 nothing is copied and each
// search goes to the grid.
CellSearch::CellSearch(const ColorMatcher& matcher) : matcher_(matcher) {
    matcher.make_grid();
#ifdef __SSE2__
    constexpr size_t kSide = PaletteGrid::kCellsPerSide;
    constexpr size_t kEntries = 8;
    cells_.resize(kSide * kSide * kSide);
    const PaletteGrid& grid = matcher.grid();
    const Palette& palette = matcher.palette();
    for (size_t red = 0; red < kSide; ++red) {
        for (size_t green = 0; green < kSide; ++green) {
            for (size_t blue = 0; blue < kSide; ++blue) {
                // Any colour of the cell names it.
                const auto r = static_cast<uint8_t>(red << PaletteGrid::kCellShift);
                const auto g = static_cast<uint8_t>(green << PaletteGrid::kCellShift);
                const auto b = static_cast<uint8_t>(blue << PaletteGrid::kCellShift);
                const size_t at = cell_of(r, g, b);
                const uint32_t word = grid.cell_word(r, g, b);
                std::array<uint8_t, 3> inline_entries{};
                const uint8_t* entries = inline_entries.data();
                size_t count = inline_entries.size();
                if ((word & PaletteGrid::kListCell) != 0) {
                    const uint8_t* list = grid.list(r, word);
                    // The first byte is the count less one: 7 there means eight entries follow.
                    count = size_t{list[0]} + 1;
                    entries = list + 1;
                } else {
                    for (size_t slot = 0; slot < count; ++slot) {
                        inline_entries[slot] = static_cast<uint8_t>(word >> (8 * slot));
                    }
                }
                if (count > kEntries) {
                    // is_long sees the negative red; real red lanes run from 0 to 255 * 16 = 4080.
                    // The high half is not read for such a cell.
                    cells_[at].low.red_green = _mm_set1_epi16(-1);
                    continue;
                }
                // Lanes as Four holds them, then the two halves.
                std::array<std::array<int16_t, 8>, 4> lanes{};
                for (size_t slot = 0; slot < kEntries; ++slot) {
                    // With three entries, slots 2 to 7 all take entries[2]; lanes left at zero
                    // would compete as a black entry of index 0.
                    const size_t entry = entries[std::min(slot, count - 1)];
                    // Slot 5 gives half 2 and lane 2: red and green go to lanes[2][2] and [3],
                    // blue and index to lanes[3][2] and [3].
                    const size_t half = slot / 4 * 2;
                    const size_t lane = slot % 4 * 2;
                    lanes[half][lane] = static_cast<int16_t>(palette[entry * 3] * 16);
                    lanes[half][lane + 1] = static_cast<int16_t>(palette[entry * 3 + 1] * 16);
                    lanes[half + 1][lane] = static_cast<int16_t>(palette[entry * 3 + 2] * 16);
                    lanes[half + 1][lane + 1] = static_cast<int16_t>(entry);
                }
                const auto vector = [&](size_t part) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes[part].data()));
                };
                cells_[at] = Cell{{vector(0), vector(1)}, {vector(2), vector(3)}};
            }
        }
    }
#endif
}

}  // namespace walsmith
