// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "preview/rgba_image.h"
#include "tga/tga_format.h"

namespace walsmith {

// The decoded pixels of a TGA, in file order, as the user's image viewer shows them:
// bottom-left images turned top row first, top-left ones kept as stored, right-to-left
// rows mirrored. Gives nothing for a pixel layout that cannot be shown.
std::optional<RgbaImage> tga_to_rgba(const TgaHeader& header, std::span<const uint8_t> pixels);

// Reads and decodes the TGA at `path`. On failure gives nothing and puts a short reason
// into `problem`.
std::optional<RgbaImage> read_tga_picture(const std::string& path, std::string& problem);

}  // namespace walsmith
