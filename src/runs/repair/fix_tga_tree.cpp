// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/repair/fix_tga_tree.h"

#include "common/file_system.h"
#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "core/texture/texture_files.h"
#include "runs/repair/fix_tga.h"
#include "runs/repair/tga_needs_fix.h"
#include "runs/scans/scan_walk.h"

namespace walsmith {

namespace {

// Repairs each TGA that needs it, in walk order.
struct RepairVisitor {
    // Both members are borrowed, so the path and the walk must outlive the visitor; fix_tga_tree
    // keeps them alive during the walk.
    const std::string& real_game;
    ScanWalk& walk;

    void file(const WalkEntry& entry) {
        // Entries without a status and files of other kinds are passed over without being counted.
        if (!entry.status || !has_tga_extension(entry.name)) {
            return;
        }
        // One reading of the file serves the classification and the rewrite.
        const TgaLoad load = load_tga(entry.path, repair_reads_data);
        const RepairVerdict verdict = tga_needs_fix(load, entry.path, walk.sink);
        if (verdict == RepairVerdict::needs_fix) {
            // Checked before the rewrite, because a link inside the game folder may lead to a file
            // elsewhere.
            if (!lands_inside(entry.path, real_game)) {
                walk.sink.err(outside_game_report(entry.path, "written"));
                ++walk.counts.flagged;
            } else if (fix_tga(load, entry.path, entry.path, walk.sink)) {
                // Source and target are the same path, so the file is repaired in place, and only
                // a successful rewrite counts here.
                ++walk.counts.total;
            } else {
                ++walk.counts.flagged;
            }
        } else if (verdict == RepairVerdict::unusable) {
            // Any other verdict means no repair is due and leaves both counts alone.
            ++walk.counts.flagged;
        }
    }
};

}  // namespace

void fix_tga_tree(const std::string& game_folder, ScanWalk& walk) {
    int ignored = 0;
    // Resolved once, so every file is compared with the same real folder. The error number is not
    // reported.
    const std::string real_game = real_path(game_folder, ignored).value_or("");
    RepairVisitor visitor{real_game, walk};
    walk_tree(game_folder, visitor);
}

}  // namespace walsmith
