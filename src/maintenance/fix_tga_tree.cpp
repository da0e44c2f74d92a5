/*
 * Walks a folder tree and repairs the TGA files in it that need repair, adding to the counts held
 * in the shared walk. Each file is classified first, then checked for where it really lies, and
 * only then rewritten in place. A file that is fine as it stands changes neither count.
 */
#include "maintenance/fix_tga_tree.h"

#include "common/file_system.h"
#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "maintenance/fix_tga.h"
#include "maintenance/scan_walk.h"
#include "maintenance/tga_needs_fix.h"

namespace {

void fix_folder(const std::string& folder, const std::string& real_game, ScanWalk& walk) {
    visit_folder(folder, walk.trail, [&](const FolderEntry& entry) {
        if (!entry.status) {
            return;
        }
        // Tested before the extension, so a folder whose name ends in ".tga" is entered and not
        // taken for an image.
        if (entry.status->is_folder) {
            fix_folder(entry.path, real_game, walk);
            return;
        }
        if (!has_tga_extension(entry.name)) {
            return;
        }
        // One reading of the file serves the classification and the rewrite.
        const TgaLoad load = load_tga(entry.path, repair_reads_data);
        const RepairVerdict verdict = tga_needs_fix(load, entry.path, walk.sink);
        if (verdict == RepairVerdict::needs_fix) {
            // A link inside the game folder may lead to a file elsewhere. Such a file is reported
            // and counted as failed, and is not rewritten.
            if (!lands_inside(entry.path, real_game)) {
                walk.sink.err(outside_game_report(entry.path, "written"));
                ++walk.counts.flagged;
            } else if (fix_tga(load, entry.path, entry.path, walk.sink)) {
                ++walk.counts.total;
            } else {
                ++walk.counts.flagged;
            }
        } else if (verdict == RepairVerdict::unusable) {
            ++walk.counts.flagged;
        }
    });
}

}  // namespace

void fix_tga_tree(const std::string& game_folder, ScanWalk& walk) {
    int ignored = 0;
    // The root is resolved once and handed down unchanged, so files at any depth are compared with
    // the whole game folder and not with their own subfolder.
    fix_folder(game_folder, real_path(game_folder, ignored).value_or(""), walk);
}
