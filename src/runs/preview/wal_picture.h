// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/loading/wal_load.h"
#include "core/palette/palette.h"
#include "formats/wal/wal_file.h"
#include "runs/preview/preview_row.h"
#include "runs/preview/source_picture.h"

namespace walsmith {

class PictureFolder;

// The levels of a loaded WAL, checked against the file's size before any is looked at. On
// failure gives nothing and puts a short reason into `problem`.
std::optional<WalView> read_wal_view(const WalLoad& load, std::string& problem);

// Where each level lies in a WAL's sheet: level 0 on the left, levels 1, 2 and 3 one below
// the other to its right, the rest index 255.
struct SheetLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    std::array<uint32_t, kMipLevels> x{};
    std::array<uint32_t, kMipLevels> y{};
};
SheetLayout sheet_layout(const WalHeader& header);

// What a row shows of its WAL.
struct WalPictures {
    std::optional<WalHeader> header;
    std::array<std::optional<PictureLink>, kMipLevels> levels;
    std::optional<Level0> level0;    // a view into the loaded bytes, for the colour error
    std::optional<uint64_t> cutout;  // level-0 pixels at index 255
    uint64_t level0_pixels = 0;
    std::vector<std::string> notes;
};

// Writes levels 0 to 3 of the WAL of `load` into `folder` as one sheet, the PNG `file`: 8 bits
// per pixel with the palette, index 255 transparent (so the page's checkerboard shows where
// the game cuts the surface out). A sheet of more than `largest_full` pixels is written
// reduced, in RGBA.
WalPictures show_wal(const WalLoad& load, const std::string& file, const Palette& palette,
                     PictureFolder& folder, uint64_t largest_full = kLargestFullPicture);

}  // namespace walsmith
