// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/palette/match_cache.h"
#include "core/palette/nearest_color.h"
#include "core/perceptual/perceptual_cache.h"
#include "core/source/alpha_rule.h"

namespace walsmith {

// Level 0: one palette index per pixel of `pixels` (blue, green, red[, alpha]; alpha is read
// only by the cutout and mask rules), by the rule and the matcher's method. The fast method
// remembers matches in `matches` (the texture's, shared with its mip levels), or in a cache
// of its own when that is null.
std::vector<uint8_t> quantise_pixels(std::span<const uint8_t> pixels, unsigned pixel_size,
                                     PixelRule rule, int alpha_threshold,
                                     const ColorMatcher& matcher, MatchCache* matches = nullptr);

// The same by the perceptual rule, whose matches `cache` keeps (the same batches, the same
// handling of alpha).
std::vector<uint8_t> quantise_pixels(std::span<const uint8_t> pixels, unsigned pixel_size,
                                     PixelRule rule, int alpha_threshold, PerceptualCache& cache);

// Which pixels of a level 0 made by `rule` are holes, a byte each (1 for a hole), where its
// index 255 alone does not tell: under the cutout rule, when an opaque pixel took 255 as its
// nearest colour. Empty otherwise, and when the memory cannot be had (then 255 tells).
std::vector<uint8_t> level0_holes(std::span<const uint8_t> pixels, unsigned pixel_size,
                                  PixelRule rule, int alpha_threshold,
                                  std::span<const uint8_t> level0);

}  // namespace walsmith
