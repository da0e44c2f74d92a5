// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "runs/preview/rgba_image.h"

namespace walsmith {

// The longest side of a reduced copy.
inline constexpr uint32_t kThumbnailSide = 256;

// A reduced copy of a picture made as its pixels arrive, in any order, so that a picture far
// larger than memory can be reduced as its file streams by. It is reduced by the smallest
// whole factor that brings both sides to at most `max_side`, each output pixel the average
// of its block (weighted by alpha, so cut-out pixels do not darken their neighbours).
class ThumbnailMaker {
  public:
    ThumbnailMaker(uint32_t width, uint32_t height, uint32_t max_side = kThumbnailSide);

    // `count` pixels of row `y` from column `x` on, left to right, `channels` bytes each (3:
    // RGB, opaque; 4: RGBA).
    void add_pixels(uint32_t y, uint32_t x, const uint8_t* pixels, uint32_t count,
                    unsigned channels);
    // `count` pixels of one RGBA colour, from (x, y) on to the right.
    void add_run(uint32_t y, uint32_t x, const uint8_t rgba[4], uint32_t count);

    RgbaImage finish() const;

  private:
    // Calls `add(from, to, sums)` for the pixels `from` to `to` (counted from `x`) of each
    // output pixel that `count` pixels of row `y` from `x` on fall into, and adds the sums.
    template <typename Add>
    void each_block(uint32_t y, uint32_t x, uint32_t count, Add&& add);
    void add_block(uint64_t block, const uint64_t sums[4]);

    uint32_t width_;
    uint32_t height_;
    uint32_t factor_;
    uint32_t small_width_;
    uint32_t small_height_;
    std::vector<uint64_t> sums_;  // per output pixel: red, green, blue weighted by alpha; alpha
};

// The whole reduced copy of `image`.
RgbaImage make_thumbnail(const RgbaImage& image, uint32_t max_side = kThumbnailSide);

}  // namespace walsmith
