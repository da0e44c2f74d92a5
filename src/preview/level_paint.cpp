// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/level_paint.h"

namespace walsmith {

RgbaImage paint_level(const std::vector<uint8_t>& indices, uint32_t width, uint32_t height,
                      const Palette& palette) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    const uint64_t count = rgba_pixel_count(image);
    image.pixels.resize(count * 4);
    // Stops at the shorter of the two lengths. When there are fewer indices than pixels, the rest
    // keep the zeros from resize and come out as transparent black.
    for (uint64_t i = 0; i < count && i < indices.size(); ++i) {
        const uint8_t index = indices[i];
        uint8_t* out = &image.pixels[i * 4];
        out[0] = palette[index * 3u];
        out[1] = palette[index * 3u + 1];
        out[2] = palette[index * 3u + 2];
        // The cutout pixel keeps its palette colour; only its alpha is 0.
        out[3] = index == kCutoutIndex ? 0 : 255;
    }
    return image;
}

}  // namespace walsmith
