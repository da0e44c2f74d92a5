// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/wal_picture.h"

#include <cstring>

#include "common/platform.h"
#include "common/text_format.h"
#include "core/loading/wal_load.h"
#include "runs/preview/level_paint.h"
#include "runs/preview/picture_folder.h"
#include "runs/preview/texture_measures.h"
#include "runs/preview/thumbnail.h"

namespace walsmith {

namespace {

// Fills `row` with row `y` of the sheet.
void sheet_row(const WalView& wal, const SheetLayout& layout, uint32_t y, uint8_t* row) {
    // Everything starts as the cut-out index, so parts of the row that no level covers end up
    // transparent.
    std::memset(row, kCutoutIndex, layout.width);
    for (int level = 0; level < kMipLevels; ++level) {
        const auto k = static_cast<size_t>(level);
        const uint32_t width = wal_level_width(wal.header, level);
        const uint32_t height = wal_level_height(wal.header, level);
        // The first test keeps the unsigned subtraction from wrapping for rows above the level. A
        // level of height 0 never matches.
        if (y >= layout.y[k] && y - layout.y[k] < height) {
            std::memcpy(row + layout.x[k], wal.levels[k].data() + uint64_t{y - layout.y[k]} * width,
                        width);
        }
    }
}

}  // namespace

std::optional<WalView> read_wal_view(const WalLoad& load, std::string& problem) {
    // `problem` is written only on failure; on success the caller's string is left as it was.
    if (!load.opened) {
        problem = "cannot open WAL: " + system_error_text(load.error_number);
        return std::nullopt;
    }
    // A parsed view refers to levels that parse_wal has checked, so sheet_row can copy rows
    // without testing bounds again.
    const WalParse parse = parse_wal(load.bytes);
    switch (parse.fault) {
        case WalFault::none:
            return parse.view;
        case WalFault::short_header:
            problem = "WAL header is cut short";
            break;
        case WalFault::zero_size:
            problem = "WAL has a width or height of 0";
            break;
        case WalFault::too_large:
            problem = "WAL is too large to show";
            break;
        case WalFault::level_past_end:
            problem = format_text("WAL level %d lies past the end of the file", parse.level);
            break;
    }
    return std::nullopt;
}

SheetLayout sheet_layout(const WalHeader& header) {
    SheetLayout layout;
    // Level 1 is the widest of the levels on the right, so its width sets that column's.
    layout.width = header.width + wal_level_width(header, 1);
    layout.height = header.height;
    for (int level = 1; level < kMipLevels; ++level) {
        const auto k = static_cast<size_t>(level);
        layout.x[k] = header.width;
        // Level 1 starts at the top and each later one where the previous ends: with level 1 32
        // rows high and level 2 16, the tops are 0, 32 and 48. As each level halves the last, the
        // stack stays within level 0's height.
        layout.y[k] = layout.y[k - 1] + (level > 1 ? wal_level_height(header, level - 1) : 0);
    }
    return layout;
}

WalPictures show_wal(const WalLoad& load, const std::string& file, const Palette& palette,
                     PictureFolder& folder, uint64_t largest_full) {
    WalPictures shown;
    std::string problem;
    const auto view = read_wal_view(load, problem);
    if (!view) {
        shown.notes.push_back("WAL not shown: " + problem);
        return shown;
    }
    const WalHeader& header = view->header;
    shown.header = header;
    const auto level0 = view->levels[0];
    // This refers to the bytes in `load`, so `load` must outlive the returned pictures wherever
    // level 0 is used.
    shown.level0 = Level0{level0, header.width, header.height};
    shown.level0_pixels = level0.size();
    // Counted before anything is written, so it is reported even if the picture fails.
    shown.cutout = cutout_pixels(level0);

    const SheetLayout layout = sheet_layout(header);
    std::vector<uint8_t> row(layout.width);
    bool written = false;
    // The limit applies to the whole sheet, not to level 0 alone: a 512 by 512 level with a 256
    // wide level 1 counts 768 * 512 = 393216 pixels.
    const uint64_t pixels = uint64_t{layout.width} * layout.height;
    if (pixels <= largest_full) {
        const PngLayout png{layout.width, layout.height, PngColour::indexed, palette,
                            index_255_clear()};
        // The same buffer serves every row, so a returned pointer is good only until the next row
        // is asked for.
        written = folder.write(file, png, [&](uint32_t y) {
            sheet_row(*view, layout, y, row.data());
            return row.data();
        });
    } else {
        shown.notes.push_back(
            format_text("WAL shown reduced only: its levels' %llu pixels are more than the %llu "
                        "shown in full",
                        static_cast<unsigned long long>(pixels),
                        static_cast<unsigned long long>(largest_full)));
        ThumbnailMaker reduced(layout.width, layout.height);
        std::vector<uint8_t> painted(uint64_t{layout.width} * 4);
        for (uint32_t y = 0; y < layout.height; ++y) {
            sheet_row(*view, layout, y, row.data());
            // Palette indices cannot be averaged, as neighbouring numbers need not be similar
            // colours, so each row is turned into RGBA before it is reduced.
            paint_indices(row.data(), layout.width, palette, painted.data());
            reduced.add_pixels(y, 0, painted.data(), layout.width, 4);
        }
        written = folder.write(file, reduced.finish());
    }
    // Without a file there is nothing to link to; the header, level 0 and its counts are still
    // returned.
    if (!written) {
        return shown;
    }
    // All levels share one file and differ only in where they lie. Positions and sizes are those
    // of the full sheet, even when the file holds a reduced copy.
    for (int level = 0; level < kMipLevels; ++level) {
        const auto k = static_cast<size_t>(level);
        const uint32_t width = wal_level_width(header, level);
        const uint32_t height = wal_level_height(header, level);
        // A small texture can have levels that shrink to nothing; these get no link.
        if (width > 0 && height > 0) {
            shown.levels[k] = PictureLink{file,        width,        height,       layout.x[k],
                                          layout.y[k], layout.width, layout.height};
        }
    }
    return shown;
}

}  // namespace walsmith
