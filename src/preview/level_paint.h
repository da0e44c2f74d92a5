// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "palette/palette.h"
#include "preview/rgba_image.h"

namespace walsmith {

// A WAL level drawn with its palette. Index 255 becomes fully transparent, so the page's
// checkerboard shows through where the game cuts the surface out.
RgbaImage paint_level(const std::vector<uint8_t>& indices, uint32_t width, uint32_t height,
                      const Palette& palette);

}  // namespace walsmith
