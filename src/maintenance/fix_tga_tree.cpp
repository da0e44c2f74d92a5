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
        const int verdict = tga_needs_fix(entry.path, walk.sink);
        if (verdict == kTgaNeedsFix) {
            if (fix_tga(entry.path, entry.path, walk.sink) == 1) {
                ++walk.counts.total;
            } else {
                ++walk.counts.flagged;
            }
        } else if (verdict == kTgaUnusable) {
            ++walk.counts.flagged;
        }
    });
}
