// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "formats/tga/tga_header.h"

namespace walsmith {

// Small TGA files built in code. Pixels are given in file order as raw bytes
// (blue, green, red[, alpha]); the builder only lays out header, ID field and data.
struct TgaImage {
    TgaHeader header;
    std::vector<uint8_t> id_field;
    std::vector<uint8_t> colormap;
    std::vector<uint8_t> data;  // pixel bytes, or the packet stream of a run-length image
};

std::vector<uint8_t> tga_bytes(const TgaImage& image);

// A header for an image of the given kind; `id_length` follows the ID field given later.
TgaHeader tga_header(uint8_t image_type, uint16_t width, uint16_t height, uint8_t depth,
                     uint8_t descriptor = 0);

// An uncompressed true-colour image whose every pixel is `pixel` (3 or 4 bytes).
TgaImage solid_tga(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixel);

// Run-length packets: a run of `count` copies of `pixel`, or raw pixels as given.
void append_run(std::vector<uint8_t>& stream, unsigned count, const std::vector<uint8_t>& pixel);
void append_raw(std::vector<uint8_t>& stream, const std::vector<std::vector<uint8_t>>& pixels);

}  // namespace walsmith
