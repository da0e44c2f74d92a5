// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/palette/nearest_color.h"
#include "support/palette_fixtures.h"
#include "support/tie_palettes.h"

using namespace walsmith;

namespace {

// Compares ColorMatcher's fast search with the plain definition, nearest_palette_index, which
// gives the lowest index among the nearest entries. A fixture runs the same checks over eight
// palettes: colours near entries, random colours, cell borders, and the search that leaves out
// entry 255. Separate tests go through whole boxes of colours where ties are frequent, use one
// matcher from eight threads at once, and check duplicate entries and the reference method. Most
// loops count their misses and report only the first, so a broken search does not flood the log.
struct PaletteCase {
    std::string name;
    Palette palette;
    int random_colours;  // the tie palettes are searched box by box below instead
};

// Googletest finds this overload by argument lookup when it prints a parameter. Without it the
// test output would show the bytes of the struct.
void PrintTo(const PaletteCase& c, std::ostream* out) {
    *out << c.name;
}

// The names become part of the test names below, so each has to be unique and made of letters,
// digits and underscores only.
std::vector<PaletteCase> palette_cases() {
    return {
        {"quake2", builtin_q2_palette, 300000},
        {"kingpin", builtin_kp_palette, 300000},
        {"random", random_palette(2024), 300000},
        {"grey_ramp", grey_ramp_palette(), 50000},
        {"all_one_colour", flat_palette(90, 20, 200), 50000},
        {"duplicate_pairs", duplicate_pairs_palette(), 50000},
        {"lattice", lattice_palette(), 50000},
        {"mirrored_pairs", mirrored_pairs_palette(), 50000},
    };
}

// Googletest builds a new fixture for each test and palette, so the matcher and the failure count
// start afresh every time.
class ColorMatcherTest : public testing::TestWithParam<PaletteCase> {
  protected:
    // Gives true when the matcher agrees with the definition; reports the first colour only.
    bool agrees(int r, int g, int b) {
        // The definition gets the plain ints and the matcher gets them cast to uint8_t, so callers
        // must stay within 0..255. A value of -1 would reach the matcher as 255 and the two would
        // be asked about different colours.
        const auto expected = nearest_palette_index(r, g, b, palette());
        const auto found = matcher_.nearest(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                            static_cast<uint8_t>(b));
        // The count goes up only on a mismatch, because && stops early otherwise, and the old
        // value 0 lets just the first one through to the report. Tests therefore have to check
        // failures_ at their end, or later misses would pass without notice.
        if (found != expected && failures_++ == 0) {
            ADD_FAILURE() << "colour " << r << "," << g << "," << b << ": expected "
                          << int{expected} << ", got " << int{found};
        }
        return found == expected;
    }
    const Palette& palette() const { return GetParam().palette; }

    // The parameter can be read in a member initialiser because googletest sets it before it
    // constructs the fixture.
    ColorMatcher matcher_{GetParam().palette, MatchMethod::fast};
    int failures_ = 0;
};

// Tries 27 colours around each entry. At the entry itself the distance is 0, so a wrong answer
// there is a lost entry or a duplicate with a higher index; one step away, close neighbours
// compete.
TEST_P(ColorMatcherTest, EveryEntryAndItsNeighbours) {
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
        const auto at = static_cast<size_t>(entry) * 3;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dg = -1; dg <= 1; ++dg) {
                for (int db = -1; db <= 1; ++db) {
                    agrees(std::clamp(palette()[at] + dr, 0, 255),
                           std::clamp(palette()[at + 1] + dg, 0, 255),
                           std::clamp(palette()[at + 2] + db, 0, 255));
                }
            }
        }
    }
    EXPECT_EQ(failures_, 0);
}

