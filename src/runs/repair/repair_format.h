// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "common/size_limit.h"
#include "formats/tga/tga_header.h"

namespace walsmith {

// The repair's rules about which TGA headers it deals with, and the header it writes.

// Image type 1, 2, 3 or 10 with a depth of 8, 24 or 32: anything else is an
// "unsupported format" to both the classification and the rewrite.
bool repair_format_supported(const TgaHeader& header);

// True for the six (type, depth) pairs the rewrite turns into true-colour pixels: 8-bit
// colour-mapped (with the colour map its header must declare) and greyscale, 24- and
// 32-bit uncompressed and run-length true colour.
bool repair_handles(const TgaHeader& header);

// A colour map can give true-colour pixels only with at least one entry of at least 24
// bits; narrower (15/16-bit) entries and empty maps are refused.
bool colormap_usable(const TgaHeader& header);

// Whether the rewrite keeps an alpha channel: 32-bit true colour, or colour-mapped with
// 32-bit entries. Everything else becomes 24-bit.
bool repair_keeps_alpha(const TgaHeader& header);

// Bytes of one pixel of the repaired image: 4 where the alpha is kept, else 3.
unsigned repaired_pixel_size(const TgaHeader& header);

// The picture the rewrite writes of this header (and holds while it does), as the size limit
// measures it.
PictureSize repaired_picture_size(const TgaHeader& header);

// The header of a repaired file: uncompressed true colour (32-bit with 8 alpha bits where
// the alpha is kept, else 24-bit) stored bottom-left and left to right, with no ID field
// and no colour map; origin, size and other descriptor bits kept.
TgaHeader repaired_tga_header(const TgaHeader& input);

}  // namespace walsmith
