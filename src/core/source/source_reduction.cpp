// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/source/source_reduction.h"

#include <algorithm>
#include <utility>

#include "common/byte_buffer.h"
#include "core/mips/gamma_tables.h"

namespace walsmith {

namespace {

constexpr uint8_t kOpaque = 255;
constexpr uint8_t kHole = 0;

// The channel value whose linear value is nearest to `linear` (the lower on a tie): a mean of
// equal values is that value again, where truncating, as the mip levels' definition does,
// would give one less for most of them.
uint8_t nearest_channel_value(double linear) {
    const auto above = std::upper_bound(kLinearValues.begin(), kLinearValues.end(), linear);
    if (above == kLinearValues.begin()) {
        return 0;
    }
    const auto below = above - 1;
    const bool up = above != kLinearValues.end() && *above - linear < linear - *below;
    return static_cast<uint8_t>((up ? above : below) - kLinearValues.begin());
}

// One block's pixel: the average colour of the pixels that count, and whether it is a hole.
void reduce_block(const uint8_t* first, uint64_t row_bytes, unsigned pixel_size, uint32_t factor,
                  bool holes, int alpha_threshold, uint8_t* out) {
    double sums[3] = {0.0, 0.0, 0.0};
    uint32_t counted = 0;
    for (uint32_t y = 0; y < factor; ++y) {
        const uint8_t* px = first + y * row_bytes;
        for (uint32_t x = 0; x < factor; ++x, px += pixel_size) {
            if (holes && px[3] < alpha_threshold) {
                continue;
            }
            ++counted;
            for (size_t channel = 0; channel < 3; ++channel) {
                sums[channel] += kLinearValues[px[channel]];
            }
        }
    }
    const bool hole = holes && 2 * counted < factor * factor;
    for (size_t channel = 0; channel < 3; ++channel) {
        out[channel] = hole ? 0 : nearest_channel_value(sums[channel] / counted);
    }
    if (pixel_size == 4) {
        out[3] = hole ? kHole : kOpaque;
    }
}

}  // namespace

std::optional<std::vector<uint8_t>> reduce_source(std::span<const uint8_t> pixels,
                                                  unsigned pixel_size, uint32_t width,
                                                  uint32_t height, uint32_t factor, PixelRule rule,
                                                  int alpha_threshold) {
    const uint32_t reduced_width = width / factor;
    const uint32_t reduced_height = height / factor;
    std::vector<uint8_t> reduced;
    if (!try_resize(reduced, uint64_t{reduced_width} * reduced_height * pixel_size)) {
        return std::nullopt;
    }
    // A 24-bit source has no alpha, and the colour rule ignores it.
    const bool holes = pixel_size == 4 && rule != PixelRule::colour;
    const uint64_t row_bytes = uint64_t{width} * pixel_size;
    uint8_t* out = reduced.data();
    for (uint64_t y = 0; y < reduced_height; ++y) {
        const uint8_t* row = pixels.data() + y * factor * row_bytes;
        for (uint64_t x = 0; x < reduced_width; ++x, out += pixel_size) {
            reduce_block(row + x * factor * pixel_size, row_bytes, pixel_size, factor, holes,
                         alpha_threshold, out);
        }
    }
    return reduced;
}

std::optional<SourceImage> reduce_source_image(const SourceImage& image, uint32_t factor,
                                               PixelRule rule, int alpha_threshold) {
    auto pixels = reduce_source(image.pixels, image.pixel_size, image.width, image.height, factor,
                                rule, alpha_threshold);
    if (!pixels) {
        return std::nullopt;
    }
    SourceImage reduced;
    reduced.width = image.width / factor;
    reduced.height = image.height / factor;
    reduced.pixel_size = image.pixel_size;
    reduced.owned = std::move(*pixels);
    reduced.pixels = reduced.owned;
    return reduced;
}

}  // namespace walsmith
