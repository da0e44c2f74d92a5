// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_file.h"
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

// Why a TGA's stored pixels could not be read, by the decoder's fault.
std::string tga_read_problem(const TgaHeader& header, RleFault fault);

// Writes only a reduced copy of the TGA, made as its pixels stream from the file's bytes, into
// `folder` as the PNG `file`; a stream that ends in a fault gets a note in `notes` instead.
std::optional<PictureLink> write_reduced_tga(const TgaView& tga, const std::string& file,
                                             PictureFolder& folder,
                                             std::vector<std::string>& notes);

}  // namespace walsmith
