// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/texture_measures.h"

#include <algorithm>
#include <cmath>

namespace walsmith {

namespace {

// The square root of every squared distance two colours can have, made once: a table
// lookup costs less than a root per pixel, and gives the same numbers.
constexpr int kLargestSquare = 3 * 255 * 255;

const std::vector<double>& roots() {
    static const std::vector<double> table = [] {
        std::vector<double> values(kLargestSquare + 1);
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = std::sqrt(static_cast<double>(i));
        }
        return values;
    }();
    return table;
}

}  // namespace

void ColourErrorSum::add(const uint8_t* source, unsigned channels, const uint8_t* level0,
                         uint64_t count) {
    // Kept in locals, two sums side by side: the bytes read may alias the members, and one
    // sum would wait on each addition.
    const double* root = roots().data();
    double sums[2] = {0.0, 0.0};
    int largest = -1;
    uint64_t compared = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* px = source + i * channels;
        const uint8_t index = level0[i];
        if (index == kCutoutIndex && channels == 4 && px[3] != 255) {
            continue;
        }
        const uint8_t* entry = &palette_[index * 3u];
        const int dr = px[0] - entry[0];
        const int dg = px[1] - entry[1];
        const int db = px[2] - entry[2];
        const int square = dr * dr + dg * dg + db * db;
        sums[i & 1] += root[square];
        largest = std::max(largest, square);
        ++compared;
    }
    sum_ += sums[0] + sums[1];
    error_.compared += compared;
    if (largest >= 0) {
        error_.max = std::max(error_.max, root[largest]);
    }
}

ColourError ColourErrorSum::result() const {
    ColourError error = error_;
    if (error.compared > 0) {
        error.mean = sum_ / static_cast<double>(error.compared);
    }
    return error;
}

ColourError colour_error(const RgbaImage& source, const std::vector<uint8_t>& level0,
                         const Palette& palette) {
    ColourErrorSum sum(palette);
    sum.add(source.pixels.data(), 4, level0.data(),
            std::min<uint64_t>(rgba_pixel_count(source), level0.size()));
    return sum.result();
}

uint64_t cutout_pixels(std::span<const uint8_t> level0) {
    return static_cast<uint64_t>(std::count(level0.begin(), level0.end(), kCutoutIndex));
}

}  // namespace walsmith
