// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/tga/tga_file.h"

namespace walsmith {

class MessageSink;

// What the rewrite takes from a source file: the colour map of a colour-mapped image and the
// input pixels (one byte per pixel for 8-bit inputs, else depth / 8 bytes), as views of the
// file's bytes or of `decoded` for a run-length image.
struct RepairInput {
    std::span<const uint8_t> colormap;
    std::span<const uint8_t> pixels;
    std::vector<uint8_t> decoded;
};

// Takes the colour map and pixels of a file the rewrite handles: the map from just after the
// ID field, the pixels from after the ID field and any colour map the header declares. A short
// file prints its "truncated" or "invalid RLE" line for `path` and gives false.
bool take_repair_input(const TgaView& tga, const std::string& path, MessageSink& sink,
                       RepairInput& input);

}  // namespace walsmith
