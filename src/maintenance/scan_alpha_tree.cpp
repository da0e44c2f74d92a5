/*
 * Walks a folder tree and lists the TGA files whose alpha channel is in use. The walk object
 * carries the counts, the output and the trail of open folders through the recursion.
 */
#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "maintenance/alpha_analysis.h"
#include "maintenance/scan_walk.h"

void scan_alpha_tree(const std::string& folder, ScanWalk& walk) {
    visit_folder(folder, walk.trail, [&](const FolderEntry& entry) {
        if (entry.status && entry.status->is_folder) {
            scan_alpha_tree(entry.path, walk);
            return;
        }
        // An entry whose status failed still goes to the analysis, which reports it.
        if (!has_tga_extension(entry.name)) {
            return;
        }
        const AlphaUse use = analyze_alpha(entry.path, walk.sink);
        // Unreadable files have already been reported by the analysis, so they add to neither
        // count.
        if (!use.read || !use.has_alpha) {
            return;
        }
        ++walk.counts.total;
        // These files are counted in `total` as well, so `flagged` is a subset of it.
        if (use.is_semi) {
            ++walk.counts.flagged;
        }
        walk.sink.out(format_text("%s : alpha=YES, semi=%s\n", entry.path.c_str(),
                                  use.is_semi ? "YES" : "NO"));
    });
}
