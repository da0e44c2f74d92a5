// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "runs/preview/preview_row.h"

namespace walsmith {

// The page's text for characters that HTML gives a meaning (& < > " ').
std::string escape_html(const std::string& text);

// The size at which a row shows its pictures: small textures are enlarged by a whole
// factor to about 128 pixels, large ones reduced to 256 on their longest side, so the
// mip levels keep their proportions to level 0. Gives the shown side for a full side.
struct RowScale {
    uint32_t shown = 1;  // longest side on the page
    uint32_t full = 1;   // longest side of the row's largest picture
};
RowScale row_scale(const PreviewRow& row);
uint32_t shown_side(uint32_t side, const RowScale& scale);
// The same for a distance into a picture, which may be 0.
uint32_t shown_offset(uint32_t distance, const RowScale& scale);

// A page of the rows alone, or with each row's line of level 0 in the converter's modes
// below it (-compare).
enum class PageKind { plain, compare };

// The whole self-contained page: the run's total of the colour differences (the mean of the
// rows' figures, and on a page of -compare of each of `modes`), a summary of the rows' findings
// counted by kind, then a table of the rows in walk order, each with its findings (level,
// code, file below the textures folder, text) and notes, and a few lines of script that sort
// the rows by walk order, name, either figure of the colour difference (worst first) or
// findings ("#sort=name", "#sort=deltae", "#sort=blurred", "#sort=findings" in the address
// sorts on load; a row's line of modes goes with it) and note each picture's natural width in
// a data-natural-width attribute once the page has loaded.
std::string render_page(const std::string& game_folder, const std::vector<PreviewRow>& rows,
                        PageKind kind = PageKind::plain, const LevelModes& modes = {});

// The same in two steps, so that the rows can be rendered in parallel: one row of the table
// (with its line of modes), then the page of rows rendered so (`rendered`, in the order of
// `rows`).
std::string render_row(const PreviewRow& row, const std::string& game_folder,
                       PageKind kind = PageKind::plain);
std::string render_page(const std::string& game_folder, const std::vector<PreviewRow>& rows,
                        const std::vector<std::string>& rendered, PageKind kind = PageKind::plain,
                        const LevelModes& modes = {});

// The page's summary above the table: the totals of the colour differences and the findings
// counted by kind.
std::string render_summary(const std::vector<PreviewRow>& rows, PageKind kind = PageKind::plain,
                           const LevelModes& modes = {});

// A page that follows the files as they change (-watch) loads this script, beside it, every
// half second.
inline constexpr const char* kWatchScriptName = "walsmith-watch.js";

// The page (render_page's) as -watch writes it at `version`, with its `layout` (which rows it
// has): before its end, a script that loads kWatchScriptName again and again, puts each row
// the script holds that is newer than what it shows in place of the row of that number, with
// the summary, and loads the page again when the layout is another.
std::string watched_page(const std::string& page, int version, int layout);

// A row as the script holds it: its number, the version that last rewrote it, and its HTML
// (render_row's).
struct WatchedRow {
    int number = 0;
    int version = 0;
    std::string html;
};

// The script's text: a call that hands the page the version, the layout, the summary
// (render_summary's) and the rows rewritten since the page was first written.
std::string watch_script(int version, int layout, const std::string& summary,
                         const std::vector<WatchedRow>& rows);

}  // namespace walsmith
