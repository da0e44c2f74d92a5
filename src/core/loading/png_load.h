// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/file_load.h"

namespace walsmith {

// A PNG source as loaded: the whole file, up to the size limit, as the conversion reads one
// (its decoder needs every chunk up to IEND).
struct PngLoad {
    std::optional<std::vector<uint8_t>> bytes;  // nothing when it cannot be opened or held
    int error_number = 0;                       // why it cannot be opened; 0: no memory for it
};

// Its first kPngInspectedBytes (its IHDR) are read first, then `before_rest` (when given) is
// called, then the rest.
PngLoad load_png(const std::string& path, const BeforeRest& before_rest = {});

}  // namespace walsmith
