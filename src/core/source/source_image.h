// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/source/indexed_source.h"
#include "formats/png/png_file.h"
#include "formats/tga/tga_file.h"

namespace walsmith {

// The picture a texture is made from, as the conversion reads every source: pixels of blue,
// green, red and, with alpha, alpha (`pixel_size` 3 or 4 bytes), bottom row first and each
// row left to right. That is a TGA's own layout, which a TGA's bytes are read in where they
// lie and a PNG's pixels are turned into where they were decoded.
struct SourceImage {
    uint32_t width = 0;
    uint32_t height = 0;
    unsigned pixel_size = 3;
    std::span<const uint8_t> pixels;
    std::vector<uint8_t> owned;  // what `pixels` views, when not the caller's bytes
    // For an indexed source read with -indexed: its indices, which the WAL keeps where the
    // game's palette has the same colour at the same index.
    std::optional<SourceIndices> indexed;

    SourceImage() = default;
    SourceImage(SourceImage&&) = default;
    SourceImage& operator=(SourceImage&&) = default;
    // `pixels` may view `owned`, which a copy's would still view.
    SourceImage(const SourceImage&) = delete;
    SourceImage& operator=(const SourceImage&) = delete;
};

// How many pixels of a picture have each alpha value.
using AlphaCounts = std::array<uint64_t, 256>;

// Those of pixels of four bytes, alpha the last.
AlphaCounts alpha_counts(std::span<const uint8_t> pixels);

// Those of a picture with alpha (four bytes a pixel); nothing for one without.
std::optional<AlphaCounts> alpha_counts(const SourceImage& image);

// A decoded PNG in the conversion's layout, its buffers reused (no copy of the pixels is
// made). With `indexed`, a palette image is an indexed source, its pixels painted from its
// indices (see paint_indexed_pixels); every other image is read by its colours. Nothing when
// the memory cannot be had.
std::optional<SourceImage> png_source_image(PngImage image, bool indexed);

// A PNG file's bytes decoded and read so: its picture, or the decoder's fault (out_of_memory
// when the picture's memory cannot be had). The bytes are the caller's still.
struct PngSourceRead {
    std::optional<SourceImage> image;
    PngFault fault = PngFault::none;
};
PngSourceRead read_png_source(std::span<const uint8_t> bytes, bool indexed);
// The same from the decoder's outcome, for a caller that lets the file's bytes go first.
PngSourceRead read_png_source(PngDecode decode, bool indexed);

// A colour-mapped TGA (type 1 or 9) that the gate accepted with ColourMapped::accepted, as an
// indexed source: its pixel values are its indices, each naming the colour-map entry of that
// value minus the map's first index (blue, green, red, and alpha for 32-bit entries).
// Nothing when its bytes do not hold what the header says (the gate could not tell the size
// of a file cut short) or the memory cannot be had.
std::optional<SourceImage> indexed_tga_image(const TgaView& tga);

}  // namespace walsmith
