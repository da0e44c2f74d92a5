// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/palette/palette.h"

namespace walsmith {

inline constexpr uint8_t kPcxPaletteMarker = 12;
inline constexpr size_t kPcxTrailerSize = 769;  // marker byte and 768 palette bytes

// The palette at the end of a 256-colour PCX file held in memory: nothing when the data
// is 768 bytes or shorter or the 769th byte from the end is not the marker.
std::optional<Palette> pcx_trailer_palette(std::span<const uint8_t> data);

// The same rule on a loose file, reading only its last 769 bytes.
std::optional<Palette> read_pcx_palette_file(const std::string& path);

}  // namespace walsmith
