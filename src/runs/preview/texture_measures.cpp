// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/texture_measures.h"

#include <algorithm>
#include <vector>

namespace walsmith {

// Hands picture_difference one row at a time of the source and of level 0 painted in the palette's
// colours, with a flag per pixel that says whether it counts.
PictureDifference level_difference(const SourceRows& source, std::span<const uint8_t> level0,
                                   uint32_t width, uint32_t height, const Palette& palette) {
    // Too few indices for the given sides yield a default result instead of a read past their end.
    if (level0.size() < uint64_t{width} * height) {
        return {};
    }
    // One row of each: the source as shown, then the source, level 0 and the compared bytes
    // as the difference reads them.
    std::vector<uint8_t> rgba(size_t{width} * 4);
    // Seven bytes a pixel: three of source, three of level 0, one flag. With a width of 2 they
    // start at bytes 0, 6 and 12.
    std::vector<uint8_t> row(size_t{width} * 7);
    uint8_t* const source_rgb = row.data();
    uint8_t* const level_rgb = source_rgb + size_t{width} * 3;
    uint8_t* const compared = level_rgb + size_t{width} * 3;
    const auto rows = [&](uint32_t y) {
        source(y, rgba.data());
        const uint8_t* indices = level0.data() + size_t{y} * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* px = &rgba[size_t{x} * 4];
            const uint8_t index = indices[x];
            std::copy_n(px, 3, source_rgb + size_t{x} * 3);
            std::copy_n(&palette[index * 3u], 3, level_rgb + size_t{x} * 3);
            compared[x] = index == kCutoutIndex && px[3] != 255 ? 0 : 1;
        }
        // The pointers lead into buffers that the next row overwrites.
        return DifferenceRow{source_rgb, level_rgb, compared};
    };
    return picture_difference(rows, width, height);
}

uint64_t cutout_pixels(std::span<const uint8_t> level0) {
    return static_cast<uint64_t>(std::count(level0.begin(), level0.end(), kCutoutIndex));
}

}  // namespace walsmith
