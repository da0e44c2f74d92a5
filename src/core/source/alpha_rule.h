// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace walsmith {

class MessageSink;

// How the alpha channel of a 32-bit image decides its index 255.
struct AlphaSettings {
    int32_t threshold = 255;                // alpha below it becomes index 255 (transparent)
    std::optional<int32_t> semi_threshold;  // an alpha in (0..N) makes the image opaque
    bool skip = false;                      // alpha is ignored: every image is opaque
    bool only = false;                      // only images with alpha, as a mask
};

// How the pixels of one image become palette indices.
enum class PixelRule {
    colour,  // nearest palette entry
    cutout,  // 255 below the alpha threshold, else nearest
    mask,    // 255 below the alpha threshold, else 0
};

// Chooses the rule for an image of `pixel_size` bytes per pixel (3 or 4) from its alpha
// bytes and the run's settings, printing the note or skip line that goes with it.
// Nothing when the image is not to be converted.
std::optional<PixelRule> choose_pixel_rule(std::span<const uint8_t> pixels, unsigned pixel_size,
                                           const std::string& tga_path, const AlphaSettings& alpha,
                                           MessageSink& sink);

}  // namespace walsmith
