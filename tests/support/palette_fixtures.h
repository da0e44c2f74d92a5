// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "core/palette/palette.h"

namespace walsmith {

// Entry i is (i, i, i).
Palette grey_ramp_palette();

// Reproducible pseudo-random entries.
Palette random_palette(uint32_t seed);

// A palette whose every entry is `r, g, b`; tests then set the entries they need.
Palette flat_palette(uint8_t r, uint8_t g, uint8_t b);

void set_entry(Palette& palette, int index, uint8_t r, uint8_t g, uint8_t b);

}  // namespace walsmith
