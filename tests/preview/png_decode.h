// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A PNG file read back independently of the writer: every chunk's CRC checked, the IDAT
// data inflated as one zlib stream and the row filters undone.
struct DecodedPng {
    bool ok = false;
    std::string problem;  // why decoding stopped, when it did
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t colour_type = 0;
    std::vector<std::string> chunk_types;  // in file order
    std::vector<uint8_t> palette;          // PLTE: 3 bytes per entry
    std::vector<uint8_t> alpha;            // tRNS
    std::vector<uint8_t> filters;          // each row's filter type
    std::vector<uint8_t> samples;          // rows top first, 1 (indexed), 3 or 4 bytes per pixel
};

DecodedPng decode_png(const std::vector<uint8_t>& file);

// The pixels as RGBA, whatever the colour type (an index's alpha from tRNS, else 255).
std::vector<uint8_t> png_rgba(const DecodedPng& png);
