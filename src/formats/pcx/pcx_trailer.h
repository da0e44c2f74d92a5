// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace walsmith {

inline constexpr uint8_t kPcxPaletteMarker = 12;
inline constexpr size_t kPcxPaletteSize = 768;  // 256 colours, red, green, blue each
inline constexpr size_t kPcxTrailerSize = 1 + kPcxPaletteSize;  // the marker byte first

using PcxPalette = std::array<uint8_t, kPcxPaletteSize>;

// The palette at the end of a 256-colour PCX file held in memory: nothing when the data
// is 768 bytes or shorter or the 769th byte from the end is not the marker.
std::optional<PcxPalette> pcx_trailer_palette(std::span<const uint8_t> data);

}  // namespace walsmith
