// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/repair/repair_run.h"

#include <cstdint>

#include "common/file_system.h"
#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "core/loading/tga_load.h"
#include "core/texture/texture_files.h"
#include "runs/repair/repair_rewrite.h"
#include "runs/repair/repair_verdict.h"

namespace walsmith {

namespace {

struct RepairCounts {
    int32_t fixed = 0;
    int32_t failed = 0;         // among them those that would be written outside the game folder
    WriteFailures not_written;  // of the failed, those whose repair could not be written
};

// Repairs each TGA that needs it, in walk order.
struct RepairVisitor {
    const std::string& real_game;
    MessageSink& sink;
    RepairCounts counts = {};

    void file(const WalkEntry& entry) {
        if (!entry.status || !has_tga_extension(entry.name)) {
            return;
        }
        // One reading of the file serves the classification and the rewrite.
        const TgaLoad load = load_tga(entry.path, repair_reads_data);
        const RepairVerdict verdict = tga_needs_fix(load, entry.path, sink);
        if (verdict == RepairVerdict::needs_fix) {
            if (!lands_inside(entry.path, real_game)) {
                sink.err(outside_game_report(entry.path, "written"));
                note_write_failure(counts.not_written, entry.path,
                                   std::string("it resolves outside the game folder"));
                ++counts.failed;
            } else if (fix_tga(load, entry.path, entry.path, sink, counts.not_written)) {
                ++counts.fixed;
            } else {
                ++counts.failed;
            }
        } else if (verdict == RepairVerdict::unusable) {
            ++counts.failed;
        }
    }
};

}  // namespace

int run_repair(const std::string& rootpath, MessageSink& sink) {
    int ignored = 0;
    const std::string real_game = real_path(rootpath, ignored).value_or("");
    RepairVisitor visitor{real_game, sink};
    walk_tree(rootpath, visitor);
    sink.out(
        format_text("%d TGAs fixed, %d failed\n", visitor.counts.fixed, visitor.counts.failed));
    // Refused files are reported one by one and counted; a repair that could not be written
    // leaves a file the converter still refuses, which a script must hear of.
    if (visitor.counts.not_written.count > 0) {
        sink.err(write_failures_line(visitor.counts.not_written));
        return kFilesNotWritten;
    }
    return 0;
}

}  // namespace walsmith
