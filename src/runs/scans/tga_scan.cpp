// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/scans/tga_scan.h"

#include "common/folder_walk.h"
#include "common/text_format.h"
#include "core/source/tga_gate.h"
#include "core/texture/texture_files.h"

namespace walsmith {

namespace {

// Counts every TGA and those the conversion gate refuses, which print its message.
struct TgaScan {
    ScanWalk& walk;

    void file(const WalkEntry& entry) {
        if (!entry.status || !has_tga_extension(entry.name)) {
            return;
        }
        ++walk.counts.total;
        if (!validate_tga(entry.path, walk.sink)) {
            ++walk.counts.flagged;
        }
    }
};

}  // namespace

void scan_tga_tree(const std::string& folder, ScanWalk& walk) {
    TgaScan scan{walk};
    walk_tree(folder, scan);
}

}  // namespace walsmith
