// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "core/palette/palette.h"
#include "core/perceptual/perceptual_grid.h"

namespace walsmith {

// Which entries a search may choose: all 256, or those below the cutout index, for the opaque
// pixels of a texture in which 255 stands for a hole.
enum class EntryRange { all, below_cutout };

// The definition: the entry with the least CIEDE2000 difference from the colour, the lowest
// index winning ties. A colour of the palette keeps the index the RGB rule gives it, since
// only its own entries are at difference 0 (below the cutout index, but for the cutout's own
// colour).
uint8_t nearest_perceptual_index(uint8_t r, uint8_t g, uint8_t b, const Palette& palette,
                                 EntryRange range = EntryRange::all);

// The same search through the perceptual grid, for a run: built once per palette and shared
// by every texture and worker, its cells made as colours first need them.
class PerceptualMatcher {
  public:
    explicit PerceptualMatcher(const Palette& palette) : grid_(palette) {}

    uint8_t nearest(uint8_t r, uint8_t g, uint8_t b, EntryRange range = EntryRange::all) const;

  private:
    // The winner of a colour of a cell of several candidates, measured.
    uint8_t search(const FinestCell& cell, uint8_t r, uint8_t g, uint8_t b, EntryRange range) const;

    PerceptualGrid grid_;
};

}  // namespace walsmith
