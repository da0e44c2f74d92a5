// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/tie_palettes.h"

#include <cstddef>

#include "support/palette_fixtures.h"

namespace walsmith {

// Makes palettes whose entries are equal or evenly spaced, for lookups that must choose between
// equally near entries. Each function starts from a whole palette and overwrites entries by index,
// so an entry it does not reach keeps its starting colour.
Palette duplicate_pairs_palette() {
    Palette palette = random_palette(11);
    for (int i = 0; i < kPaletteEntries; i += 2) {
        const auto at = static_cast<size_t>(i) * 3;
        // An entry is three bytes, so for i = 2 the colour at bytes 6 to 8 is copied into entry 3.
        set_entry(palette, i + 1, palette[at], palette[at + 1], palette[at + 2]);
    }
    // The same colour once more, much later: the lowest of the three must win.
    for (int i = 0; i < 16; ++i) {
        const auto at = static_cast<size_t>(i) * 3;
        set_entry(palette, 240 + i, palette[at], palette[at + 1], palette[at + 2]);
    }
    return palette;
}

Palette lattice_palette() {
    Palette palette = flat_palette(255, 255, 255);
    int entry = 0;
    // The full lattice has 7 * 7 * 6 = 294 colours, so all three loops also stop once the palette
    // is full. With 256 entries, r from 40 to 50 fills 252 and the last four have r = 52.
    for (int r = 40; r <= 52 && entry < kPaletteEntries; r += 2) {
        for (int g = 40; g <= 52 && entry < kPaletteEntries; g += 2) {
            for (int b = 40; b <= 50 && entry < kPaletteEntries; b += 2) {
                set_entry(palette, entry++, static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                          static_cast<uint8_t>(b));
            }
        }
    }
    return palette;
}

Palette mirrored_pairs_palette() {
    Palette palette = flat_palette(0, 0, 0);
    const int centres[][3] = {{128, 128, 128}, {60, 200, 90}, {200, 30, 160}, {10, 10, 240}};
    const int offsets[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                              {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, -1, 1}};
    int entry = 0;
    for (const auto& centre : centres) {
        for (int distance = 3; distance <= 24; distance += 3) {
            for (const auto& offset : offsets) {
                // A pair is written only when both of its entries fit. The break leaves the
                // innermost loop alone, but the outer ones then write nothing more.
                if (entry + 1 >= kPaletteEntries) {
                    break;
                }
                uint8_t near[3];
                uint8_t far[3];
                for (int c = 0; c < 3; ++c) {
                    // Centre (128, 128, 128), distance 3 and offset (1, 0, 0) give (125, 128, 128)
                    // and (131, 128, 128), each 3 away from the centre.
                    near[c] = static_cast<uint8_t>(centre[c] - distance * offset[c]);
                    far[c] = static_cast<uint8_t>(centre[c] + distance * offset[c]);
                }
                // The higher index first for half of the pairs, so both orders are tried.
                const bool swap = (entry / 2) % 2 == 1;
                // The pair at entries 0 and 1 has the near colour first; the pair at 2 and 3 has
                // the far one first.
                set_entry(palette, entry + (swap ? 1 : 0), near[0], near[1], near[2]);
                set_entry(palette, entry + (swap ? 0 : 1), far[0], far[1], far[2]);
                entry += 2;
            }
        }
    }
    return palette;
}

}  // namespace walsmith
