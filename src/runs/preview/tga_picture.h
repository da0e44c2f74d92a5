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

// Pictures of more pixels than this (4096 x 4096) are written only reduced, made as their
// pixels stream by: no picture of a texture is held in memory beyond 64 MiB, and the page
// stays light enough for a browser.
inline constexpr uint64_t kLargestFullPicture = uint64_t{1} << 24;

// Level 0 of the texture's WAL, to measure the TGA's colour difference against.
struct Level0 {
    std::span<const uint8_t> indices;
    uint32_t width = 0;
    uint32_t height = 0;
};

// What a row shows of its TGA.
struct SourcePicture {
    std::optional<std::array<uint32_t, 2>> size;
    std::optional<PictureLink> picture;
    std::optional<PictureDifference> difference;  // measured when level 0 was given and fits
    std::vector<std::string> notes;               // why it is not shown, or not in full
};

// Writes the TGA of `load` into `folder` as the PNG `file`, then measures how far `level0`
// lies from it.
SourcePicture show_tga(const TgaLoad& load, const std::string& file,
                       const std::optional<Level0>& level0, const Palette& palette,
                       PictureFolder& folder, uint64_t largest_full = kLargestFullPicture);

}  // namespace walsmith
