// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "core/mips/mip_chain.h"
#include "core/mips/mip_filter.h"
#include "core/palette/nearest_color.h"
#include "support/palette_fixtures.h"
#include "support/tie_palettes.h"

using namespace walsmith;

namespace {

// Holds the fast mip filter to the reference filter, byte for byte. Single levels are built from a
// set of images by both filters, for several palettes and both alpha rules, and the outputs are
// compared as whole vectors. Another test builds complete chains with a fast and a reference
// matcher and also covers hole masks. The images are chosen to mix fresh blocks with repeated
// ones, and the generators have fixed seeds, so a failure can be repeated.
struct ImageCase {
    std::string what;
    uint32_t width, height;
    std::vector<uint8_t> pixels;
};

// One generator feeds the random images first and the image with many 255s last, so adding or
// reordering cases changes the pixels of those that draw after them.
std::vector<ImageCase> image_cases() {
    std::vector<ImageCase> cases;
    std::mt19937 generator(41);
    // Besides the even square there is a size odd in both directions, where a last row and column
    // have no partner, and one that is a single block wide.
    for (const auto& [w, h] : {std::pair{64u, 64u}, std::pair{131u, 37u}, std::pair{2u, 90u}}) {
        ImageCase random{"random " + std::to_string(w) + "x" + std::to_string(h), w, h, {}};
        for (uint32_t i = 0; i < w * h; ++i) {
            random.pixels.push_back(static_cast<uint8_t>(generator()));
        }
        cases.push_back(std::move(random));
    }
    // Every index as a flat image: each block repeats the one before it.
    ImageCase flat{"flat images side by side", 512, 4, {}};
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 512; ++x) {
            // Columns 0 and 1 get index 0 and columns 510 and 511 get index 255, so each 2x2 block
            // holds one index and all 256 occur.
            flat.pixels.push_back(static_cast<uint8_t>(x / 2));
        }
    }
    cases.push_back(std::move(flat));
    // Runs of equal blocks broken by single different ones, in both rows of a block.
    ImageCase runs{"runs of blocks", 96, 6, {}};
    for (uint32_t y = 0; y < 6; ++y) {
        for (uint32_t x = 0; x < 96; ++x) {
            // Columns 5, 19, 33 and so on differ from the 77 around them. In the first row of
            // blocks, block 2 therefore holds 77, 0, 77, 40, and the six blocks after it are equal
            // again.
            runs.pixels.push_back(x % 14 == 5 ? static_cast<uint8_t>(y * 40) : 77);
        }
    }
    cases.push_back(std::move(runs));
    // A cutout-like image: 255 in most blocks, runs of it in some.
    ImageCase holes{"many 255s", 48, 20, {}};
    for (uint32_t i = 0; i < 48 * 20; ++i) {
        const uint32_t draw = generator() % 10;
        // Four draws in ten give 255, two give 30 and the rest a random index, which may itself be
        // 255.
        holes.pixels.push_back(draw < 4 ? 255 : static_cast<uint8_t>(draw < 6 ? 30 : generator()));
    }
    cases.push_back(std::move(holes));
    return cases;
}

constexpr MipAlpha kBothAlphas[] = {MipAlpha::colour, MipAlpha::transparent255};

const char* alpha_name(MipAlpha alpha) {
    return alpha == MipAlpha::colour ? "colour" : "transparent 255";
}

std::vector<uint8_t> fast_level(const ImageCase& image, const ColorMatcher& matcher,
                                MipAlpha alpha) {
    // The buffer is at least one byte longer than the level: 1025 bytes for a 64x64 image whose
    // next level has 1024. Both helpers use the same size and the same 0xAA filling, so the
    // vectors are equal only if the bytes beyond the level agree as well.
    std::vector<uint8_t> out(image.pixels.size() / 4 + 1, 0xAA);
    build_mip_level(image.pixels.data(), image.width, image.height, out.data(), matcher, alpha);
    return out;
}

// Takes the palette itself rather than a ColorMatcher, so the expected bytes do not depend on the
// matcher under test.
std::vector<uint8_t> reference_level(const ImageCase& image, const Palette& palette,
                                     MipAlpha alpha) {
    std::vector<uint8_t> out(image.pixels.size() / 4 + 1, 0xAA);
    build_mip_level_reference(image.pixels.data(), image.width, image.height, out.data(), palette,
                              alpha);
    return out;
}

}  // namespace

