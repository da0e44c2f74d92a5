// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/thumbnail.h"

#include <algorithm>

namespace walsmith {

// Decides whether a picture exceeds the page's limit and shrinks it by averaging square blocks of
// pixels. One whole factor serves both sides, which keeps the proportions apart from rounding.
// `max_side` must not be 0, as make_thumbnail divides by it.
bool needs_thumbnail(const RgbaImage& image, uint32_t max_side) {
    return image.width > max_side || image.height > max_side;
}

RgbaImage make_thumbnail(const RgbaImage& image, uint32_t max_side) {
    const uint32_t longest = std::max(image.width, image.height);
    // Rounded up: a 600 x 300 picture with a limit of 256 gets factor 3 and becomes 200 x 100.
    const uint32_t factor = std::max<uint32_t>(1, (longest + max_side - 1) / max_side);
    RgbaImage small;
    // Rounding up keeps a partial block at the right or bottom edge: 257 pixels at factor 2 give
    // 129, the last from a single column.
    small.width = (image.width + factor - 1) / factor;
    small.height = (image.height + factor - 1) / factor;
    small.pixels.resize(rgba_pixel_count(small) * 4);
    for (uint32_t y = 0; y < small.height; ++y) {
        for (uint32_t x = 0; x < small.width; ++x) {
            uint64_t sums[4] = {0, 0, 0, 0};
            uint64_t cells = 0;
            const uint32_t y_end = std::min(image.height, (y + 1) * factor);
            const uint32_t x_end = std::min(image.width, (x + 1) * factor);
            for (uint32_t sy = y * factor; sy < y_end; ++sy) {
                for (uint32_t sx = x * factor; sx < x_end; ++sx) {
                    const uint8_t* px =
                        &image.pixels[(static_cast<uint64_t>(sy) * image.width + sx) * 4];
                    for (int c = 0; c < 3; ++c) {
                        sums[c] += static_cast<uint64_t>(px[c]) * px[3];
                    }
                    sums[3] += px[3];
                    ++cells;
                }
            }
            uint8_t* out = &small.pixels[(static_cast<uint64_t>(y) * small.width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // A wholly transparent block has no weight to divide by and becomes black with
                // alpha 0. Adding half the divisor rounds to nearest.
                out[c] = sums[3] == 0 ? 0 : static_cast<uint8_t>((sums[c] + sums[3] / 2) / sums[3]);
            }
            out[3] = static_cast<uint8_t>((sums[3] + cells / 2) / cells);
        }
    }
    return small;
}

}  // namespace walsmith
