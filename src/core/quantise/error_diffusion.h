// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "core/mips/level_targets.h"
#include "core/quantise/colour_choice.h"

namespace walsmith {

// Chooses the free pixels' indices and gives every pixel's index. Without dithering a free
// pixel takes its colour's index by the rule. With dithering the level is walked along a
// serpentine path: a free pixel of a colour that dithers (see mix_plan.h) takes one of its
// plan's entries by the error carried to it, in linear light, and carries its own error on
// (Floyd-Steinberg's shares) to its neighbours at the texture's strength, less across strong
// contrasts, so that outlines stay clean. Other pixels take their own entry; they and the
// decided pixels, among them every pixel of a palette colour, neither take nor pass on error,
// so an area of one palette colour never dithers.
std::vector<uint8_t> choose_level(LevelTargets targets, TextureColours& colours);

}  // namespace walsmith
