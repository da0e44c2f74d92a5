// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/thumbnail.h"

#include <algorithm>

namespace walsmith {

// Reduces a picture by averaging square blocks of pixels. The constructor fixes the factor and
// clears one set of four sums per output pixel; add_pixels and add_run split their input at block
// borders through each_block and add to those sums; finish divides them into an image. It should
// be called once all pixels are in, as blocks are averaged over their full area.
ThumbnailMaker::ThumbnailMaker(uint32_t width, uint32_t height, uint32_t max_side)
    : width_(width), height_(height) {
    const uint32_t longest = std::max(width, height);
    // Rounded up so the longest side fits: 1000 by 600 with a limit of 256 gives 1255 / 256 = 4,
    // hence 250 by 150. The outer max keeps the factor at 1 or more, since later code divides by
    // it.
    factor_ = std::max<uint32_t>(1, static_cast<uint32_t>((uint64_t{longest} + max_side - 1) /
                                                          std::max<uint32_t>(max_side, 1)));
    // Rounding up gives a partial block at the edge its own output pixel: width 1001 at factor 4
    // makes 251 columns.
    small_width_ = static_cast<uint32_t>((uint64_t{width} + factor_ - 1) / factor_);
    small_height_ = static_cast<uint32_t>((uint64_t{height} + factor_ - 1) / factor_);
    sums_.assign(uint64_t{small_width_} * small_height_ * 4, 0);
}

void ThumbnailMaker::add_block(uint64_t block, const uint64_t sums[4]) {
    uint64_t* to = &sums_[block * 4];
    for (int c = 0; c < 4; ++c) {
        to[c] += sums[c];
    }
}

template <typename Add>
void ThumbnailMaker::each_block(uint32_t y, uint32_t x, uint32_t count, Add&& add) {
    // Pixels outside the picture are ignored, and a part running past the right edge is cut there.
    if (y >= height_ || x >= width_) {
        return;
    }
    count = std::min(count, width_ - x);
    const uint64_t row = uint64_t{y / factor_} * small_width_;
    // A block's share of the pixels at a time, so no division is made per pixel.
    uint32_t done = 0;
    while (done < count) {
        const uint32_t column = x + done;
        // With factor 4, x = 2 and count = 9, the shares are 0 to 2, 2 to 6 and 6 to 9.
        const uint32_t block_end = std::min(count, (column / factor_ + 1) * factor_ - x);
        uint64_t sums[4] = {0, 0, 0, 0};
        add(done, block_end, sums);
        add_block(row + column / factor_, sums);
        done = block_end;
    }
}

void ThumbnailMaker::add_pixels(uint32_t y, uint32_t x, const uint8_t* pixels, uint32_t count,
                                unsigned channels) {
    each_block(y, x, count, [&](uint32_t from, uint32_t to, uint64_t sums[4]) {
        for (uint32_t i = from; i < to; ++i) {
            const uint8_t* px = pixels + uint64_t{i} * channels;
            const uint32_t alpha = channels == 4 ? px[3] : 255;
            sums[0] += uint64_t{px[0]} * alpha;
            sums[1] += uint64_t{px[1]} * alpha;
            sums[2] += uint64_t{px[2]} * alpha;
            sums[3] += alpha;
        }
    });
}

void ThumbnailMaker::add_run(uint32_t y, uint32_t x, const uint8_t rgba[4], uint32_t count) {
    each_block(y, x, count, [rgba](uint32_t from, uint32_t to, uint64_t sums[4]) {
        const uint64_t pixels = to - from;
        for (int c = 0; c < 3; ++c) {
            // Plain assignment is enough because each_block hands over zeroed sums for every
            // block.
            sums[c] = pixels * rgba[c] * rgba[3];
        }
        sums[3] = pixels * rgba[3];
    });
}

RgbaImage ThumbnailMaker::finish() const {
    RgbaImage small;
    small.width = small_width_;
    small.height = small_height_;
    small.pixels.resize(rgba_pixel_count(small) * 4);
    for (uint32_t y = 0; y < small_height_; ++y) {
        const uint64_t rows =
            std::min<uint64_t>(height_, uint64_t{y + 1} * factor_) - uint64_t{y} * factor_;
        for (uint32_t x = 0; x < small_width_; ++x) {
            // The last block may be narrower: width 1001 at factor 4 leaves one column in block
            // 250.
            const uint64_t columns =
                std::min<uint64_t>(width_, uint64_t{x + 1} * factor_) - uint64_t{x} * factor_;
            const uint64_t cells = rows * columns;
            const uint64_t at = uint64_t{y} * small_width_ + x;
            const uint64_t* sums = &sums_[at * 4];
            uint8_t* out = &small.pixels[at * 4];
            for (int c = 0; c < 3; ++c) {
                // Dividing by the alpha sum undoes the weighting, with half added to round. Two
                // pixels, one of red 200 at alpha 255 and one fully clear, give red 200 and alpha
                // 128. A block with no alpha would divide by zero, so it becomes black.
                out[c] = sums[3] == 0 ? 0 : static_cast<uint8_t>((sums[c] + sums[3] / 2) / sums[3]);
            }
            out[3] = static_cast<uint8_t>((sums[3] + cells / 2) / cells);
        }
    }
    return small;
}

RgbaImage make_thumbnail(const RgbaImage& image, uint32_t max_side) {
    ThumbnailMaker maker(image.width, image.height, max_side);
    for (uint32_t y = 0; y < image.height; ++y) {
        maker.add_pixels(y, 0, &image.pixels[uint64_t{y} * image.width * 4], image.width, 4);
    }
    return maker.finish();
}

}  // namespace walsmith
