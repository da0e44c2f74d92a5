// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "preview/rgba_image.h"

namespace walsmith {

// The bytes of an 8-bit PNG file of `image`: RGB when every pixel is opaque, RGBA
// otherwise. Nothing for an image with a side of 0 (PNG has no empty pictures) or when
// memory or the compressor fails.
std::optional<std::vector<uint8_t>> encode_png(const RgbaImage& image);

// Writes the PNG through a temporary file beside `path`. False on failure, with the
// reason in `error_number` (0 when the picture itself could not be encoded).
bool write_png(const std::string& path, const RgbaImage& image, int& error_number);

}  // namespace walsmith
