#include "maintenance/fix_tga_tree.h"

#include "common/folder_walk.h"
#include "common/text_format.h"
#include "maintenance/fix_tga.h"
#include "maintenance/scan_walk.h"
#include "maintenance/tga_needs_fix.h"

void fix_tga_tree(const std::string& folder, ScanWalk& walk) {
    visit_folder(folder, walk.trail, [&](const FolderEntry& entry) {
        if (!entry.status) {
            return;
        }
        if (entry.status->is_folder) {
            fix_tga_tree(entry.path, walk);
            return;
        }
        if (!has_tga_extension(entry.name)) {
            return;
        }
        // One reading of the file serves the classification and the rewrite.
        const TgaLoad load = load_tga(entry.path, repair_reads_data);
        const RepairVerdict verdict = tga_needs_fix(load, entry.path, walk.sink);
        if (verdict == RepairVerdict::needs_fix) {
            if (fix_tga(load, entry.path, entry.path, walk.sink)) {
                ++walk.counts.total;
            } else {
                ++walk.counts.flagged;
            }
        } else if (verdict == RepairVerdict::unusable) {
            ++walk.counts.flagged;
        }
    });
}
