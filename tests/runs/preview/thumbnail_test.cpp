// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/thumbnail.h"

#include <gtest/gtest.h>

using namespace walsmith;

// The factor is the longer side divided by 256, rounded up, and both sides are then divided by it,
// rounding up again. For 10 x 2000 it is 8, which gives 2 x 250.
TEST(Thumbnail, ReducesByAWholeFactorToFitTheSide) {
    struct Case {
        uint32_t width;
        uint32_t height;
        uint32_t small_width;
        uint32_t small_height;
    };
    const std::vector<Case> cases = {
        {256, 256, 256, 256},                         // fits: kept
        {257, 10, 129, 5},                            // factor 2, partial blocks at the edges count
        {1024, 512, 256, 128}, {600, 300, 200, 100},  // factor 3
        {10, 2000, 2, 250},                           // factor 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // With all bytes at 9, alpha included, each average must be 9 too. Dividing a partial edge
        // block by the size of a full one would give less.
        RgbaImage image{c.width, c.height,
                        std::vector<uint8_t>(uint64_t{c.width} * c.height * 4, 9)};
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
    // A side of 1 forces factor 2. The clear pixel has no weight, so red is (200 + 100 + 0) / 3 =
    // 100, green 50 and blue 40. Alpha is averaged over all four pixels: 765 / 4 gives 191.
    const RgbaImage small = make_thumbnail(image, 1);
    ASSERT_EQ(small.width, 1u);
    EXPECT_EQ(small.pixels, (std::vector<uint8_t>{100, 50, 40, 191}));
}

TEST(Thumbnail, PixelsMayArriveInAnyOrderAndAsRuns) {
    // A 300 x 7 picture, reduced by 2: rows bottom first, each as two parts and a run.
    RgbaImage image{300, 7, {}};
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const bool run = x >= 200;
            image.pixels.insert(
                image.pixels.end(),
                {static_cast<uint8_t>(run ? 40 : x), static_cast<uint8_t>(y * 30),
                 static_cast<uint8_t>(run ? 7 : x ^ y), static_cast<uint8_t>(run ? 200 : 255)});
        }
    }
    ThumbnailMaker maker(image.width, image.height);
    // The unsigned y is tested before it is lowered, so the loop runs from 6 down to 0 and ends
    // without wrapping.
    for (uint32_t y = image.height; y-- > 0;) {
        const uint8_t* row = &image.pixels[uint64_t{y} * image.width * 4];
        // The parts cover 77 to 199, 0 to 76 and 200 to 299, so each pixel arrives once. The split
        // at 77 cuts through the block of columns 76 and 77, whose sums must survive between
        // calls.
        maker.add_pixels(y, 77, row + 77 * 4, 123, 4);
        maker.add_pixels(y, 0, row, 77, 4);
        maker.add_run(y, 200, row + 200 * 4, 100);
    }
    const RgbaImage whole = make_thumbnail(image);
    const RgbaImage streamed = maker.finish();
    EXPECT_EQ(streamed.width, 150u);
    EXPECT_EQ(streamed.height, 4u);
    EXPECT_EQ(streamed.pixels, whole.pixels);

    // Opaque RGB pixels count as alpha 255.
    ThumbnailMaker rgb(2, 1, 1);
    const uint8_t two[6] = {10, 20, 30, 30, 40, 50};
    rgb.add_pixels(0, 0, two, 2, 3);
    EXPECT_EQ(rgb.finish().pixels, (std::vector<uint8_t>{20, 30, 40, 255}));
}
