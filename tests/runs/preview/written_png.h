// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/png/png_file.h"

// A PNG file the preview wrote, read back by the PNG decoder, with what the writer's tests
// check besides the pixels: the chunks in file order and each row's filter type.
struct WrittenPng {
    bool ok = false;
    walsmith::PngFault fault = walsmith::PngFault::none;
    std::string problem;  // the fault's reason, when there is one
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t colour_type = 0;
    std::vector<std::string> chunk_types;  // in file order
    std::vector<uint8_t> palette;          // PLTE: 3 bytes per entry
    std::vector<uint8_t> alpha;            // tRNS
    std::vector<uint8_t> filters;          // each row's filter type
    std::vector<uint8_t> samples;          // rows top first, 1 (indexed), 3 or 4 bytes per pixel
    std::vector<uint8_t> rgba;             // the pixels as RGBA, whatever the colour type
};

WrittenPng read_written_png(const std::vector<uint8_t>& file);

inline const std::vector<uint8_t>& png_rgba(const WrittenPng& png) {
    return png.rgba;
}
