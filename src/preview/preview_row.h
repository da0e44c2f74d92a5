// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "preview/texture_measures.h"
#include "wal/wal_format.h"

namespace walsmith {

// One picture of a row: the full-size PNG and the one the page shows, both named
// relative to the page (the same file when the picture is small enough).
struct PictureLink {
    std::string file;
    std::string thumbnail;
    uint32_t width = 0;
    uint32_t height = 0;
};

// What the page shows of one texture; the pictures themselves are already on disk.
struct PreviewRow {
    int number = 0;    // position in walk order, from 1
    std::string name;  // path below the textures folder, as found
    std::optional<std::array<uint32_t, 2>> tga_size;
    std::optional<WalHeader> wal_header;
    std::optional<PictureLink> source;
    std::array<std::optional<PictureLink>, kMipLevels> levels;
    std::optional<uint64_t> cutout;  // level-0 pixels at index 255, when level 0 was read
    uint64_t level0_pixels = 0;
    std::optional<ColourError> error;
    std::vector<std::string> notes;  // plain text: missing partners, unreadable files
};

}  // namespace walsmith
