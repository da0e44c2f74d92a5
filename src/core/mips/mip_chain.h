// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/palette/match_cache.h"
#include "core/palette/nearest_color.h"
#include "formats/wal/wal_header.h"

namespace walsmith {

// What index 255 stands for in the levels below the top: an ordinary colour (textures of
// the colour rule), or a transparent pixel (cutout and mask textures), which those levels
// keep in the share of their parent (see mip_filter.cpp).
enum class MipAlpha { colour, transparent255 };

// The four levels in WAL order (top row first), each in a buffer of its stored size.
// `level0` is in TGA row order (bottom row first). With transparent255, `holes` (a byte per
// pixel of level 0, nonzero for a transparent one) says which of its pixels are holes, where
// an opaque pixel may have index 255 as its colour; empty, the holes are its pixels of index
// 255. Nothing when memory runs out.
using MipChain = std::array<std::vector<uint8_t>, kMipLevels>;
std::optional<MipChain> build_mip_chain(std::vector<uint8_t> level0, uint32_t width,
                                        uint32_t height, const ColorMatcher& matcher,
                                        MipAlpha alpha, MatchCache* matches = nullptr,
                                        std::vector<uint8_t> holes = {});

}  // namespace walsmith
