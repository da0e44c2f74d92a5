// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/tga/tga_header.h"

namespace walsmith {

// A TGA file as loaded: no more of it than its header says it may need.
struct TgaLoad {
    bool opened = false;
    int error_number = 0;  // why it could not be opened
    std::vector<uint8_t> bytes;
    std::optional<uint64_t> file_size;
};

// Reads the header, then at most the bytes it says the file may need: those after the header
// only when `wants_data` (when given) says the reader needs them for this header.
using TgaDataWanted = bool (*)(const TgaHeader& header);
TgaLoad load_tga(const std::string& path, TgaDataWanted wants_data = nullptr);

}  // namespace walsmith
