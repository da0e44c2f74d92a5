// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/quantise/colour_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/perceptual/cie_lab.h"
#include "core/quantise/quantise.h"

using namespace walsmith;

namespace {

const Palette& palette = builtin_q2_palette;

struct Mode {
    const char* name;
    ColourChoice choice;
};
const Mode kModes[] = {{"perceptual", {MatchRule::perceptual, 0}},
                       {"dither 50", {MatchRule::rgb, 50}},
                       {"dither 100", {MatchRule::rgb, 100}},
                       {"perceptual dither 100", {MatchRule::perceptual, 100}}};

// 24- or 32-bit pixels (blue, green, red[, alpha]) in TGA order, from RGB(A) colours.
void put(std::vector<uint8_t>& pixels, uint8_t r, uint8_t g, uint8_t b, int alpha = -1) {
    pixels.insert(pixels.end(), {b, g, r});
    if (alpha >= 0) {
        pixels.push_back(static_cast<uint8_t>(alpha));
    }
}

// Level 0 by a mode.
struct Chooser {
    ColorMatcher rgb{palette};
    PerceptualMatcher perceptual{palette};

    std::vector<uint8_t> level0(const std::vector<uint8_t>& pixels, unsigned pixel_size,
                                uint32_t width, uint32_t height, PixelRule rule,
                                ColourChoice choice) {
        const ColorMatcher& opaque = opaque_matcher(rgb, choice);
        MatchCache defaults(opaque, uint64_t{width} * height);
        const MipAlpha alpha =
            rule == PixelRule::colour ? MipAlpha::colour : MipAlpha::transparent255;
        TextureColours colours(opaque, &perceptual, choice, alpha, defaults,
                               uint64_t{width} * height);
        return choose_level0(pixels, pixel_size, width, height, rule, 255, colours);
    }
};

}  // namespace

// Every colour of the palette keeps the default's index in every mode, but entry 255's, which
// takes its nearest entry below it: 255 is for holes alone there.
TEST(ColourChoice, PaletteColoursKeepTheirIndexInEveryMode) {
    std::vector<uint8_t> pixels;
    for (size_t e = 0; e < kPaletteEntries; ++e) {
        put(pixels, palette[e * 3], palette[e * 3 + 1], palette[e * 3 + 2]);
    }
    Chooser chooser;
    const ColorMatcher rgb(palette);
    std::vector<uint8_t> expected = quantise_pixels(pixels, 3, PixelRule::colour, 255, rgb);
    ASSERT_EQ(expected.back(), kCutoutIndex);
    expected.back() = rgb.below_cutout().nearest(palette[765], palette[766], palette[767]);
    ASSERT_NE(expected.back(), kCutoutIndex);
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        EXPECT_EQ(chooser.level0(pixels, 3, 16, 16, PixelRule::colour, mode.choice), expected);
    }
}

// An area of one palette colour beside a gradient stays that one index: error from the
// gradient does not reach it. The gradient does dither, mixing entries, and its mean colour
// in linear light comes closer to the source's than the undithered one.
TEST(ColourChoice, DitheringMixesAGradientAndLeavesAPaletteColourFlat) {
    const uint32_t width = 64;
    const uint32_t height = 32;
    const uint8_t flat = 40;  // a palette entry
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            if (x < width / 2) {
                put(pixels, palette[flat * 3], palette[flat * 3 + 1], palette[flat * 3 + 2]);
            } else {
                put(pixels, static_cast<uint8_t>(100 + x), 90, static_cast<uint8_t>(60 + y));
            }
        }
    }
    Chooser chooser;
    const auto mean_error = [&](const std::vector<uint8_t>& indices) {
        double sums[3] = {0, 0, 0};
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = width / 2; x < width; ++x) {
                const size_t i = size_t{y} * width + x;
                for (size_t c = 0; c < 3; ++c) {
                    sums[c] += kSrgbLinear[palette[indices[i] * 3u + c]] -
                               kSrgbLinear[pixels[i * 3 + 2 - c]];
                }
            }
        }
        return std::hypot(sums[0], sums[1], sums[2]);
    };
    const std::vector<uint8_t> plain =
        chooser.level0(pixels, 3, width, height, PixelRule::colour, {MatchRule::rgb, 0});
    for (const Mode& mode : kModes) {
        if (mode.choice.dither == 0) {
            continue;
        }
        SCOPED_TRACE(mode.name);
        const std::vector<uint8_t> indices =
            chooser.level0(pixels, 3, width, height, PixelRule::colour, mode.choice);
        std::set<uint8_t> left;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width / 2; ++x) {
                left.insert(indices[size_t{y} * width + x]);
            }
        }
        EXPECT_EQ(left, std::set<uint8_t>{flat});
        EXPECT_LT(mean_error(indices), mean_error(plain) / 2);
    }
}

// Under the cutout rule, holes stay index 255 and no opaque pixel becomes 255, even one
// whose colour lies next to entry 255's, where the default's nearest entry is 255; pixels
// beside the holes are chosen as without them (no error crosses a hole).
TEST(ColourChoice, CutoutHolesStayHolesAndOpaquePixelsNeverBecomeTheCutout) {
    const uint32_t width = 32;
    const uint32_t height = 16;
    const uint8_t* cutout = &palette[kCutoutIndex * 3];
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const bool hole = (x / 4 + y / 4) % 2 == 0;
            const bool near_cutout = x % 3 == 0;
            put(pixels, static_cast<uint8_t>(near_cutout ? cutout[0] + 1 : 60 + 4 * x),
                near_cutout ? cutout[1] : static_cast<uint8_t>(50 + 3 * y),
                near_cutout ? cutout[2] : 70, hole ? 0 : 255);
        }
    }
    Chooser chooser;
    ASSERT_EQ(nearest_palette_index(cutout[0] + 1, cutout[1], cutout[2], palette), kCutoutIndex);
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        const std::vector<uint8_t> indices =
            chooser.level0(pixels, 4, width, height, PixelRule::cutout, mode.choice);
        for (size_t i = 0; i < indices.size(); ++i) {
            const bool hole = pixels[i * 4 + 3] == 0;
            EXPECT_EQ(indices[i] == kCutoutIndex, hole) << i;
        }
    }
}