TEST(FastMipFilter, EqualsTheReferenceOnRandomAndFlatImages) {
    const std::vector<std::pair<const char*, Palette>> palettes = {
        {"quake2", builtin_q2_palette},
        {"kingpin", builtin_kp_palette},
        {"random", random_palette(8)},
        {"grey ramp", grey_ramp_palette()},
        {"duplicate pairs", duplicate_pairs_palette()},
    };
    const auto images = image_cases();
    for (const auto& [name, palette] : palettes) {
        // One matcher serves all images and both alpha rules of a palette, so anything it keeps
        // between calls must not alter later results.
        const ColorMatcher matcher(palette, MatchMethod::fast);
        for (const auto& image : images) {
            for (const MipAlpha alpha : kBothAlphas) {
                SCOPED_TRACE(std::string(name) + ", " + image.what + ", " + alpha_name(alpha));
                EXPECT_EQ(fast_level(image, matcher, alpha),
                          reference_level(image, palette, alpha));
            }
        }
    }
}

// The same entry point as the fast path, but the matcher's method has to make its output equal to
// the reference filter's.
TEST(FastMipFilter, ReferenceMatcherRunsTheReferenceFilter) {
    const Palette palette = random_palette(12);
    const ColorMatcher reference(palette, MatchMethod::reference);
    for (const auto& image : image_cases()) {
        for (const MipAlpha alpha : kBothAlphas) {
            SCOPED_TRACE(image.what + ", " + alpha_name(alpha));
            EXPECT_EQ(fast_level(image, reference, alpha), reference_level(image, palette, alpha));
        }
    }
}

TEST(FastMipFilter, WholeChainsAgree) {
    const ColorMatcher fast(builtin_q2_palette, MatchMethod::fast);
    const ColorMatcher reference(builtin_q2_palette, MatchMethod::reference);
    std::mt19937 generator(5);
    for (const auto& [w, h] : {std::pair{64u, 32u}, std::pair{24u, 40u}, std::pair{9u, 17u}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        std::vector<uint8_t> level0(w * h);
        // Smooth stretches with noise and holes, so both repeated and fresh blocks occur.
        for (uint32_t i = 0; i < level0.size(); ++i) {
            const uint32_t draw = generator() % 8;
            // One pixel in eight is noise, one is 255, and the others rise by 1 every 50 pixels
            // from 40, reaching 80 at the end of the 64x32 image.
            level0[i] = static_cast<uint8_t>(draw == 0   ? generator()
                                             : draw == 1 ? 255
                                                         : 40 + i / 50);
        }
        for (const MipAlpha alpha : kBothAlphas) {
            SCOPED_TRACE(alpha_name(alpha));
            const auto from_fast = build_mip_chain(level0, w, h, fast, alpha);
            const auto from_reference = build_mip_chain(level0, w, h, reference, alpha);
            // The chains must exist before they are dereferenced below, hence an assertion that
            // ends the test.
            ASSERT_TRUE(from_fast && from_reference);
            EXPECT_EQ(*from_fast, *from_reference);
        }
        // Holes as a mask, where half the pixels of index 255 are opaque, that colour.
        std::vector<uint8_t> holes(level0.size());
        for (size_t i = 0; i < holes.size(); ++i) {
            // Only pixels of index 255 at even positions become holes, so the same index is a hole
            // in one place and a colour in another. A filter that looked at the index alone would
            // fail here.
            holes[i] = level0[i] == 255 && i % 2 == 0 ? 1 : 0;
        }
        const auto masked_fast =
            build_mip_chain(level0, w, h, fast, MipAlpha::transparent255, nullptr, holes);
        const auto masked_reference =
            build_mip_chain(level0, w, h, reference, MipAlpha::transparent255, nullptr, holes);
        ASSERT_TRUE(masked_fast && masked_reference);
        EXPECT_EQ(*masked_fast, *masked_reference);
        // A mask of no holes is the colour rule.
        const auto unmasked = build_mip_chain(level0, w, h, fast, MipAlpha::transparent255, nullptr,
                                              std::vector<uint8_t>(level0.size(), 0));
        // Index 255 occurs in level0, so the two chains can agree only if the mask of zeros, and
        // not the index, decides what is a hole.
        const auto as_colour = build_mip_chain(level0, w, h, fast, MipAlpha::colour);
        ASSERT_TRUE(unmasked && as_colour);
        EXPECT_EQ(*unmasked, *as_colour);
    }
}
