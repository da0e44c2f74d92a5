// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/pcx/pcx_trailer.h"

#include <algorithm>

namespace walsmith {

// Takes the last 769 bytes of the data, requires the first of them to be the marker and copies the
// other 768 out as the palette.
std::optional<PcxPalette> pcx_trailer_palette(std::span<const uint8_t> data) {
    if (data.size() < kPcxTrailerSize) {
        return std::nullopt;
    }
    const auto trailer = data.last(kPcxTrailerSize);
    if (trailer[0] != kPcxPaletteMarker) {
        return std::nullopt;
    }
    PcxPalette palette;
    std::copy(trailer.begin() + 1, trailer.end(), palette.begin());
    return palette;
}

}  // namespace walsmith
