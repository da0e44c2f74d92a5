// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/conversion/conversion_settings.h"

namespace walsmith {

class MessageSink;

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
