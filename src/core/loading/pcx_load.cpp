// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/loading/pcx_load.h"

#include <vector>

#include "common/input_file.h"

namespace walsmith {

// Takes the palette from the file's tail alone, so no picture data is decoded; testing the open
// first keeps an empty result from being dereferenced.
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
