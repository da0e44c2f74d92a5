// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/export/level_tga.h"

#include <gtest/gtest.h>

#include "support/palette_fixtures.h"
#include "support/wal_builder.h"

using namespace walsmith;

namespace {

// A 3 x 2 WAL whose level 0 holds `top` over `bottom`, the smaller levels `rest`.
std::vector<uint8_t> three_by_two(const std::vector<uint8_t>& top,
                                  const std::vector<uint8_t>& bottom, uint8_t rest) {
    // Rows are stored top first, which is the order of a WAL and the reverse of what the TGA
    // pixels below expect.
    std::vector<uint8_t> body = top;
    body.insert(body.end(), bottom.begin(), bottom.end());
    body.push_back(rest);  // level 1: 1 x 1; levels 2 and 3 are empty
    return wal_bytes(wal_test_header("t", 3, 2), body);
}

}  // namespace

TEST(Level0Tga, BottomRowFirstInPaletteColours) {
    // Entry i is red i, green i + 1, blue i + 2, wrapping at 256. Index 10 thus becomes the bytes
    // 12, 11, 10 in blue, green, red order, and index 255 becomes 1, 0, 255. The three channels
    // differ for every index, so a swapped channel order shows.
    Palette palette = flat_palette(0, 0, 0);
    for (int i = 0; i < kPaletteEntries; ++i) {
        set_entry(palette, i, static_cast<uint8_t>(i), static_cast<uint8_t>(i + 1),
                  static_cast<uint8_t>(i + 2));
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> wal;
        CutoutMode mode;
        uint8_t depth;
        uint8_t descriptor;
        std::vector<uint8_t> pixels;  // blue, green, red[, alpha], bottom row first
    };
    // The depth depends on both level 0 and the mode: 32 bits only when index 255 occurs there and
    // the mode is alpha. In opaque mode 255 is a colour like the others.
    const std::vector<Case> cases = {
        {"no 255: 24 bits",
         three_by_two({1, 2, 3}, {10, 20, 30}, 255),  // 255 below level 0 does not count
         CutoutMode::alpha,
         24,
         0,
         {12, 11, 10, 22, 21, 20, 32, 31, 30, 3, 2, 1, 4, 3, 2, 5, 4, 3}},
        {"255 in level 0: 32 bits, alpha 0 there",
         three_by_two({1, 255, 3}, {10, 20, 30}, 0),
         CutoutMode::alpha,
         32,
         8,
         {12, 11, 10, 255, 22, 21, 20,  255, 32, 31, 30, 255,
          3,  2,  1,  255, 1,  0,  255, 0,   5,  4,  3,  255}},
        {"-opaque255: 255 in its colour at 24 bits",
         three_by_two({1, 255, 3}, {10, 20, 30}, 0),
         CutoutMode::opaque,
         24,
         0,
         {12, 11, 10, 22, 21, 20, 32, 31, 30, 3, 2, 1, 1, 0, 255, 5, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WalParse parse = parse_wal(c.wal);
        ASSERT_TRUE(parse.view);
        const auto picture = level0_tga(*parse.view, palette, c.mode);
        ASSERT_TRUE(picture);
        // An uncompressed true-colour header: type 2, then width 3 and height 2 as little-endian
        // 16-bit fields. The descriptor holds the number of alpha bits, 8 or 0; its origin bits
        // stay clear, which means the bottom row comes first.
        const auto header = serialize_tga_header(picture->header);
        const std::array<uint8_t, kTgaHeaderSize> expected_header = {
            0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, c.depth, c.descriptor};
        EXPECT_EQ(header, expected_header);
        EXPECT_EQ(picture->pixels, c.pixels);
    }
}

// TGA sides are 16-bit fields, so 65535 is the largest that fits; each side is tested by itself.
TEST(Level0Tga, FitsOnlySidesATgaHeaderHolds) {
    EXPECT_TRUE(fits_tga(wal_test_header("a", 65535, 1)));
    EXPECT_FALSE(fits_tga(wal_test_header("a", 65536, 1)));
    EXPECT_FALSE(fits_tga(wal_test_header("a", 1, 65536)));
}
