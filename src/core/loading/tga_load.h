// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "common/file_load.h"
#include "formats/tga/tga_header.h"

namespace walsmith {

// A TGA file as loaded: no more of it than its header says it may need.
using TgaLoad = LoadedFile;

// Reads the header, then at most the bytes it says the file may need: those after the header
// only when `wants_data` (when given) says the reader needs them for this header, and after
// `before_rest` (when given).
using TgaDataWanted = bool (*)(const TgaHeader& header);
TgaLoad load_tga(const std::string& path, TgaDataWanted wants_data = nullptr,
                 const BeforeRest& before_rest = {});

}  // namespace walsmith
