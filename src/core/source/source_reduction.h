// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/source/alpha_rule.h"
#include "core/source/source_image.h"

namespace walsmith {

// A high-resolution source made game-sized (Scale=N, -scale N): each N x N block of its
// pixels becomes one, in linear light as the mip filter averages, before the colours are
// matched. Engines draw the source in place of the WAL, with the WAL's own width and height
// for the texture coordinates.
//
// Per channel the block's pixels that count are summed as kLinearValues, row by row in the
// source's order, and divided by their number, as the mip filter does; the way back is the
// channel value whose linear value is nearest (committed tables only, so every platform gets
// the same bytes). The mip levels truncate instead, which would darken a flat area of
// (100, 150, 200) to (99, 150, 200). Under the colour rule every pixel counts. Under the cutout and
// mask rules a pixel is a hole when its alpha is below `alpha_threshold`; a block is a hole when
// more than half of its pixels are (alpha 0 out), otherwise it is opaque (alpha 255) in the
// colour of its opaque pixels alone. So a half-covered block stays opaque, which keeps thin
// bars; averaging the alpha instead would, under the default threshold, make every block
// with one hole a hole.

// The source of `width` x `height` pixels of `pixel_size` bytes (blue, green, red[, alpha]),
// both sides multiples of `factor`, reduced to (width / factor) x (height / factor) pixels of
// the same layout. Nothing when memory runs out.
std::optional<std::vector<uint8_t>> reduce_source(std::span<const uint8_t> pixels,
                                                  unsigned pixel_size, uint32_t width,
                                                  uint32_t height, uint32_t factor, PixelRule rule,
                                                  int alpha_threshold);

// `image` reduced so, as a picture of its own; its indices, if any, are not kept, since the
// conversion keeps none of a reduced source. Nothing when memory runs out.
std::optional<SourceImage> reduce_source_image(const SourceImage& image, uint32_t factor,
                                               PixelRule rule, int alpha_threshold);

}  // namespace walsmith
