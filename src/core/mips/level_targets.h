// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace walsmith {

// One level's pixels before their indices are chosen: the colour each should look like, and
// which have their index decided already (holes, colours of the palette, mip blocks of one
// index); those neither take nor pass on colour error.
struct LevelTargets {
    uint32_t width = 0;
    uint32_t height = 0;
    // Per pixel red | green << 8 | blue << 16; a hole's colour counts only as a hole (the
    // walk marks it so in the top byte).
    std::vector<uint32_t> colours;
    std::vector<uint8_t> indices;  // per pixel: the decided index (free pixels: anything)
    std::vector<uint8_t> free;     // per pixel: 1 while the index is to be chosen
};

}  // namespace walsmith
