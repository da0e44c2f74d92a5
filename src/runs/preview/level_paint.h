// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "core/palette/palette.h"
#include "runs/preview/rgba_image.h"

namespace walsmith {

// WAL indices drawn with their palette as RGBA, four bytes per index. Index 255 becomes
// fully transparent, so the page's checkerboard shows through where the game cuts the
// surface out.
void paint_indices(const uint8_t* indices, uint64_t count, const Palette& palette, uint8_t* rgba);

// A whole WAL level drawn so.
RgbaImage paint_level(const std::vector<uint8_t>& indices, uint32_t width, uint32_t height,
                      const Palette& palette);

}  // namespace walsmith
