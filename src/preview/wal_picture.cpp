// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/wal_picture.h"

#include <cstring>

#include "common/text_format.h"
#include "wal/wal_file.h"

namespace walsmith {

// Loads a WAL, has parse_wal check it, and copies its header and levels into a picture that owns
// them. Each failure sets `problem` and returns before a picture is made.
std::optional<WalPicture> read_wal_picture(const std::string& path, std::string& problem) {
    const WalLoad load = load_wal(path);
    if (!load.opened) {
        problem = format_text("cannot open WAL: %s", std::strerror(load.error_number));
        return std::nullopt;
    }
    const WalParse parse = parse_wal(load.bytes);
    // The view is read only after this switch, since every fault listed leaves the function here.
    switch (parse.fault) {
        case WalFault::none:
            break;
        case WalFault::short_header:
            problem = "WAL header is cut short";
            return std::nullopt;
        case WalFault::zero_size:
            problem = "WAL has a width or height of 0";
            return std::nullopt;
        case WalFault::too_large:
            problem = "WAL is too large to show";
            return std::nullopt;
        case WalFault::level_past_end:
            problem = format_text("WAL level %d lies past the end of the file", parse.level);
            return std::nullopt;
    }
    WalPicture picture;
    picture.header = parse.view->header;
    for (size_t level = 0; level < picture.levels.size(); ++level) {
        const auto bytes = parse.view->levels[level];
        // The copy lets the pixels outlive `load`, whose bytes go away when the function returns.
        picture.levels[level].assign(bytes.begin(), bytes.end());
    }
    return picture;
}

}  // namespace walsmith
