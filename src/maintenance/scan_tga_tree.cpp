/*
 * Validates the TGA files of a folder tree, counting all those tried and, among them, those that
 * fail.
 */
#include "common/folder_walk.h"
#include "common/text_format.h"
#include "maintenance/scan_walk.h"
#include "tga/tga_validate.h"

void scan_tga_tree(const std::string& folder, ScanWalk& walk) {
    visit_folder(folder, walk.trail, [&](const FolderEntry& entry) {
        // Without a status, a folder cannot be told from a file, so the entry is skipped
        // uncounted.
        if (!entry.status) {
            return;
        }
        if (entry.status->is_folder) {
            scan_tga_tree(entry.path, walk);
        } else if (has_tga_extension(entry.name)) {
            ++walk.counts.total;
            if (!validate_tga(entry.path, walk.sink)) {
                ++walk.counts.flagged;
            }
        }
    });
}
