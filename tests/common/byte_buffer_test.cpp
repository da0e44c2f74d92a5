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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> pixels = c.pixels;
        flip_rows(pixels.data(), c.width, c.height);
        EXPECT_EQ(pixels, c.expected);
    }
}
