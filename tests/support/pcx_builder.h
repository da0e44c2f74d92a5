// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/palette/palette.h"

namespace walsmith {

// A stand-in for a 256-colour PCX file: `body_size` filler bytes (where header and image
// data would be), then the marker byte and the 768 palette bytes. Nothing but the
// trailer is ever read, so the filler is not a real PCX header.
std::vector<uint8_t> pcx_bytes(const Palette& palette, size_t body_size = 128, uint8_t marker = 12);

// A palette unlike both built-in tables and unlike any other seed's, so a test can tell
// which source filled a palette.
Palette test_palette(uint8_t seed);

}  // namespace walsmith
