// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/loading/tga_load.h"
#include "core/palette/palette.h"
#include "formats/tga/tga_header.h"
#include "runs/preview/preview_row.h"
#include "runs/preview/rgba_image.h"
#include "runs/preview/source_picture.h"

namespace walsmith {

class PictureFolder;

// A TGA's pixels as the user's image viewer shows them: bottom-left images turned top row
// first, top-left ones kept as stored, right-to-left rows mirrored.

// Whether pixels of this layout can be shown: 1 to 4 bytes, 1 only for greyscale.
bool tga_pixels_shown(const TgaHeader& header);

// Row `y` of the picture as shown, from the stored pixels, with `channels` bytes per pixel
// (3: red, green, blue; 4: and alpha).
void tga_shown_row(const TgaHeader& header, std::span<const uint8_t> pixels, uint32_t y,
                   unsigned channels, uint8_t* out);

// True when some stored pixel is not fully opaque, so the picture needs an alpha channel.
bool tga_has_transparency(const TgaHeader& header, std::span<const uint8_t> pixels);

// The whole picture as shown. Nothing for a pixel layout that cannot be shown.
std::optional<RgbaImage> tga_to_rgba(const TgaHeader& header, std::span<const uint8_t> pixels);

// Writes the TGA of `load` into `folder` as the PNG `file`, then measures how far `level0`
// lies from it: from the picture as shown, or from the TGA reduced as Scale= reduces it when
// its sides are 2, 4 or 8 times level 0's. With `indexed` a colour-mapped TGA the converter
// takes is shown as it reads it, by its indices (index 255 transparent).
SourcePicture show_tga(const TgaLoad& load, const std::string& file,
                       const std::optional<Level0>& level0, const Palette& palette,
                       PictureFolder& folder, uint64_t largest_full = kLargestFullPicture,
                       bool indexed = false);

}  // namespace walsmith
