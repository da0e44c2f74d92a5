// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/quantise/quantise.h"

#include <random>

#include <gtest/gtest.h>

#include "core/palette/palette.h"

using namespace walsmith;

namespace {

// Pixels of `size` bytes: fresh colours, colours met before (also within one batch of the
// fast loop), and alpha 0 in every fifth pixel.
std::vector<uint8_t> mixed_pixels(size_t count, unsigned size) {
    std::mt19937 generator(static_cast<unsigned>(count * size));
    std::vector<uint8_t> pixels;
    for (size_t i = 0; i < count; ++i) {
        const bool again = i >= 3 && generator() % 3 == 0;
        for (unsigned c = 0; c < 3; ++c) {
            pixels.push_back(again ? pixels[pixels.size() - 3 * size]
                                   : static_cast<uint8_t>(generator()));
        }
        if (size == 4) {
            pixels.push_back(i % 5 == 0 ? 0 : 255);
        }
    }
    return pixels;
}

}  // namespace

TEST(QuantisePixels, FastMethodGivesTheReferenceIndicesForEveryRule) {
    const ColorMatcher fast(builtin_q2_palette, MatchMethod::fast);
    const ColorMatcher reference(builtin_q2_palette, MatchMethod::reference);
    // Lengths around the fast loop's batches, and 1, whose only pixel is also the last.
    for (const size_t count : {1u, 255u, 256u, 257u, 1000u}) {
        for (const unsigned size : {3u, 4u}) {
            const auto pixels = mixed_pixels(count, size);
            for (const PixelRule rule : {PixelRule::colour, PixelRule::cutout, PixelRule::mask}) {
                if (size == 3 && rule != PixelRule::colour) {
                    continue;  // only 32-bit images carry alpha
                }
                SCOPED_TRACE(testing::Message() << count << " pixels of " << size << " bytes, rule "
                                                << static_cast<int>(rule));
                EXPECT_EQ(quantise_pixels(pixels, size, rule, 128, fast),
                          quantise_pixels(pixels, size, rule, 128, reference));
            }
        }
    }
}
