// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "palette/palette.h"
#include "preview/rgba_image.h"

namespace walsmith {

// How far level 0 lies from its source: the Euclidean RGB distance per pixel, over the
// pixels compared.
struct ColourError {
    uint64_t compared = 0;
    double mean = 0.0;
    double max = 0.0;
};

// The colour error summed up as the source's rows go by. A pixel that became index 255 where
// the source is not fully opaque is the cutout the texture asked for, not a colour error, and
// is left out; an opaque pixel that became 255 is compared with palette entry 255 like any
// other.
class ColourErrorSum {
  public:
    explicit ColourErrorSum(const Palette& palette) : palette_(palette) {}
    // `count` source pixels of `channels` bytes (3: RGB, opaque; 4: RGBA) against the level-0
    // indices at the same places.
    void add(const uint8_t* source, unsigned channels, const uint8_t* level0, uint64_t count);
    ColourError result() const;

  private:
    const Palette& palette_;
    double sum_ = 0.0;
    ColourError error_;
};

// Compares the source as shown with level 0 (top row first), pixel by pixel. `level0` must
// hold one index per source pixel.
ColourError colour_error(const RgbaImage& source, const std::vector<uint8_t>& level0,
                         const Palette& palette);

// Pixels of level 0 that became the cutout index 255.
uint64_t cutout_pixels(std::span<const uint8_t> level0);

}  // namespace walsmith
