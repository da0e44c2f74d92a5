// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/thumbnail.h"

#include <gtest/gtest.h>

using namespace walsmith;

TEST(Thumbnail, ReducesByAWholeFactorToFitTheSide) {
    struct Case {
        uint32_t width;
        uint32_t height;
        uint32_t small_width;
        uint32_t small_height;
    };
    // The factor is the smallest whole number that brings the longer side to 256 or less, and the
    // sides round up. For 600 x 300 it is 3; for 10 x 2000 it is 8, and 10 / 8 becomes 2.
    const std::vector<Case> cases = {
        {256, 256, 256, 256},                         // fits: kept
        {257, 10, 129, 5},                            // factor 2, partial blocks at the edges count
        {1024, 512, 256, 128}, {600, 300, 200, 100},  // factor 3
        {10, 2000, 2, 250},                           // factor 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // All bytes are 9, so any average must be 9 again. Dividing a partial edge block by the
        // full block's area would give less.
        RgbaImage image{c.width, c.height,
                        std::vector<uint8_t>(uint64_t{c.width} * c.height * 4, 9)};
        EXPECT_EQ(needs_thumbnail(image), c.width > 256 || c.height > 256);
        const RgbaImage small = make_thumbnail(image);
        EXPECT_EQ(small.width, c.small_width);
        EXPECT_EQ(small.height, c.small_height);
        EXPECT_EQ(small.pixels,
                  std::vector<uint8_t>(uint64_t{c.small_width} * c.small_height * 4, 9));
    }
}

TEST(Thumbnail, AveragesBlocksWeightedByAlpha) {
    // One 2 x 2 block: a cut-out black pixel must not darken the three opaque ones.
    RgbaImage image{2, 2, {0, 0, 0, 0, 200, 100, 40, 255, 100, 50, 20, 255, 0, 0, 60, 255}};
    // A limit of 1 forces factor 2, so all four pixels fall into one block.
    const RgbaImage small = make_thumbnail(image, 1);
    ASSERT_EQ(small.width, 1u);
    // Red is (200 + 100 + 0) / 3 = 100; an unweighted mean would give 75. Alpha is averaged over
    // all four pixels: 765 / 4 = 191.
    EXPECT_EQ(small.pixels, (std::vector<uint8_t>{100, 50, 40, 191}));
}