TEST_P(ColorMatcherTest, RandomColours) {
    std::mt19937 generator(99);
    for (int i = 0; i < GetParam().random_colours; ++i) {
        // One 32-bit draw supplies all three channels from its low bytes; the top byte is unused.
        const uint32_t colour = generator();
        agrees(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    }
    EXPECT_EQ(failures_, 0);
}

// Green runs over multiples of 8, and blue takes values on both sides of such multiples, such as 7
// and 8 or 247 and 248. Red moves in steps of 7, so it drifts through the positions within a cell.
TEST_P(ColorMatcherTest, CellCornersAndEdges) {
    // The corners of the grid's cells, where lists are cut, and the cube's own corners.
    for (int r = 0; r < 256; r += 7) {
        for (int g = 0; g < 256; g += 8) {
            for (const int b : {0, 7, 8, 127, 128, 247, 248, 255}) {
                agrees(r, g, b);
                // The same numbers with the channels rotated, so that red gets the multiples of 8
                // and green the values beside the borders.
                agrees(g, b, r);
            }
        }
    }
    EXPECT_EQ(failures_, 0);
}

// The expected index is worked out by a loop of its own here, since nearest_palette_index looks at
// the whole palette and could answer 255.
TEST_P(ColorMatcherTest, BelowCutoutIsTheNearestOfTheOtherEntries) {
    // Entry 255's own colour and its neighbours, where it would win, and random colours.
    const ColorMatcher& below = matcher_.below_cutout();
    const auto at = static_cast<size_t>(kCutoutIndex) * 3;
    std::vector<std::array<int, 3>> colours;
    // Seven colours along a line through entry 255, with red rising as green falls. At d = 0 the
    // colour is the entry's own, the one where leaving it out matters most.
    for (int d = -6; d <= 6; d += 2) {
        colours.push_back({std::clamp(palette()[at] + d, 0, 255),
                           std::clamp(palette()[at + 1] - d, 0, 255), palette()[at + 2]});
    }
    std::mt19937 generator(7);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t colour = generator();
        colours.push_back({static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                           static_cast<int>((colour >> 16) & 0xFF)});
    }
    for (const auto& [r, g, b] : colours) {
        const Palette& entries = palette();
        int best = 0;
        // Larger than any possible distance, which is at most 3 * 255 * 255 = 195075, so the first
        // entry always replaces it.
        int best_distance = 1 << 30;
        for (int entry = 0; entry < kCutoutIndex; ++entry) {
            const auto e = static_cast<size_t>(entry) * 3;
            const int distance = (r - entries[e]) * (r - entries[e]) +
                                 (g - entries[e + 1]) * (g - entries[e + 1]) +
                                 (b - entries[e + 2]) * (b - entries[e + 2]);
            // The strict comparison keeps the earlier entry on a tie, which gives the lowest
            // index.
            if (distance < best_distance) {
                best_distance = distance;
                best = entry;
            }
        }
        const auto red = static_cast<uint8_t>(r);
        const auto green = static_cast<uint8_t>(g);
        const auto blue = static_cast<uint8_t>(b);
        // The lowest index among equals, as the definition.
        ASSERT_EQ(below.nearest(red, green, blue), best) << r << "," << g << "," << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, ColorMatcherTest, testing::ValuesIn(palette_cases()),
                         [](const testing::TestParamInfo<PaletteCase>& info) {
                             return info.param.name;
                         });

TEST(ColorMatcherTies, EveryColourOfTheTiedBoxes) {
    // Each box holds the colours at which the tie palettes tie most often.
    struct BoxCase {
        const char* what;
        Palette palette;
        // Inclusive bounds, used for all three channels. The box 36..56 has 21 * 21 * 21 = 9261
        // colours and 100..156 has 185193, few enough to try them all.
        int low, high;
    };
    const std::vector<BoxCase> cases = {
        {"lattice", lattice_palette(), 36, 56},
        {"mirrored around grey", mirrored_pairs_palette(), 100, 156},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ColorMatcher matcher(c.palette, MatchMethod::fast);
        int failures = 0;
        for (int r = c.low; r <= c.high; ++r) {
            for (int g = c.low; g <= c.high; ++g) {
                for (int b = c.low; b <= c.high; ++b) {
                    const auto expected = nearest_palette_index(r, g, b, c.palette);
                    const auto red = static_cast<uint8_t>(r);
                    const auto green = static_cast<uint8_t>(g);
                    const auto blue = static_cast<uint8_t>(b);
                    const auto found = matcher.nearest(red, green, blue);
                    if (found != expected && failures++ == 0) {
                        ADD_FAILURE() << r << "," << g << "," << b << ": expected " << int{expected}
                                      << ", got " << int{found};
                    }
                }
            }
        }
        EXPECT_EQ(failures, 0);
    }
}

TEST(PaletteGridThreads, SlabsMadeByManyThreadsAtOnce) {
    // Eight threads ask for the grid at the same moment, so they share its slabs out and wait
    // for each other's; every colour must still get the definition's answer.
    const Palette palette = random_palette(77);
    // Nothing is asked of this matcher before the threads start, so they are the first to need the
    // grid.
    const ColorMatcher shared(palette, MatchMethod::fast);
    // One counter per thread, sized before any of them starts. Each thread writes only its own
    // element, so the counts need no lock.
    std::vector<int> failures(8);
    {
        // The jthreads join when this vector goes out of scope at the closing brace. The block has
        // to end before the counters are read, or the check would race with the threads.
        std::vector<std::jthread> threads;
        for (size_t t = 0; t < failures.size(); ++t) {
            // The index t is captured by value because the loop changes it while the threads run.
            // The rest is captured by reference and outlives them.
            threads.emplace_back([&, t] {
                // A different seed for each thread makes them ask for different colours, and so
                // reach the slabs in different orders.
                std::mt19937 generator(static_cast<uint32_t>(t));
                for (int i = 0; i < 20000; ++i) {
                    const uint32_t colour = generator();
                    const auto r = static_cast<uint8_t>(colour);
                    const auto g = static_cast<uint8_t>(colour >> 8);
                    const auto b = static_cast<uint8_t>(colour >> 16);
                    failures[t] +=
                        shared.nearest(r, g, b) != nearest_palette_index(r, g, b, palette);
                }
            });
        }
    }
    EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
    // A lattice through every slab, after the threads are done.
    for (int r = 0; r < 256; r += 3) {
        // Steps of 3, 5 and 7 give 165464 colours. They look at what the threads left behind, so a
        // slab that was filled wrongly is found even if the random colours missed the fault.
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 7) {
                ASSERT_EQ(shared.nearest(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                         static_cast<uint8_t>(b)),
                          nearest_palette_index(r, g, b, palette));
            }
        }
    }
}

