// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/texture_measures.h"

#include <gtest/gtest.h>

#include "preview/level_paint.h"

using namespace walsmith;

namespace {

// Entries that are not set stay black, which makes index 0 a usable black. Entry 255 gets a
// visible magenta, so a test can tell whether index 255 was drawn as a colour or treated as a
// cut-out.
Palette test_palette() {
    Palette palette{};
    const uint8_t entry1[3] = {13, 24, 30};
    const uint8_t entry255[3] = {255, 0, 255};
    std::copy(entry1, entry1 + 3, palette.begin() + 3);
    std::copy(entry255, entry255 + 3, palette.begin() + 255 * 3);
    return palette;
}

// Lays the colours out in a single row, so colour i is compared with index i of the level.
RgbaImage pixels_of(const std::vector<std::array<uint8_t, 4>>& colours) {
    RgbaImage image{static_cast<uint32_t>(colours.size()), 1, {}};
    for (const auto& colour : colours) {
        image.pixels.insert(image.pixels.end(), colour.begin(), colour.end());
    }
    return image;
}

}  // namespace

TEST(ColourError, MeanAndMaximumEuclideanDistance) {
    const Palette palette = test_palette();
    // (10, 20, 30) against entry 1 (13, 24, 30) is 3-4-5: distance 5; black on black is 0.
    const RgbaImage source = pixels_of({{10, 20, 30, 255}, {0, 0, 0, 255}});
    // The distances are 5 and 0, so the mean is 5 / 2 = 2.5.
    const ColourError error = colour_error(source, {1, 0}, palette);
    EXPECT_EQ(error.compared, 2u);
    EXPECT_DOUBLE_EQ(error.mean, 2.5);
    EXPECT_DOUBLE_EQ(error.max, 5.0);
}

TEST(ColourError, WantedCutoutsAreLeftOutButOpaquePixelsAtTwoFiftyFiveCount) {
    const Palette palette = test_palette();
    const RgbaImage source = pixels_of({
        {1, 2, 3, 0},        // transparent and cut out: not compared
        {9, 9, 9, 128},      // half transparent and cut out: not compared
        {255, 0, 245, 255},  // opaque, nearest was 255: distance 10
        {3, 0, 4, 0},        // transparent but kept (alpha ignored): distance 5
    });
    // Index 255 alone does not exclude a pixel; its source must also be less than opaque. That
    // leaves distances 10 and 5, mean 7.5.
    const std::vector<uint8_t> level0 = {255, 255, 255, 0};
    const ColourError error = colour_error(source, level0, palette);
    EXPECT_EQ(error.compared, 2u);
    EXPECT_DOUBLE_EQ(error.mean, 7.5);
    EXPECT_DOUBLE_EQ(error.max, 10.0);
    // Counts all pixels with index 255, including the opaque one that was compared above: three,
    // not two.
    EXPECT_EQ(cutout_pixels(level0), 3u);

    const ColourError none = colour_error(pixels_of({{0, 0, 0, 0}}), {255}, palette);
    // With nothing to compare, the mean must be 0 and not the result of 0 / 0.
    EXPECT_EQ(none.compared, 0u);
    EXPECT_EQ(none.mean, 0.0);
}

TEST(LevelPaint, DrawsWithThePaletteAndClearsIndexTwoFiftyFive) {
    const Palette palette = test_palette();
    const RgbaImage painted = paint_level({1, 255, 0}, 3, 1, palette);
    // Index 255 becomes transparent black, ignoring its magenta entry; the other two pixels take
    // their palette colour with alpha 255.
    const std::vector<uint8_t> expected = {13, 24, 30, 255, 255, 0, 255, 0, 0, 0, 0, 255};
    EXPECT_EQ(painted.pixels, expected);
}
