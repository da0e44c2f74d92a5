// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/scans/scan_run.h"

#include "common/message_sink.h"
#include "common/text_format.h"
#include "runs/scans/alpha_scan.h"
#include "runs/scans/ini_scan.h"
#include "runs/scans/scan_walk.h"
#include "runs/scans/tga_scan.h"

namespace walsmith {

int run_scan(ScanMode mode, const JobCount& jobs, const std::string& rootpath, MessageSink& sink) {
    ScanWalk walk{{}, sink};
    // A reference rather than a copy: it is bound while both counters are zero and read after the
    // scan has filled `walk.counts`.
    const ScanCounts& counts = walk.counts;
    switch (mode) {
        case ScanMode::tga:
            scan_tga_tree(rootpath, walk);
            sink.out(
                format_text("%d TGAs, %d corrupt/unsupported\n", counts.total, counts.flagged));
            return 0;
        case ScanMode::ini:
            scan_ini_tree(rootpath, walk);
            sink.out(
                format_text("%d INI entries, %d missing TGAs\n", counts.total, counts.flagged));
            // Findings of this scan reach the exit status: 3 missing TGAs give 1, none gives 0.
            // The other two modes give 0 whatever they flag.
            return counts.flagged > 0 ? 1 : 0;
        case ScanMode::alpha:
            // The worker count has to be in `walk` before the scan starts; the other modes keep
            // its default of 1.
            walk.workers = start_workers(jobs, sink);
            scan_alpha_tree(rootpath, walk);
            sink.out(format_text("%d TGAs with alpha, %d with semi-transparent alpha\n",
                                 counts.total, counts.flagged));
            return 0;
    }
    return 0;
}

}  // namespace walsmith
