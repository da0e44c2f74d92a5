// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/palette/palette.h"

namespace walsmith {

// The finest cells of the perceptual grid for a built-in palette, found by measuring every
// colour against every entry (tools/perceptual_cells) and committed as data: for each cell of
// 8 x 8 x 8 colours, red major, its count less one and then exactly the entries that are the
// nearest of one of its colours, among all 256 or among those below the cutout index. Bounds
// can only keep a superset, and a much larger one; a search of the exact lists measures two
// entries or none where the bounds leave it ten or twenty.
struct PerceptualCells {
    size_t size;                         // bytes once decoded
    std::span<const char* const> lines;  // base 64, in lines of a multiple of 4 characters
};

extern const PerceptualCells kQuake2PerceptualCells;
extern const PerceptualCells kKingpinPerceptualCells;

// The decoded lists of a cell table, with where each cell's starts.
struct CellLists {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> starts;  // per cell

    std::span<const uint8_t> cell(size_t index) const {
        const uint8_t* list = bytes.data() + starts[index];
        return {list + 1, size_t{list[0]} + 1};
    }
};

// The exact lists of the built-in palette that `palette` is, or nothing for another palette.
std::optional<CellLists> exact_cell_lists(const Palette& palette);

}  // namespace walsmith
