// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "core/quantise/colour_choice.h"
#include "core/quantise/level_targets.h"

namespace walsmith {

// Chooses the free pixels' indices and gives every pixel's index. Without dithering a free
// pixel takes its colour's index by the rule. With dithering the level is walked along a
// serpentine path, each free pixel matched with the error carried to it added in linear
// light, and its own error carried on (Floyd-Steinberg's shares) to its free neighbours at
// the texture's strength, less across strong contrasts, so that outlines stay clean. Decided
// pixels, among them every pixel of a palette colour, neither take nor pass on error, so an
// area of one palette colour never dithers.
std::vector<uint8_t> choose_level(LevelTargets targets, TextureColours& colours);

}  // namespace walsmith
