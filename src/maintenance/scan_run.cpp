/*
 * Picks one of three tree scans by the chosen mode, runs it over the root folder and prints a
 * summary. The scans share one walk object, and its two counts mean something different in each.
 */
#include "maintenance/scan_run.h"

#include "cli/run_context.h"
#include "common/job_count.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "maintenance/scan_walk.h"

int run_scan(const RunContext& context) {
    ScanWalk walk{{}, context.sink, {}};
    // A reference and not a copy, so the summaries show the counts as they stand after the walk.
    const ScanCounts& counts = walk.counts;
    switch (context.options.scan_mode) {
        case kScanTga:
            scan_tga_tree(context.rootpath, walk);
            context.sink.out(
                format_text("%d TGAs, %d corrupt/unsupported\n", counts.total, counts.flagged));
            return 0;
        case kScanIni:
            scan_ini_tree(context.rootpath, walk);
            context.sink.out(
                format_text("%d INI entries, %d missing TGAs\n", counts.total, counts.flagged));
            // Here findings decide the exit status: one missing TGA is enough for 1, while the
            // other two modes give 0 whatever they count.
            return counts.flagged > 0 ? 1 : 0;
        default:
            walk.workers = job_count(context.sink);
            scan_alpha_tree(context.rootpath, walk);
            context.sink.out(format_text("%d TGAs with alpha, %d with semi-transparent alpha\n",
                                         counts.total, counts.flagged));
            return 0;
    }
}
