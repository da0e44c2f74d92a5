// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/palette/palette.h"
#include "core/perceptual/picture_difference.h"

namespace walsmith {

// Writes row y (top row first) of a source picture as shown into `rgba`: width x 4 bytes of
// red, green, blue and alpha. Any row, in any order.
using SourceRows = std::function<void(uint32_t y, uint8_t* rgba)>;

// How far level 0 (palette indices, top row first, one per source pixel) lies from its
// source as an eye sees it: the CIEDE2000 difference of level 0 in the palette's colours,
// per pixel and blurred (see picture_difference). A pixel that became index 255 where the
// source is not fully opaque is the cutout the texture asked for, not a colour error, and is
// left out; an opaque pixel that became 255 is compared with palette entry 255 like any
// other. Neither picture is held whole.
PictureDifference level_difference(const SourceRows& source, std::span<const uint8_t> level0,
                                   uint32_t width, uint32_t height, const Palette& palette);

// level_difference of each of `levels` (each of width x height indices at least) against one
// source, the same bits; the source's share of the work (its blur, its pairs met before) done
// once for the levels that leave out the same pixels, as every level does where the source is
// opaque (`transparent` false).
std::vector<PictureDifference> level_differences(const SourceRows& source, bool transparent,
                                                 std::span<const std::span<const uint8_t>> levels,
                                                 uint32_t width, uint32_t height,
                                                 const Palette& palette);

// Pixels of level 0 that became the cutout index 255.
uint64_t cutout_pixels(std::span<const uint8_t> level0);

}  // namespace walsmith
