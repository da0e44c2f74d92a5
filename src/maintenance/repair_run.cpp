#include "maintenance/repair_run.h"

#include "cli/run_context.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "maintenance/fix_tga_tree.h"
#include "maintenance/scan_walk.h"

int run_repair(const RunContext& context) {
    ScanWalk walk{{}, context.sink, {}};
    fix_tga_tree(context.rootpath, walk);
    context.sink.out(
        format_text("%d TGAs fixed, %d failed\n", walk.counts.total, walk.counts.flagged));
    // Failed files are reported one by one and counted; the run itself always finishes.
    return 0;
}
