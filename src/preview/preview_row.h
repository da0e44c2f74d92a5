// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "findings/finding.h"
#include "preview/texture_measures.h"
#include "wal/wal_format.h"

namespace walsmith {

// One picture of a row: the PNG that holds it, named relative to the page, and where in it
// the picture lies. A file may hold several pictures (a WAL's levels side by side) and may
// be stored reduced (a picture too large to show in full); the place is given in the
// picture's own pixels all the same, so the page scales file and picture alike.
struct PictureLink {
    std::string file;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t file_width = 0;  // the file's sides at the picture's scale
    uint32_t file_height = 0;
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
    std::vector<Finding> findings;   // the checker's, for the texture's name and files
    std::vector<std::string> notes;  // plain text: what the preview could not show, and why
};

}  // namespace walsmith
