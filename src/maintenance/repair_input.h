#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/input_file.h"
#include "tga/tga_format.h"

class MessageSink;

// What the rewrite reads from a source file: the colour map of a colour-mapped image
// and the input pixels (one byte per pixel for 8-bit inputs, else depth / 8 bytes).
struct RepairInput {
    std::vector<uint8_t> colormap;
    std::vector<uint8_t> pixels;
};

// Reads the colour map and pixels of a file the rewrite handles: the map from just after
// the ID field, the pixels from after the ID field and any colour map the header declares. A short
// file prints its "truncated" or "invalid RLE" line for `path` and gives false; a failed allocation
// of an uncompressed block gives false without a line.
bool read_repair_input(InputFile& file, const TgaHeader& header, const std::string& path,
                       MessageSink& sink, RepairInput& input);
