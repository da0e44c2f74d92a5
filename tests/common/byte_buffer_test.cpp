// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/byte_buffer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace walsmith;

TEST(FlipRows, SwapsRowsAroundTheMiddle) {
    struct FlipCase {
        const char* what;
        uint32_t width, height;
        std::vector<uint8_t> pixels, expected;
    };
    // The empty images matter as much as the full ones: with height 0 a last row computed as
    // height - 1 would wrap around, and with no pixels the data pointer may be null.
    const std::vector<FlipCase> cases = {
        {"even height", 2, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {7, 8, 5, 6, 3, 4, 1, 2}},
        {"odd height keeps the middle row",
         3,
         3,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {7, 8, 9, 4, 5, 6, 1, 2, 3}},
        {"height 1", 4, 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"width 1", 1, 3, {1, 2, 3}, {3, 2, 1}},
        {"width 0", 0, 3, {}, {}},
        {"height 0", 3, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> pixels = c.pixels;
        flip_rows(pixels.data(), c.width, c.height);
        EXPECT_EQ(pixels, c.expected);
    }
}

// Rows longer than the swap's buffer go through it a piece at a time.
TEST(FlipRows, SwapsRowsLongerThanItsBuffer) {
    // 8197 bytes, which is two stretches of 4096 and a tail of 5, so the short last piece is
    // exercised too.
    constexpr uint64_t kRow = 4096 * 2 + 5;
    std::vector<uint8_t> pixels(kRow * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The row number is added so that the rows differ: they start with 0, 36 and 72.
        pixels[i] = static_cast<uint8_t>(i * 7 + i / kRow);
    }
    // Built as last row, middle row, first row, since three rows leave the middle one in place.
    std::vector<uint8_t> expected(pixels.begin() + 2 * kRow, pixels.end());
    expected.insert(expected.end(), pixels.begin() + kRow, pixels.begin() + 2 * kRow);
    expected.insert(expected.end(), pixels.begin(), pixels.begin() + kRow);
    flip_rows(pixels.data(), kRow, 3);
    EXPECT_EQ(pixels, expected);
}
