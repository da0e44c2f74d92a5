// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/findings/finding.h"
#include "core/findings/index255_findings.h"
#include "core/perceptual/picture_difference.h"
#include "core/source/source_kind.h"
#include "formats/wal/wal_header.h"
#include "runs/preview/level_modes.h"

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

// Level 0 as one of those modes makes it from the source, and how far it lies from it.
struct ModeLevel {
    const LevelMode* mode = nullptr;
    std::optional<PictureLink> picture;
    PictureDifference difference;
};

// What the page shows of one texture; the pictures themselves are already on disk.
struct PreviewRow {
    int number = 0;                                   // position in walk order, from 1
    std::string name;                                 // path below the textures folder, as found
    std::optional<std::array<uint32_t, 2>> tga_size;  // the source's, a TGA's or a PNG's
    const SourceKind* source_kind = nullptr;          // its source's row; null without one
    bool indexed_source = false;                      // read by its indices (-indexed)
    // The source's sides are this many times the WAL's, and its figures were measured against
    // it reduced so (Scale=, -scale).
    uint32_t source_scale = 1;
    std::optional<WalHeader> wal_header;
    std::optional<PictureLink> source;
    std::array<std::optional<PictureLink>, kMipLevels> levels;
    std::optional<uint64_t> cutout;  // level-0 pixels at index 255, when level 0 was read
    // Which 255s are holes and which colour, by level, when the source tells them apart.
    std::optional<Index255Use> index255;
    uint64_t level0_pixels = 0;
    std::optional<PictureDifference> difference;  // of level 0 from the source
    std::vector<ModeLevel> modes;                 // in the order of kLevelModes (-compare)
    std::optional<std::string> modes_note;        // why there are none (-compare)
    std::vector<Finding> findings;                // the checker's, for the texture's name and files
    std::vector<std::string> notes;  // plain text: what the preview could not show, and why
};

}  // namespace walsmith
