// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "core/mips/level_targets.h"
#include "core/mips/mip_chain.h"
#include "core/palette/match_cache.h"
#include "core/palette/nearest_color.h"
#include "core/perceptual/perceptual_cache.h"

namespace walsmith {

// Writes the (width/2) x (height/2) level below `source` into `destination` with the
// gamma-correct 2x2 box filter; nothing when a side is 1 or less. This is the definition:
// per channel a sum of pow(e / 255.0, 2.2) over the block, pow(sum * 0.25, 1 / 2.2) * 255.0
// truncated, and nearest_palette_index of the three values. With transparent255 the sum and
// average are over the opaque pixels of the block alone. The linear values are the committed
// kLinearValues, the way back is the C library's pow. With transparent255 the holes are the
// pixels of index 255, or where `source_mask` is given the pixels it marks (a byte each,
// nonzero for a hole): then an opaque pixel of index 255 is its colour, and the level's holes
// are written to `destination_mask`.
void build_mip_level_reference(const uint8_t* source, uint32_t width, uint32_t height,
                               uint8_t* destination, const Palette& palette, MipAlpha alpha,
                               const uint8_t* source_mask = nullptr,
                               uint8_t* destination_mask = nullptr);

// The same level by the matcher's method: the reference filter, or one that avoids pow and
// the full palette search and gives the Linux bytes on every platform (on Linux the bytes of
// the reference). The fast filter remembers matches in `matches` (the texture's), or in a
// cache of its own when that is null.
void build_mip_level(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination,
                     const ColorMatcher& matcher, MipAlpha alpha, MatchCache* matches = nullptr,
                     const uint8_t* source_mask = nullptr, uint8_t* destination_mask = nullptr);

// What build_mip_level decides for the level below `source`, for a choice other than the
// default's to finish: the blocks that become holes, those of one index (decided as the
// default decides them, through `defaults`), and the colour every other block averages to.
LevelTargets mip_level_targets(const uint8_t* source, uint32_t width, uint32_t height,
                               const Palette& palette, MipAlpha alpha, MatchCache& defaults);

// The same level by the perceptual rule without dithering: blocks of one index as the
// default makes them (through `defaults`), the others by `chosen`.
void build_mip_level(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination,
                     const Palette& palette, MipAlpha alpha, MatchCache& defaults,
                     PerceptualCache& chosen);

}  // namespace walsmith
