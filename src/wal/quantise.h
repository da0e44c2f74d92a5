// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "palette/nearest_color.h"
#include "wal/alpha_rule.h"

namespace walsmith {

// Level 0: one palette index per pixel of `pixels` (blue, green, red[, alpha]; alpha is read
// only by the cutout and mask rules), by the rule and the matcher's method.
std::vector<uint8_t> quantise_pixels(std::span<const uint8_t> pixels, unsigned pixel_size,
                                     PixelRule rule, int alpha_threshold,
                                     const ColorMatcher& matcher);

}  // namespace walsmith
