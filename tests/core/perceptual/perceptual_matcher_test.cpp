// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/perceptual/perceptual_matcher.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>
#include <vector>

#include "core/palette/nearest_color.h"
#include "core/perceptual/ciede2000.h"
#include "core/perceptual/perceptual_cells.h"

using namespace walsmith;

namespace {

// A palette of no game: its cells are made from bounds rather than taken from the table.
Palette random_palette(uint32_t seed) {
    std::mt19937 random(seed);
    Palette palette;
    for (auto& byte : palette) {
        byte = static_cast<uint8_t>(random());
    }
    return palette;
}

struct NamedPalette {
    const char* name;
    Palette palette;
};

std::vector<NamedPalette> palettes() {
    return {{"Quake II", builtin_q2_palette},
            {"Kingpin", builtin_kp_palette},
            {"another", random_palette(5)}};
}

}  // namespace

// Colours whose nearest entry by RGB distance is not the one they look nearest to.
TEST(PerceptualMatcher, ColoursWhoseRgbAndPerceivedNearestDiffer) {
    struct Case {
        uint8_t r, g, b;
        uint8_t by_rgb, perceived;
    };
    const Case cases[] = {
        {30, 90, 160, 115, 116}, {120, 200, 60, 212, 211}, {60, 50, 40, 89, 88},
        {90, 30, 120, 183, 184}, {10, 10, 60, 123, 187},   {180, 140, 200, 11, 176},
        {128, 128, 140, 9, 8},
    };
    const PerceptualMatcher matcher(builtin_q2_palette);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.r} << "," << int{c.g} << "," << int{c.b});
        EXPECT_EQ(nearest_palette_index(c.r, c.g, c.b, builtin_q2_palette), c.by_rgb);
        EXPECT_EQ(nearest_perceptual_index(c.r, c.g, c.b, builtin_q2_palette), c.perceived);
        EXPECT_EQ(matcher.nearest(c.r, c.g, c.b), c.perceived);
    }
}

// The grid's search against the definition, for either range of entries, on the built-in
// palettes (whose cells are committed) and on another (whose cells come from bounds), with
// every colour's search done by several threads at once on a fresh matcher.
TEST(PerceptualMatcher, EqualsTheFullSearchOnEveryKindOfPalette) {
    for (const NamedPalette& named : palettes()) {
        SCOPED_TRACE(named.name);
        const PerceptualMatcher matcher(named.palette);
        std::mt19937 random(17);
        std::vector<std::array<uint8_t, 3>> colours(3000);
        for (auto& colour : colours) {
            colour = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                      static_cast<uint8_t>(random())};
        }
        for (const EntryRange range : {EntryRange::all, EntryRange::below_cutout}) {
            std::vector<uint8_t> found(colours.size());
            std::vector<std::thread> threads;
            for (size_t t = 0; t < 4; ++t) {
                threads.emplace_back([&, t] {
                    for (size_t i = t; i < colours.size(); i += 4) {
                        found[i] =
                            matcher.nearest(colours[i][0], colours[i][1], colours[i][2], range);
                    }
                });
            }
            for (auto& thread : threads) {
                thread.join();
            }
            int wrong = 0;
            for (size_t i = 0; i < colours.size(); ++i) {
                const auto& c = colours[i];
                wrong +=
                    found[i] != nearest_perceptual_index(c[0], c[1], c[2], named.palette, range);
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// The committed cells hold exactly the winners of their colours, in either range.
TEST(PerceptualCells, HoldExactlyTheWinnersOfTheirColours) {
    for (const Palette* palette : {&builtin_q2_palette, &builtin_kp_palette}) {
        const auto lists = exact_cell_lists(*palette);
        ASSERT_TRUE(lists);
        std::array<LabPoint, kPaletteEntries> entries;
        for (size_t e = 0; e < entries.size(); ++e) {
            entries[e] = lab_point(
                lab_from_srgb((*palette)[e * 3], (*palette)[e * 3 + 1], (*palette)[e * 3 + 2]));
        }
        std::mt19937 random(3);
        for (int sample = 0; sample < 24; ++sample) {
            const int r = static_cast<int>(random() % 32);
            const int g = static_cast<int>(random() % 32);
            const int b = static_cast<int>(random() % 32);
            std::set<uint8_t> winners;
            for (int x = 0; x < 512; ++x) {
                const LabPoint colour =
                    lab_point(lab_from_srgb(static_cast<uint8_t>(r * 8 + (x >> 6)),
                                            static_cast<uint8_t>(g * 8 + ((x >> 3) & 7)),
                                            static_cast<uint8_t>(b * 8 + (x & 7))));
                std::array<double, 2> best = {1e300, 1e300};
                std::array<uint8_t, 2> winner = {0, 0};
                for (int e = 0; e < kPaletteEntries; ++e) {
                    const double d = ciede2000_squared(colour, entries[static_cast<size_t>(e)]);
                    for (size_t range = 0; range < 2; ++range) {
                        if (d < best[range] && (range == 0 || e != kCutoutIndex)) {
                            best[range] = d;
                            winner[range] = static_cast<uint8_t>(e);
                        }
                    }
                }
                winners.insert(winner.begin(), winner.end());
            }
            const auto cell = lists->cell((static_cast<size_t>(r) * 32 + g) * 32 + b);
            EXPECT_EQ(std::set<uint8_t>(cell.begin(), cell.end()), winners)
                << r << " " << g << " " << b;
        }
    }
    EXPECT_FALSE(exact_cell_lists(random_palette(9)));
}

// A colour of the palette keeps the index the RGB rule gives it, in either range (below the
// cutout index, every colour but the cutout's own).
TEST(PerceptualMatcher, PaletteColoursKeepTheirIndex) {
    for (const NamedPalette& named : palettes()) {
        SCOPED_TRACE(named.name);
        Palette palette = named.palette;
        palette[3 * 7] = palette[3 * 200];  // a colour held twice: the lower index wins
        palette[3 * 7 + 1] = palette[3 * 200 + 1];
        palette[3 * 7 + 2] = palette[3 * 200 + 2];
        const PerceptualMatcher matcher(palette);
        for (size_t e = 0; e < kPaletteEntries; ++e) {
            const uint8_t r = palette[e * 3];
            const uint8_t g = palette[e * 3 + 1];
            const uint8_t b = palette[e * 3 + 2];
            const uint8_t by_rgb = nearest_palette_index(r, g, b, palette);
            EXPECT_EQ(matcher.nearest(r, g, b), by_rgb) << e;
            if (by_rgb != kCutoutIndex) {
                EXPECT_EQ(matcher.nearest(r, g, b, EntryRange::below_cutout), by_rgb) << e;
            }
        }
    }
}
