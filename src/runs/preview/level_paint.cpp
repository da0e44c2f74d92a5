// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/level_paint.h"

#include <algorithm>

namespace walsmith {

// Turns palette indices into RGBA pixels, either as a plain run into the caller's buffer, which
// must hold four bytes per index, or as a whole level in an image it sizes itself.
void paint_indices(const uint8_t* indices, uint64_t count, const Palette& palette, uint8_t* rgba) {
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t index = indices[i];
        uint8_t* out = rgba + i * 4;
        out[0] = palette[index * 3u];
        out[1] = palette[index * 3u + 1];
        out[2] = palette[index * 3u + 2];
        out[3] = index == kCutoutIndex ? 0 : 255;
    }
}

RgbaImage paint_level(const std::vector<uint8_t>& indices, uint32_t width, uint32_t height,
                      const Palette& palette) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    const uint64_t count = rgba_pixel_count(image);
    image.pixels.resize(count * 4);
    // The smaller count is used, so a short index list is not read past its end and surplus
    // indices are ignored. Pixels without an index stay as the resize left them.
    paint_indices(indices.data(), std::min<uint64_t>(count, indices.size()), palette,
                  image.pixels.data());
    return image;
}

}  // namespace walsmith
