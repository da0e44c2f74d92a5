// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/repair/repair_run.h"

#include "common/message_sink.h"
#include "common/text_format.h"
#include "runs/repair/fix_tga_tree.h"
#include "runs/scans/scan_walk.h"

namespace walsmith {

int run_repair(const std::string& rootpath, MessageSink& sink) {
    ScanWalk walk{{}, sink};
    fix_tga_tree(rootpath, walk);
    sink.out(format_text("%d TGAs fixed, %d failed\n", walk.counts.total, walk.counts.flagged));
    // Failed files are reported one by one and counted; the run itself always finishes.
    return 0;
}

}  // namespace walsmith
