// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/conversion/conversion_run.h"

#include "common/file_system.h"
#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

// Runs one conversion from palette to exit status and prints the lines that close it.
// run_conversion derives the matchers and dither plans from the palette and lends them to a
// ConversionRun, which the TextureWalk refers to in turn, so these locals have to outlive the walk
// and the follow-up. convert_tree fills the walk's counters and failures, and the closing lines
// are printed from them after it returns. Without a palette the run ends with 1 before the walk;
// without a textures folder the closing lines still come, with counts of zero.
bool textures_folder_present(const std::string& rootpath, MessageSink& sink) {
    const auto status = file_status(rootpath + "/textures");
    if (!status || !status->is_folder) {
        sink.err(format_text("No 'textures' folder found in %s\n", rootpath.c_str()));
        return false;
    }
    return true;
}

void print_conversion_counts(const ConvertCounters& counters, MessageSink& sink) {
    sink.out(
        format_text("\nConverted %d textures, skipped %d existing WAL, skipped %d "
                    "invalid/failed\n",
                    counters.converted, counters.skipped_existing, counters.failed));
}

void print_run_footer(const std::string& rootpath, const std::string& run_date, MessageSink& sink) {
    sink.out(format_text("rootpath = '%s'\n", rootpath.c_str()));
    sink.out(format_text("Created by MILOR on %s\n", run_date.c_str()));
}

int run_conversion(const ConversionSettings& settings, PaletteSource palette_source,
                   const JobCount& jobs, const std::string& rootpath, const std::string& run_date,
                   MessageSink& sink, const RunFollowUp& follow_up) {
    Palette palette{};
    if (!choose_palette(palette_source, rootpath, palette, sink)) {
        return 1;
    }
    const ColorMatcher matcher(palette, kProductMatchMethod);
    std::optional<PerceptualMatcher> perceptual;
    // Built only for the rule that matches by it; otherwise the run carries a null pointer.
    if (settings.match == MatchRule::perceptual) {
        perceptual.emplace(palette);
    }
    const GameFolder game = locate_game_folder(rootpath);
    const RunDitherPlans dither_plans(palette);
    ConversionRun run{settings, matcher, sink, game, false, perceptual ? &*perceptual : nullptr};
    run.dither_plans = &dither_plans;
    TextureWalk walk{run, {}, start_workers(jobs, sink), {}, {}};
    walk.stopped = follow_up.stopped;
    const bool walked = textures_folder_present(rootpath, sink);
    if (walked) {
        if (follow_up.before_walk) {
            follow_up.before_walk(game);
        }
        convert_tree(game.textures, walk);
    }
    print_conversion_counts(walk.counters, sink);
    // Tested after the walk because each delivered texture adds its own flag to ini_found.
    if (settings.only_ini && !run.ini_found) {
        sink.err("Warning: -onlyini requested, but no textureinfo.ini was found.\n");
    }
    if (settings.wal_json && !run.ini_found) {
        sink.err(
            "Warning: -wal_json requested, but no textureinfo.ini was found; no .wal_json files "
            "were written.\n");
    }
    print_run_footer(rootpath, run_date, sink);
    // Last, where a build script's log ends: files it could not write leave stale ones.
    int status = 0;
    // The walk's failures, not the run's: convert_one gives each texture a run of its own, and
    // deliver gathers their failures here.
    if (walk.write_failures.count > 0) {
        sink.err(write_failures_line(walk.write_failures));
        status = kFilesNotWritten;
    }
    // The follow-up's result replaces the status, so it is handed the status to pass on if files
    // were not written.
    return walked && follow_up.after ? follow_up.after(run, walk, status) : status;
}

}  // namespace walsmith
