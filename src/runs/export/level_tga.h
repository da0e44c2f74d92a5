// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/palette/palette.h"
#include "formats/tga/tga_header.h"
#include "formats/wal/wal_file.h"

namespace walsmith {

// A TGA file as the export writes it: uncompressed true colour, bottom row first.
struct TgaPicture {
    TgaHeader header;
    std::vector<uint8_t> pixels;  // blue, green, red[, alpha] per pixel, in file order
};

// How the cutout index 255 is written.
enum class CutoutMode {
    alpha,   // a level 0 that uses 255 gets 32 bits with alpha 0 there, 255 elsewhere
    opaque,  // 255 is written as its palette colour like any other index, at 24 bits
};

// The largest side a TGA header can give.
inline constexpr uint32_t kTgaMaxSide = 65535;

inline bool fits_tga(const WalHeader& header) {
    return header.width <= kTgaMaxSide && header.height <= kTgaMaxSide;
}

// The bytes of a pixel of level 0's TGA: 4 where a level 0 that uses 255 gets alpha, else 3.
unsigned level0_pixel_size(const WalView& wal, CutoutMode cutout);

// Level 0 of `wal` drawn with the palette, which the converter turns back into the same
// indices (the lowest where the palette holds a colour twice). The WAL must fit a TGA.
// Nothing when the memory for the pixels cannot be had.
std::optional<TgaPicture> level0_tga(const WalView& wal, const Palette& palette, CutoutMode cutout);

}  // namespace walsmith
