// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "core/mips/mip_chain.h"
#include "core/mips/mip_filter.h"
#include "core/palette/nearest_color.h"
#include "support/palette_fixtures.h"

using namespace walsmith;

namespace {

// The filter written out once more, straight from its definition: the gamma-correct average
// of the channel values of the block's pixels that count.
int expected_channel(const std::vector<int>& values) {
    // The mean is taken on the linear values: 0 and 255 become 0.0 and 1.0, so two of each average
    // to 0.5. The list must hold at least one value, or this would divide zero by zero.
    double sum = 0.0;
    for (const int e : values) {
        volatile double base = e / 255.0;  // pow at run time, not the compiler's own
        sum += std::pow(base, 2.2);
    }
    const double average = sum / static_cast<double>(values.size());
    // The exponent 1/2.2 leads back to the 0 to 255 scale, and the cast truncates instead of
    // rounding: 0.5 gives about 186.08 and so 186, 0.75 gives about 223.7 and still 223.
    return static_cast<int>(std::pow(average, 0.45454545454545453) * 255.0) & 0xFF;
}

// Averages red, green and blue separately and only then looks up one palette entry. The span holds
// just the pixels that count, so a caller may pass three of a block's four.
uint8_t expected_pixel(const Palette& palette, std::span<const uint8_t> pixels) {
    int channels[3];
    for (size_t c = 0; c < 3; ++c) {
        std::vector<int> values;
        for (const uint8_t pixel : pixels) {
            values.push_back(palette[pixel * 3u + c]);
        }
        channels[c] = expected_channel(values);
    }
    return nearest_palette_index(channels[0], channels[1], channels[2], palette);
}

uint8_t filter_block(const ColorMatcher& matcher, std::array<uint8_t, 4> block,
                     MipAlpha alpha = MipAlpha::colour) {
    // None of the block cases expects this value, so a filter that wrote nothing would be noticed.
    uint8_t destination = 0xAA;
    build_mip_level(block.data(), 2, 2, &destination, matcher, alpha);
    return destination;
}

// The level must have pixels: an empty one would divide zero by zero.
double transparent_share(const std::vector<uint8_t>& level) {
    return static_cast<double>(std::count(level.begin(), level.end(), kCutoutIndex)) /
           static_cast<double>(level.size());
}

// One 2x2 block and the pixel it must give.
struct BlockCase {
    const char* what;
    std::array<uint8_t, 4> block;
    uint8_t expected;
};

}  // namespace

