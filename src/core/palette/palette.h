// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace walsmith {

// 256 RGB triplets, red first, entry i at bytes 3i..3i+2.
using Palette = std::array<uint8_t, 768>;

inline constexpr int kPaletteEntries = 256;
inline constexpr uint8_t kCutoutIndex = 255;

extern const Palette builtin_q2_palette;
extern const Palette builtin_kp_palette;

}  // namespace walsmith
