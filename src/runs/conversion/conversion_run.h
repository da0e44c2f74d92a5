// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <string>

#include "common/job_count.h"
#include "core/conversion/conversion_settings.h"
#include "core/palette/palette_choice.h"
#include "runs/conversion/texture_tree.h"

namespace walsmith {

class MessageSink;

// What a run that stays on after its closing lines (-watch) adds to a conversion run: it is
// told before the walk starts, asked whether to take up further textures, and handed the
// run's state once the closing lines are printed (when there was a textures folder to walk),
// its result then being the exit status.
struct RunFollowUp {
    std::function<void(const GameFolder& game)> before_walk;
    std::function<bool()> stopped;
    std::function<int(ConversionRun& run, TextureWalk& walk, int status)> after;
};

// The conversion run over `<rootpath>/textures`, the textures converted on `jobs` workers.
// `run_date` ends the run's lines. Gives the exit status.
int run_conversion(const ConversionSettings& settings, PaletteSource palette_source,
                   const JobCount& jobs, const std::string& rootpath, const std::string& run_date,
                   MessageSink& sink, const RunFollowUp& follow_up = {});

// True when `<rootpath>/textures` is a folder, else false after saying so.
bool textures_folder_present(const std::string& rootpath, MessageSink& sink);

// The count line of a conversion or deleted run, after a blank line.
void print_conversion_counts(const ConvertCounters& counters, MessageSink& sink);

// The lines that end a conversion or deleted run: the game folder and the date.
void print_run_footer(const std::string& rootpath, const std::string& run_date, MessageSink& sink);

}  // namespace walsmith
