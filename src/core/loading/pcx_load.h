// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>

#include "formats/pcx/pcx_trailer.h"

namespace walsmith {

// The palette of a loose 256-colour PCX file by the trailer rule, reading only its last 769
// bytes.
std::optional<PcxPalette> read_pcx_palette_file(const std::string& path);

}  // namespace walsmith
