// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/palette/nearest_color.h"

#include <gtest/gtest.h>

#include "support/palette_fixtures.h"

using namespace walsmith;

// Runs nearest_palette_index on small hand-made palettes in which one rule decides the answer: an
// exact match, a tie, the cutout entry, channel order or a very large distance. A palette starts
// as a fixture, single entries are overwritten with set_entry, and the returned index is compared
// with the expected one. The tests share no state.
TEST(NearestPaletteIndex, ExactEntriesOfAGreyRamp) {
    const Palette palette = grey_ramp_palette();
    for (int i = 0; i < kPaletteEntries; ++i) {
        EXPECT_EQ(nearest_palette_index(i, i, i, palette), i);
    }
    // Between two greys the nearer one wins.
    EXPECT_EQ(nearest_palette_index(10, 10, 12, palette), 11);
}

TEST(NearestPaletteIndex, TiesGoToTheLowerIndex) {
    struct TieCase {
        const char* what;
        int r, g, b;
        int expected;
    };
    Palette palette = flat_palette(0, 0, 0);
    set_entry(palette, 7, 100, 0, 0);
    set_entry(palette, 9, 100, 0, 0);  // duplicate of entry 7
    set_entry(palette, 40, 0, 60, 0);
    set_entry(palette, 41, 0, 80, 0);  // equidistant from (0, 70, 0) with entry 40
    set_entry(palette, 200, 10, 10, 10);
    set_entry(palette, 201, 10, 10, 10);  // duplicate of entry 200
    // Here the lower index holds the brighter value, the reverse of entries 40 and 41, so a search
    // that settles ties by brightness fails one of the two cases.
    set_entry(palette, 250, 0, 0, 200);
    set_entry(palette, 251, 0, 0, 180);  // equidistant from (0, 0, 190), in one channel
    const std::vector<TieCase> cases = {
        {"duplicate entries", 100, 0, 0, 7},   {"duplicate near colour", 98, 1, 0, 7},
        {"equidistant entries", 0, 70, 0, 40}, {"duplicates high up", 10, 10, 10, 200},
        {"equidistant blue", 0, 0, 190, 250},  {"black is entry 0 of many", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nearest_palette_index(c.r, c.g, c.b, palette), c.expected);
    }
}

TEST(NearestPaletteIndex, EntryOf255TakesPart) {
    Palette palette = flat_palette(0, 0, 0);
    set_entry(palette, kCutoutIndex, 200, 100, 50);
    EXPECT_EQ(nearest_palette_index(200, 100, 50, palette), kCutoutIndex);
    // Channels are compared first byte to first byte.
    Palette swapped = flat_palette(0, 0, 0);
    set_entry(swapped, 3, 50, 100, 200);
    set_entry(swapped, 4, 200, 100, 50);
    EXPECT_EQ(nearest_palette_index(200, 100, 50, swapped), 4);
    EXPECT_EQ(nearest_palette_index(50, 100, 200, swapped), 3);
}

TEST(NearestPaletteIndex, FarEntriesStillCompete) {
    // Distances near the largest possible one, 3 x 255 squared, are still compared.
    Palette palette = flat_palette(254, 255, 255);
    // Entry 0 is 3 x 65025 = 195075 from black and the others 64516 + 2 x 65025 = 194566. Entry 1
    // is the first of those.
    set_entry(palette, 0, 255, 255, 255);
    EXPECT_EQ(nearest_palette_index(0, 0, 0, palette), 1);
}
