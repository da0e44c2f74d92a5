// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/texture_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/perceptual/ciede2000.h"
#include "runs/preview/level_paint.h"

using namespace walsmith;

namespace {

Palette test_palette() {
    Palette palette{};
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = static_cast<uint8_t>(i * 37 % 251);
    }
    const uint8_t entry255[3] = {255, 0, 255};
    std::copy(entry255, entry255 + 3, palette.begin() + 255 * 3);
    return palette;
}

struct Texture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;    // the source as shown
    std::vector<uint8_t> level0;  // top row first
};

// A source of random colours and alphas, and a level 0 of random indices, 255 among them.
Texture random_texture(uint32_t width, uint32_t height, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Texture t{width, height, {}, {}};
    for (uint32_t i = 0; i < width * height; ++i) {
        for (int c = 0; c < 3; ++c) {
            t.rgba.push_back(static_cast<uint8_t>(byte(random)));
        }
        const int kind = byte(random) % 4;
        t.rgba.push_back(kind == 0 ? 0 : kind == 1 ? 128 : 255);
        t.level0.push_back(byte(random) % 3 == 0 ? kCutoutIndex
                                                 : static_cast<uint8_t>(byte(random)));
    }
    return t;
}

PictureDifference measured(const Texture& t, const Palette& palette) {
    const SourceRows rows = [&t](uint32_t y, uint8_t* rgba) {
        std::copy_n(t.rgba.begin() + size_t{y} * t.width * 4, t.width * 4, rgba);
    };
    return level_difference(rows, t.level0, t.width, t.height, palette);
}

}  // namespace

// The figures are picture_difference's, of level 0 in the palette's colours, with the cutout's
// requested holes left out: a pixel at 255 that is not fully opaque in the source. An opaque
// pixel at 255 is compared with entry 255's colour, and a transparent one kept in a colour is
// compared like any other.
TEST(LevelDifference, IsThePictureDifferenceWithTheRequestedHolesLeftOut) {
    const Palette palette = test_palette();
    for (const auto& [width, height] : {std::pair{1u, 1u}, {5u, 4u}, {16u, 9u}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const Texture t = random_texture(width, height, width * 7 + height);
        std::vector<uint8_t> source;
        std::vector<uint8_t> result;
        std::vector<uint8_t> compared;
        for (size_t i = 0; i < t.level0.size(); ++i) {
            source.insert(source.end(), &t.rgba[i * 4], &t.rgba[i * 4 + 3]);
            const uint8_t index = t.level0[i];
            result.insert(result.end(), &palette[index * 3u], &palette[index * 3u + 3]);
            compared.push_back(index == kCutoutIndex && t.rgba[i * 4 + 3] != 255 ? 0 : 1);
        }
        const PictureDifference expected =
            picture_difference(source, result, compared, width, height);
        const PictureDifference d = measured(t, palette);
        EXPECT_EQ(d.compared, expected.compared);
        EXPECT_EQ(d.delta_e, expected.delta_e);
        EXPECT_EQ(d.blurred_delta_e, expected.blurred_delta_e);
    }

    // Every pixel cut out as asked: nothing compared; a level 0 too short: the same.
    const Texture holes{2, 1, {1, 2, 3, 0, 9, 9, 9, 128}, {255, 255}};
    EXPECT_EQ(measured(holes, palette).compared, 0u);
    const Texture short_level{2, 1, {1, 2, 3, 255, 9, 9, 9, 255}, {4}};
    EXPECT_EQ(measured(short_level, palette).compared, 0u);
    // An opaque 255 counts.
    const Texture opaque{1, 1, {255, 0, 245, 255}, {255}};
    EXPECT_EQ(measured(opaque, palette).compared, 1u);
    EXPECT_NEAR(measured(opaque, palette).delta_e,
                ciede2000(lab_from_srgb(255, 0, 245), lab_from_srgb(255, 0, 255)), 1e-9);
    EXPECT_EQ(cutout_pixels(std::vector<uint8_t>{255, 1, 255}), 2u);
}

TEST(LevelPaint, DrawsWithThePaletteAndClearsIndexTwoFiftyFive) {
    Palette palette{};
    const uint8_t entry1[3] = {13, 24, 30};
    std::copy(entry1, entry1 + 3, palette.begin() + 3);
    palette[255 * 3] = 255;
    palette[255 * 3 + 2] = 255;
    const RgbaImage painted = paint_level({1, 255, 0}, 3, 1, palette);
    const std::vector<uint8_t> expected = {13, 24, 30, 255, 255, 0, 255, 0, 0, 0, 0, 255};
    EXPECT_EQ(painted.pixels, expected);
}