TEST(BuildMipLevel, KnownBlocksOnAGreyRamp) {
    const Palette palette = grey_ramp_palette();
    const ColorMatcher matcher(palette);
    const std::vector<BlockCase> cases = {
        {"black", {0, 0, 0, 0}, 0},
        {"white", {255, 255, 255, 255}, 255},
        {"half black half white", {0, 0, 255, 255}, 186},
        {"one black", {0, 255, 255, 255}, 223},
        {"one white", {255, 0, 0, 0}, 135},
        {"ramp", {10, 20, 30, 40}, 27},
        // A flat block can come out one lower: the truncation of 1.9999999999999996.
        {"flat 2 drops to 1", {2, 2, 2, 2}, 1},
        {"flat 21 stays", {21, 21, 21, 21}, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The literal is held against the formula first, so an error in the helper can't hide
        // behind an equal one in the filter.
        EXPECT_EQ(expected_pixel(palette, c.block), c.expected);
        EXPECT_EQ(filter_block(matcher, c.block), c.expected);
    }
}

TEST(BuildMipLevel, EveryBlockOfARandomPalette) {
    const Palette palette = random_palette(7);
    const ColorMatcher matcher(palette);
    // 6 x 4 source, rows of 6 bytes: destination 3 x 2.
    const std::vector<uint8_t> source = {
        3,   77,  200, 9,   140, 255,  //
        0,   18,  64,  91,  33,  120,  //
        250, 251, 5,   6,   7,   8,    //
        100, 101, 102, 103, 104, 105,  //
    };
    std::vector<uint8_t> destination(6, 0xAA);
    build_mip_level(source.data(), 6, 4, destination.data(), matcher, MipAlpha::colour);
    for (size_t y = 0; y < 2; ++y) {
        for (size_t x = 0; x < 3; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            // Top left pixel of the source block; the pixel below it is one row of 6 further on.
            // Destination pixel 1,1 has at = 12 + 2 = 14 and reads bytes 14, 15, 20 and 21, which
            // are 5, 6, 102 and 103.
            const size_t at = 2 * y * 6 + 2 * x;
            const std::array<uint8_t, 4> block = {source[at], source[at + 1], source[at + 6],
                                                  source[at + 7]};
            EXPECT_EQ(destination[y * 3 + x], expected_pixel(palette, block));
        }
    }
}

TEST(BuildMipLevel, OddSidesLeaveTheLastColumnAndRowOut) {
    const Palette palette = grey_ramp_palette();
    const ColorMatcher matcher(palette);
    // 5 x 3 source: destination 2 x 1 from rows 0 and 1, columns 0..3.
    std::vector<uint8_t> source = {
        0,   255, 255, 255, 9,  //
        0,   255, 0,   0,   9,  //
        200, 200, 200, 200, 9,  //
    };
    // One byte more than the 2 x 1 result, so that a write past it would show. Both blocks are
    // half black and half white, hence 186 twice.
    std::vector<uint8_t> destination(3, 0xAA);
    build_mip_level(source.data(), 5, 3, destination.data(), matcher, MipAlpha::colour);
    EXPECT_EQ(destination, (std::vector<uint8_t>{186, 186, 0xAA}));

    for (uint8_t& pixel : source) {
        pixel = 0;
    }
    std::vector<uint8_t> untouched(4, 0xAA);
    // A side of 1 or 0 halves to 0, so there is no destination pixel and the buffer must stay as
    // it was.
    build_mip_level(source.data(), 1, 4, untouched.data(), matcher, MipAlpha::colour);
    build_mip_level(source.data(), 4, 1, untouched.data(), matcher, MipAlpha::colour);
    build_mip_level(source.data(), 0, 4, untouched.data(), matcher, MipAlpha::colour);
    EXPECT_EQ(untouched, std::vector<uint8_t>(4, 0xAA));
}

TEST(BuildMipChain, FiltersBottomUpThenFlipsEveryLevel) {
    const Palette palette = grey_ramp_palette();
    const ColorMatcher matcher(palette);
    // 4 x 4 in file order: the bottom two rows white, the top two black.
    std::vector<uint8_t> level0 = {
        255, 255, 255, 255,  //
        255, 255, 255, 255,  //
        0,   0,   0,   0,    //
        0,   0,   0,   0,    //
    };
    const auto chain = build_mip_chain(level0, 4, 4, matcher, MipAlpha::colour);
    ASSERT_TRUE(chain);
    // Each level comes out with its rows in reverse order, so the black rows stored last now lead,
    // here and in level 1.
    EXPECT_EQ((*chain)[0], (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255,
                                                 255, 255, 255}));
    EXPECT_EQ((*chain)[1], (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ((*chain)[2], (std::vector<uint8_t>{186}));
    EXPECT_TRUE((*chain)[3].empty());
}

TEST(BuildMipChain, LevelSizesAndZeroSurplus) {
    struct ChainCase {
        uint32_t width, height;
        std::array<size_t, 4> sizes;
    };
    const Palette palette = random_palette(3);
    const ColorMatcher matcher(palette);
    // Each size is the level 0 area divided by 4 per level and rounded down, not the product of
    // the halved sides. For 1 x 8, level 1 gets 8 / 4 = 2 bytes although 1 >> 1 is 0 and it has no
    // pixels, so both bytes must be zero.
    const std::vector<ChainCase> cases = {
        {16, 16, {256, 64, 16, 4}}, {8, 8, {64, 16, 4, 1}},  {4, 4, {16, 4, 1, 0}},
        {2, 2, {4, 1, 0, 0}},       {1, 1, {1, 0, 0, 0}},    {0, 5, {0, 0, 0, 0}},
        {1, 8, {8, 2, 0, 0}},       {12, 4, {48, 12, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<uint8_t> level0(c.sizes[0]);
        for (size_t i = 0; i < level0.size(); ++i) {
            level0[i] = static_cast<uint8_t>(i * 37 + 11);
        }
        const auto chain = build_mip_chain(level0, c.width, c.height, matcher, MipAlpha::colour);
        ASSERT_TRUE(chain);
        for (size_t level = 0; level < 4; ++level) {
            ASSERT_EQ((*chain)[level].size(), c.sizes[level]) << "level " << level;
            // Bytes past the level's pixels are zero.
            const size_t pixels = size_t{c.width >> level} * (c.height >> level);
            for (size_t at = pixels; at < c.sizes[level]; ++at) {
                EXPECT_EQ((*chain)[level][at], 0) << "level " << level << " byte " << at;
            }
        }
    }
}

// Tells filtering before the flip from filtering after it. The block is taken from rows 0 and 1 as
// stored, 10, 20, 30 and 40, which gives 27; after a flip it would be 250, 250, 30 and 40 and come
// out far brighter.
TEST(BuildMipChain, ThreeByThreeUsesTheBottomOfThePicture) {
    const Palette palette = grey_ramp_palette();
    const ColorMatcher matcher(palette);
    // Stored rows, bottom of the picture first.
    const std::vector<uint8_t> level0 = {
        10,  20,  250,  //
        30,  40,  250,  //
        250, 250, 250,  //
    };
    const auto chain = build_mip_chain(level0, 3, 3, matcher, MipAlpha::colour);
    ASSERT_TRUE(chain);
    EXPECT_EQ((*chain)[0], (std::vector<uint8_t>{250, 250, 250, 30, 40, 250, 10, 20, 250}));
    // 9 / 4 gives two bytes for the single pixel, hence the zero after 27, and 9 / 16 leaves level
    // 2 empty.
    EXPECT_EQ((*chain)[1], (std::vector<uint8_t>{27, 0}));
    EXPECT_TRUE((*chain)[2].empty());
    EXPECT_TRUE((*chain)[3].empty());
}

// One byte under and one over the 4 x 4 = 16 that the sides call for: the size must match exactly.
TEST(BuildMipChain, RefusesALevel0OfTheWrongSize) {
    const ColorMatcher matcher(grey_ramp_palette());
    EXPECT_FALSE(build_mip_chain(std::vector<uint8_t>(15), 4, 4, matcher, MipAlpha::colour));
    EXPECT_FALSE(build_mip_chain(std::vector<uint8_t>(17), 4, 4, matcher, MipAlpha::colour));
}

TEST(CutoutMips, ABlockByItsTransparentShare) {
    // Entry 255 is white here, a colour that must not reach an opaque pixel.
    const Palette palette = grey_ramp_palette();
    const std::vector<uint8_t> three = {10, 20, 30};
    const std::vector<BlockCase> cases = {
        {"none transparent: as the colour rule", {10, 20, 30, 40}, 27},
        {"one: the average of the other three", {10, 255, 20, 30}, expected_pixel(palette, three)},
        {"two", {255, 10, 20, 255}, 255},
        {"three", {255, 255, 40, 255}, 255},
        {"four", {255, 255, 255, 255}, 255},
    };
    // The share rule must hold whichever way the nearest colour is searched. One transparent pixel
    // of four leaves the result opaque, two are enough for 255.
    for (const MatchMethod method : {MatchMethod::fast, MatchMethod::reference}) {
        const ColorMatcher matcher(palette, method);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(filter_block(matcher, c.block, MipAlpha::transparent255), c.expected);
        }
    }
    // Pins the value the second case took from the helper: 10, 20 and 30 average to about 21.9,
    // truncated to 21.
    EXPECT_EQ(expected_pixel(palette, three), 21);
}

TEST(CutoutMips, SharesCarryAlongASerpentinePath) {
    struct PathCase {
        const char* what;
        uint32_t width, height;
        std::vector<uint8_t> source, expected;
    };
    // The expected pixels follow a running sum of shares that gives 255 on reaching one half and
    // then drops by 1. Quarter blocks: 0.25 is opaque, 0.5 is transparent and leaves -0.5, then
    // -0.25 and 0 are opaque. In the first case the second row is walked from right to left, so
    // its 255, 0, 255, 0 is stored as 0, 255, 0, 255.
    const std::vector<PathCase> cases = {
        {"half-transparent blocks alternate like a checkerboard",
         8,
         4,
         {
             255, 255, 255, 255, 255, 255, 255, 255,  //
             0,   0,   0,   0,   0,   0,   0,   0,    //
             255, 255, 255, 255, 255, 255, 255, 255,  //
             0,   0,   0,   0,   0,   0,   0,   0,    //
         },
         {255, 0, 255, 0, 0, 255, 0, 255}},
        {"quarter-transparent blocks: every fourth turns transparent",
         8,
         2,
         {
             255, 0, 255, 0, 255, 0, 255, 0,  //
             0, 0, 0, 0, 0, 0, 0, 0,          //
         },
         {0, 255, 0, 0}},
    };
    const ColorMatcher matcher(grey_ramp_palette());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> destination(c.expected.size(), 0xAA);
        build_mip_level(c.source.data(), c.width, c.height, destination.data(), matcher,
                        MipAlpha::transparent255);
        EXPECT_EQ(destination, c.expected);
    }
}

TEST(CutoutMips, AGrateKeepsItsTransparentShareInEveryLevel) {
    // 64 x 64: bars two pixels wide around 4 x 4 holes, one pixel off the 2 x 2 blocks, so
    // that most blocks are part hole, part bar.
    std::vector<uint8_t> level0(64 * 64);
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            // Along one axis pixel 0 is bar, 1 to 4 are hole, 5 and 6 are bar and so on, which
            // makes 43 of 64 hole. A pixel is transparent only where both axes are hole: 43 * 43
            // of 4096, about 0.451.
            const bool bar = (x + 1) % 6 < 2 || (y + 1) % 6 < 2;
            level0[y * 64 + x] = bar ? 40 : kCutoutIndex;
        }
    }
    const double share0 = transparent_share(level0);
    ASSERT_NEAR(share0, 0.45, 0.01);
    const ColorMatcher matcher(grey_ramp_palette());
    const auto chain = build_mip_chain(level0, 64, 64, matcher, MipAlpha::transparent255);
    ASSERT_TRUE(chain);
    for (size_t level = 1; level < 4; ++level) {
        EXPECT_NEAR(transparent_share((*chain)[level]), share0, 0.15) << "level " << level;
        // The opaque pixels have the bars' colour.
        for (const uint8_t pixel : (*chain)[level]) {
            // Truncation can lower a flat block by one, as with the 2 that drops to 1 above, so
            // the bars need a colour that comes back unchanged through all three levels.
            ASSERT_TRUE(pixel == kCutoutIndex || pixel == 40) << "level " << level;
        }
    }
}
