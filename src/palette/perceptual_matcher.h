// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "palette/palette.h"
#include "palette/perceptual_grid.h"

namespace walsmith {

// Which entries a search may choose: all 256, or those below the cutout index, for the opaque
// pixels of a texture in which 255 stands for a hole.
enum class EntryRange { all, below_cutout };

// The definition: the entry with the least CIEDE2000 difference from the colour, the lowest
// index winning ties. A colour of the palette keeps the index the RGB rule gives it, since
// only its own entries are at difference 0; and so does the cutout entry's own colour when
// the search is below the cutout index.
uint8_t nearest_perceptual_index(uint8_t r, uint8_t g, uint8_t b, const Palette& palette,
                                 EntryRange range = EntryRange::all);

// The same search through the perceptual grid, for a run: built once per palette and shared
// by every texture and worker, its cells made as colours first need them.
class PerceptualMatcher {
  public:
    explicit PerceptualMatcher(const Palette& palette);

    uint8_t nearest(uint8_t r, uint8_t g, uint8_t b, EntryRange range = EntryRange::all) const;

  private:
    PerceptualGrid grid_;
    uint32_t cutout_colour_;  // red << 16 | green << 8 | blue of entry 255
    uint8_t cutout_keeps_;    // the lowest index of that colour
};

}  // namespace walsmith
