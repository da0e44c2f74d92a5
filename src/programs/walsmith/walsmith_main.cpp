// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/walsmith/walsmith_main.h"

#include "common/job_count.h"
#include "common/run_date.h"
#include "core/game/game_folder.h"
#include "programs/walsmith/parse_options.h"
#include "programs/walsmith/validate_options.h"
#include "runs/conversion/conversion_run.h"
#include "runs/deleted/deleted_run.h"
#include "runs/repair/repair_run.h"
#include "runs/scans/scan_run.h"
#include "runs/watch/conversion_watch.h"

namespace walsmith {

// Takes the run from arguments to exit status: parse, settle the game folder, check the
// combinations, then hand over to one mode. A step that fails or completes the run returns at
// once, so the modes start with a settled folder and accepted options. They are tried in a fixed
// order, and a plain conversion is what remains when no other was asked for.
int walsmith_main(int argc, const char* const* argv, MessageSink& sink) {
    const std::string date = run_date();
    const JobCount jobs = read_job_count();
    RunOptions options;
    std::optional<std::string> folder_argument;
    if (argc > 1) {
        if (auto status = parse_options(argc, argv, date, options, sink)) {
            return *status;
        }
        // The second pass reports no errors, so it runs after parse_options has turned down bad
        // arguments.
        if (auto position = find_folder_argument(argc, argv)) {
            folder_argument = argv[*position];
        }
    }
    auto rootpath = settle_rootpath(folder_argument, sink);
    if (!rootpath) {
        return 1;
    }
    // When the folder cannot be settled and the combination is bad too, the run has already ended
    // on the folder.
    if (auto status = validate_options(options, sink)) {
        return *status;
    }
    if (deleting(options)) {
        return run_deleted(delete_targets(options), *rootpath, date, sink);
    }
    if (options.scan) {
        return run_scan(*options.scan, jobs, *rootpath, sink);
    }
    if (options.fixtga) {
        return run_repair(*rootpath, sink);
    }
    if (options.watch) {
        return run_conversion_watch(conversion_settings(options), run_palette_source(options), jobs,
                                    *rootpath, date, sink);
    }
    return run_conversion(conversion_settings(options), run_palette_source(options), jobs,
                          *rootpath, date, sink);
}

}  // namespace walsmith
