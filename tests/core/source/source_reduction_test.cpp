// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/source/source_reduction.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// The pixels of a source whose blocks are given one after another (factor x factor pixels
// each, in row order), laid out as rows of `blocks_across` blocks.
Bytes source_of_blocks(const std::vector<Bytes>& blocks, uint32_t factor, uint32_t blocks_across,
                       unsigned pixel_size) {
    const uint32_t width = factor * blocks_across;
    const uint32_t rows = factor * static_cast<uint32_t>(blocks.size() / blocks_across);
    Bytes pixels(size_t{width} * rows * pixel_size);
    for (size_t b = 0; b < blocks.size(); ++b) {
        const size_t bx = b % blocks_across;
        const size_t by = b / blocks_across;
        for (size_t i = 0; i < size_t{factor} * factor; ++i) {
            const size_t x = bx * factor + i % factor;
            const size_t y = by * factor + i / factor;
            for (size_t c = 0; c < pixel_size; ++c) {
                pixels[(y * width + x) * pixel_size + c] = blocks[b][i * pixel_size + c];
            }
        }
    }
    return pixels;
}

Bytes repeated(const Bytes& pixel, size_t count) {
    Bytes bytes;
    for (size_t i = 0; i < count; ++i) {
        bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    }
    return bytes;
}

Bytes joined(const Bytes& a, const Bytes& b) {
    Bytes bytes = a;
    bytes.insert(bytes.end(), b.begin(), b.end());
    return bytes;
}

// The channel value of a linear mean, by the definition: the v whose (v / 255)^2.2 is
// nearest.
uint8_t value_of(double linear) {
    int best = 0;
    for (int v = 1; v < 256; ++v) {
        if (std::abs(std::pow(v / 255.0, 2.2) - linear) <
            std::abs(std::pow(best / 255.0, 2.2) - linear)) {
            best = v;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

// Worked by hand: black and white half and half are 0.5 in linear light, which lies between
// (186 / 255)^2.2 = 0.4995 and (187 / 255)^2.2 = 0.5054, so 186; one black in four is 0.75,
// between 0.7447 (223) and 0.7515 (224), so 224; one channel in four 0.25, between 0.2465
// (135) and 0.2506 (136), so 136. A block of one colour keeps it.
TEST(ReduceSource, BlocksAveragedInLinearLightByHand) {
    const Bytes black = {0, 0, 0};
    const Bytes white = {255, 255, 255};
    const Bytes grey = {100, 150, 200};
    const std::vector<Bytes> blocks = {
        joined(repeated(black, 2), repeated(white, 2)), joined(black, repeated(white, 3)),
        repeated(grey, 4),
        Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0},  // one channel each, then black
    };
    const Bytes source = source_of_blocks(blocks, 2, 2, 3);
    const auto reduced = reduce_source(source, 3, 4, 4, 2, PixelRule::colour, 255);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(*reduced, (Bytes{186, 186, 186, 224, 224, 224, 100, 150, 200, 136, 136, 136}));
    EXPECT_EQ(value_of(0.5), 186);
    EXPECT_EQ(value_of(0.75), 224);
    EXPECT_EQ(value_of(0.25), 136);
}

TEST(ReduceSource, CutoutBlocksAreHolesWhenMostOfTheirPixelsAre) {
    const Bytes hole_red = {0, 0, 255, 0};
    const Bytes blue = {255, 0, 0, 255};
    const Bytes white = {255, 255, 255, 255};
    struct Case {
        const char* what;
        Bytes block;  // 4x4
        PixelRule rule;
        int threshold;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"9 holes of 16: a hole",
         joined(repeated(hole_red, 9), repeated(blue, 7)),
         PixelRule::cutout,
         255,
         {0, 0, 0, 0}},
        {"8 holes of 16: opaque, the colour of the opaque pixels alone",
         joined(repeated(hole_red, 8), repeated(blue, 8)),
         PixelRule::cutout,
         255,
         {255, 0, 0, 255}},
        {"white and blue half and half among the opaque ones",
         joined(repeated(hole_red, 4), joined(repeated(white, 6), repeated(blue, 6))),
         PixelRule::cutout,
         255,
         {255, 186, 186, 255}},
        {"the mask rule decides holes alike",
         joined(repeated(hole_red, 9), repeated(blue, 7)),
         PixelRule::mask,
         255,
         {0, 0, 0, 0}},
        {"alpha at the threshold is opaque",
         joined(repeated(Bytes{0, 0, 255, 128}, 9), repeated(blue, 7)),
         PixelRule::cutout,
         128,
         {value_of(7 / 16.0), 0, value_of(9 / 16.0), 255}},
        {"the colour rule averages every pixel and ignores alpha",
         joined(repeated(hole_red, 8), repeated(blue, 8)),
         PixelRule::colour,
         255,
         {186, 0, 186, 255}},
        {"threshold 0 makes no hole",
         repeated(hole_red, 16),
         PixelRule::cutout,
         0,
         {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reduced = reduce_source(c.block, 4, 4, 4, 4, c.rule, c.threshold);
        ASSERT_TRUE(reduced);
        EXPECT_EQ(*reduced, c.expected);
    }
}

TEST(ReduceSource, EveryMeanComesBackAsTheNearestValue) {
    // The mean of two values a and b of a channel, as a block of a, b, a, b has it.
    for (int a = 0; a < 256; a += 3) {
        for (int b = a; b < 256; b += 5) {
            const Bytes block = {static_cast<uint8_t>(a), 0, 0, static_cast<uint8_t>(b), 0, 0,
                                 static_cast<uint8_t>(a), 0, 0, static_cast<uint8_t>(b), 0, 0};
            const auto reduced = reduce_source(block, 3, 2, 2, 2, PixelRule::colour, 255);
            ASSERT_TRUE(reduced);
            const double mean = (std::pow(a / 255.0, 2.2) + std::pow(b / 255.0, 2.2)) / 2;
            ASSERT_EQ((*reduced)[0], value_of(mean)) << a << " and " << b;
        }
    }
}

TEST(ReduceSource, EveryFactorKeepsTheLayoutAndRowOrder) {
    for (const uint32_t factor : {2u, 4u, 8u}) {
        SCOPED_TRACE(factor);
        // Two blocks across, two down, each one grey level.
        std::vector<Bytes> blocks;
        for (const uint8_t level : {10, 60, 110, 160}) {
            blocks.push_back(repeated(Bytes{level, level, level}, size_t{factor} * factor));
        }
        const Bytes source = source_of_blocks(blocks, factor, 2, 3);
        const auto reduced =
            reduce_source(source, 3, 2 * factor, 2 * factor, factor, PixelRule::cutout, 255);
        ASSERT_TRUE(reduced);
        EXPECT_EQ(*reduced, (Bytes{10, 10, 10, 60, 60, 60, 110, 110, 110, 160, 160, 160}));
    }
}
