// SPDX-License-Identifier: GPL-2.0-or-later
// The PCX palette trailer on arbitrary bytes: a palette only from a marked trailer.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/pcx/pcx_trailer.h"

using namespace walsmith;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto palette = pcx_trailer_palette(std::span<const uint8_t>(data, size));
    if (palette && (size < kPcxTrailerSize || data[size - kPcxTrailerSize] != kPcxPaletteMarker)) {
        std::abort();
    }
    return 0;
}
