// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/png/png_format.h"

namespace walsmith {

// Small PNG files built in code, by an encoder of its own: samples are packed, interlaced,
// filtered (each row with the next of the five filters, so that every one is undone) and
// compressed with zlib, then laid out in chunks whose CRCs the builder computes.

struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depth = 8;
    uint8_t colour_type = kPngRgb;
    bool interlaced = false;
    // Top row first, png_samples_per_pixel samples a pixel, each below 2^depth.
    std::vector<uint16_t> samples;
    std::vector<uint8_t> palette;                      // PLTE data, written when not empty
    std::optional<std::vector<uint8_t>> transparency;  // tRNS data
};

struct PngChunk {
    std::string type;  // four letters
    std::vector<uint8_t> data;
};

// A picture of random samples (and, for palette images, `entries` random palette colours).
PngPicture random_png_picture(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type,
                              bool interlaced, uint32_t seed, unsigned entries = 0);

std::vector<uint8_t> png_header_data(uint32_t width, uint32_t height, uint8_t depth,
                                     uint8_t colour_type, uint8_t interlace = 0,
                                     uint8_t compression = 0, uint8_t filter = 0);
// The inflated image data: each pass's rows, each after its filter type byte.
std::vector<uint8_t> png_filtered_rows(const PngPicture& picture);
std::vector<uint8_t> zlib_compress(const std::vector<uint8_t>& data, int level = 6);

// IHDR, PLTE, tRNS, the compressed rows in IDAT chunks of at most `idat_piece` bytes, IEND.
std::vector<PngChunk> png_chunks(const PngPicture& picture, size_t idat_piece = SIZE_MAX);
// The signature, then each chunk with its length and CRC.
std::vector<uint8_t> png_file(const std::vector<PngChunk>& chunks);
std::vector<uint8_t> png_bytes(const PngPicture& picture);

// The pixels a decoder must give for the picture: RGB, or RGBA when it has alpha or tRNS;
// every sample scaled to 8 bits by rounding v * 255 / (2^depth - 1) to the nearest.
std::vector<uint8_t> png_expected_pixels(const PngPicture& picture);

// Where each chunk of a valid PNG file lies: from its length field to the end of its CRC.
struct PngChunkSpan {
    std::string type;
    size_t offset = 0;
    size_t end = 0;
};
std::vector<PngChunkSpan> png_chunk_spans(const std::vector<uint8_t>& file);

}  // namespace walsmith
