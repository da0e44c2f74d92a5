#include "common/text_format.h"
#include "maintenance/scan_walk.h"
#include "tga/tga_validate.h"

void scan_tga_tree(const std::string& folder, ScanWalk& walk) {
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
            scan_tga_tree(path, walk);
        } else if (has_tga_extension(name)) {
            ++walk.counts.total;
            if (!validate_tga(path, walk.sink)) {
                ++walk.counts.flagged;
            }
        }
    }
}
