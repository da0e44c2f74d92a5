// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/texture_measures.h"

#include <algorithm>
#include <cmath>

namespace walsmith {

ColourError colour_error(const RgbaImage& source, const std::vector<uint8_t>& level0,
                         const Palette& palette) {
    ColourError error;
    double sum = 0.0;
    const uint64_t count = std::min<uint64_t>(rgba_pixel_count(source), level0.size());
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* px = &source.pixels[i * 4];
        const uint8_t index = level0[i];
        if (index == kCutoutIndex && px[3] != 255) {
            continue;
        }
        const uint8_t* entry = &palette[index * 3u];
        const double dr = px[0] - entry[0];
        const double dg = px[1] - entry[1];
        const double db = px[2] - entry[2];
        const double distance = std::sqrt(dr * dr + dg * dg + db * db);
        sum += distance;
        error.max = std::max(error.max, distance);
        ++error.compared;
    }
    if (error.compared > 0) {
        error.mean = sum / static_cast<double>(error.compared);
    }
    return error;
}

uint64_t cutout_pixels(const std::vector<uint8_t>& level0) {
    return static_cast<uint64_t>(std::count(level0.begin(), level0.end(), kCutoutIndex));
}

}  // namespace walsmith
