// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/tga/tga_header.h"

namespace walsmith {

enum class Expansion {
    done,
    value_outside_map,  // a pixel value names no entry of the colour map
    failed,             // no buffer, or fewer pixels or map entries than the header says
};

// Fills `output` with the repaired image's pixels in stored order: blue, green, red and,
// where repair_keeps_alpha, alpha (repaired_pixel_size bytes each), for a header the
// rewrite handles. `pixels` holds the input pixels (value, grey or true-colour bytes) and
// `colormap` the colour map of a colour-mapped image, entry after entry: pixel value v is
// entry v - colormap_first, and an entry gives its first three bytes (four with alpha).
// Nothing outside the buffers is ever read.
Expansion expand_pixels(const TgaHeader& header, std::span<const uint8_t> colormap,
                        std::span<const uint8_t> pixels, std::vector<uint8_t>& output);

// Reverses the order of the pixels within every row, in place.
void mirror_columns(std::vector<uint8_t>& pixels, uint16_t width, uint16_t height,
                    unsigned pixel_size);

}  // namespace walsmith
