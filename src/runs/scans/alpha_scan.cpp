// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/scans/alpha_scan.h"

#include <utility>

#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/ordered_jobs.h"
#include "common/text_format.h"
#include "core/texture/texture_files.h"
#include "runs/scans/alpha_analysis.h"

namespace walsmith {

namespace {

// One image's analysis, with the messages it printed, delivered in walk order.
struct AlphaOutcome {
    std::string path;
    BufferSink messages;
    AlphaUse use;
};

using AlphaJobs = OrderedJobs<AlphaOutcome>;

void deliver(ScanWalk& walk, AlphaOutcome& outcome) {
    outcome.messages.replay(walk.sink);
    const AlphaUse& use = outcome.use;
    if (!use.read || !use.has_alpha) {
        return;
    }
    ++walk.counts.total;
    if (use.is_semi) {
        ++walk.counts.flagged;
    }
    walk.sink.out(
        format_text("%s : alpha=YES, semi=%s\n", outcome.path.c_str(), use.is_semi ? "YES" : "NO"));
}

// Hands each TGA to the jobs in walk order.
struct AlphaScan {
    AlphaJobs& jobs;

    void file(const WalkEntry& entry) {
        // An entry whose status failed still goes to the analysis, which reports it.
        if (!has_tga_extension(entry.name)) {
            return;
        }
        jobs.submit(
            [path = entry.path] {
                AlphaOutcome outcome{path, {}, {}};
                outcome.use = analyze_alpha(path, outcome.messages);
                return outcome;
            },
            entry.status ? entry.status->size : 0);
    }
};

}  // namespace

void scan_alpha_tree(const std::string& folder, ScanWalk& walk) {
    AlphaJobs jobs(walk.workers, size_t{walk.workers} * kResultsPerWorker,
                   [&walk](AlphaOutcome& outcome) { deliver(walk, outcome); });
    AlphaScan scan{jobs};
    walk_tree(folder, scan);
    jobs.finish();
}

}  // namespace walsmith
