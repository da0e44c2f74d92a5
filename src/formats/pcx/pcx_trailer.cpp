// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/pcx/pcx_trailer.h"

#include <algorithm>
#include <vector>

#include "common/input_file.h"

namespace walsmith {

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

std::optional<PcxPalette> read_pcx_palette_file(const std::string& path) {
    auto file = InputFile::open(path);
    std::vector<uint8_t> trailer;
    if (!file || !file->seek_from_end(kPcxTrailerSize) ||
        !read_exactly(*file, kPcxTrailerSize, trailer)) {
        return std::nullopt;
    }
    return pcx_trailer_palette(trailer);
}

}  // namespace walsmith
