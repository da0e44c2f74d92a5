// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/palette_fixtures.h"

#include <random>

namespace walsmith {

// Makes palettes for tests: a grey ramp, random bytes or one flat colour. The ramp and the flat
// palette go through set_entry, which holds the layout of three bytes per entry in the order red,
// green, blue.
Palette grey_ramp_palette() {
    Palette palette{};
    for (int i = 0; i < kPaletteEntries; ++i) {
        const auto grey = static_cast<uint8_t>(i);
        set_entry(palette, i, grey, grey, grey);
    }
    return palette;
}

Palette random_palette(uint32_t seed) {
    // The C++ standard fixes the sequence of mt19937, so a seed gives the same palette with every
    // standard library.
    std::mt19937 generator(seed);
    Palette palette{};
    for (auto& byte : palette) {
        byte = static_cast<uint8_t>(generator() & 0xFF);
    }
    return palette;
}

Palette flat_palette(uint8_t r, uint8_t g, uint8_t b) {
    Palette palette{};
    for (int i = 0; i < kPaletteEntries; ++i) {
        set_entry(palette, i, r, g, b);
    }
    return palette;
}

void set_entry(Palette& palette, int index, uint8_t r, uint8_t g, uint8_t b) {
    // Entry 2 begins at byte 6. The index is not checked and must lie between 0 and
    // kPaletteEntries - 1.
    const auto at = static_cast<size_t>(index) * 3;
    palette[at] = r;
    palette[at + 1] = g;
    palette[at + 2] = b;
}

}  // namespace walsmith