TEST(ColorMatcherTies, LowestIndexWinsForDuplicatesAndMirrors) {
    const Palette duplicates = duplicate_pairs_palette();
    const ColorMatcher matcher(duplicates, MatchMethod::fast);
    for (int entry = 0; entry < 16; ++entry) {
        const auto at = static_cast<size_t>(entry) * 3;
        // Entries 2i and 2i + 1 are equal, and entries 240..255 repeat entries 0..15.
        EXPECT_EQ(matcher.nearest(duplicates[at], duplicates[at + 1], duplicates[at + 2]),
                  nearest_palette_index(duplicates[at], duplicates[at + 1], duplicates[at + 2],
                                        duplicates));
        // The lower index of each equal pair is even. The colour of entry 5, for example, also
        // belongs to entries 4, 244 and 245, and an odd answer would mean that a later duplicate
        // won.
        EXPECT_EQ(matcher.nearest(duplicates[at], duplicates[at + 1], duplicates[at + 2]) % 2, 0);
    }
    const Palette mirrored = mirrored_pairs_palette();
    const ColorMatcher mirror_matcher(mirrored, MatchMethod::fast);
    // (128, 128, 128) is equidistant from the two halves of the nearest pair, entries 0 and 1.
    EXPECT_EQ(mirror_matcher.nearest(128, 128, 128), 0);
    // Asks the definition as well, so the expected 0 is a property of the palette and not just of
    // the fast search.
    EXPECT_EQ(nearest_palette_index(128, 128, 128, mirrored), 0);
}

// A matcher made with the reference method must report that method and answer as the definition
// does. Far fewer colours are tried than for the fast search.
TEST(ColorMatcherMethods, ReferenceMethodIsTheDefinition) {
    const Palette palette = random_palette(5);
    const ColorMatcher reference(palette, MatchMethod::reference);
    EXPECT_EQ(reference.method(), MatchMethod::reference);
    std::mt19937 generator(3);
    for (int i = 0; i < 2000; ++i) {
        const uint32_t colour = generator();
        const auto r = static_cast<uint8_t>(colour);
        const auto g = static_cast<uint8_t>(colour >> 8);
        const auto b = static_cast<uint8_t>(colour >> 16);
        ASSERT_EQ(reference.nearest(r, g, b), nearest_palette_index(r, g, b, palette));
    }
}

}  // namespace
