#include "common/message_sink.h"
#include "common/text_format.h"
#include "maintenance/alpha_analysis.h"
#include "maintenance/scan_walk.h"

void scan_alpha_tree(const std::string& folder, ScanWalk& walk) {
    const TrailStep step(walk.trail, folder);
    const auto names = step.entered() ? list_folder(folder) : std::nullopt;
    if (!names) {
        return;
    }
    for (const std::string& name : *names) {
        const std::string path = folder + "/" + name;
        const auto status = file_status(path);
        if (status && status->is_folder) {
            scan_alpha_tree(path, walk);
            continue;
        }
        // An entry whose status failed still goes to the analysis, which reports it.
        if (!has_tga_extension(name)) {
            continue;
        }
        const AlphaUse use = analyze_alpha(path, walk.sink);
        if (!use.read || !use.has_alpha) {
            continue;
        }
        ++walk.counts.total;
        if (use.is_semi) {
            ++walk.counts.flagged;
        }
        walk.sink.out(
            format_text("%s : alpha=YES, semi=%s\n", path.c_str(), use.is_semi ? "YES" : "NO"));
    }
}
