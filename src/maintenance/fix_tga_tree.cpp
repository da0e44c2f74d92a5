#include "maintenance/fix_tga_tree.h"

#include "common/text_format.h"
#include "maintenance/fix_tga.h"
#include "maintenance/scan_walk.h"
#include "maintenance/tga_needs_fix.h"

void fix_tga_tree(const std::string& folder, ScanWalk& walk) {
    const TrailStep step(walk.trail, folder);
    const auto names = step.entered() ? list_folder(folder) : std::nullopt;
    if (!names) {
        return;
    }
    for (const std::string& name : *names) {
        const std::string path = folder + "/" + name;
        const auto status = file_status(path);
        if (!status) {
            continue;
        }
        if (status->is_folder) {
            fix_tga_tree(path, walk);
            continue;
        }
        if (!has_tga_extension(name)) {
            continue;
        }
        const int verdict = tga_needs_fix(path, walk.sink);
        if (verdict == kTgaNeedsFix) {
            if (fix_tga(path, path, walk.sink) == 1) {
                ++walk.counts.total;
            } else {
                ++walk.counts.flagged;
            }
        } else if (verdict == kTgaUnusable) {
            ++walk.counts.flagged;
        }
    }
}
