// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace walsmith {

// A picture as it is shown: rows top first, four bytes per pixel (red, green, blue, alpha).
struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

inline uint64_t rgba_pixel_count(const RgbaImage& image) {
    return static_cast<uint64_t>(image.width) * image.height;
}

// True when some pixel is not fully opaque, so the picture needs an alpha channel.
bool has_transparency(const RgbaImage& image);

}  // namespace walsmith
