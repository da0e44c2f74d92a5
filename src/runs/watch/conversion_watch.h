// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/job_count.h"
#include "core/conversion/conversion_settings.h"
#include "core/conversion/texture_decision.h"
#include "core/palette/palette_choice.h"
#include "formats/ini/ini_file.h"
#include "runs/conversion/convert_texture.h"
#include "runs/watch/tree_watch.h"

namespace walsmith {

class MessageSink;
class StopRequests;

// The converter's watch (-watch): after the run, each settled change of the textures tree
// converts what a run would convert of it, one texture at a time, through the same decisions
// (decide_texture) and conversion (convert_source_file) as the run's walk, so that it
// prints the run's lines and writes the run's bytes.

// What the watch keeps between changes.
struct ConversionWatch {
    ConversionRun& run;         // one texture at a time, its lines time-stamped
    StoredNames& stored_names;  // the run's, kept up to date as textures convert again
    SourceRules rules;          // the run's, but a changed source converts whatever WAL it has
    // Each folder's textureinfo.ini as the watch read it last (nothing with -skipini).
    std::map<std::string, std::optional<IniFile>> inis;
    const StopRequests* stop = nullptr;  // asked before each texture
};

// The names of the sources that `rules` take, of textureinfo.ini when `inis`, and of WALs when
// `wals`; never a scratch file (is_scratch_name).
WatchedName source_watched_names(const SourceRules& rules, bool inis, bool wals);

// The names the converter's watch looks at: sources and, unless -skipini, textureinfo.ini.
WatchedName conversion_watched_names(const ConversionSettings& settings,
                                     const std::string& textures_folder);

// Each folder's textureinfo.ini among the files the watch knows, as the run reads it.
std::map<std::string, std::optional<IniFile>> read_watched_inis(const TreeWatch& watch,
                                                                const ConversionSettings& settings);

// Does what the changes call for, in their order, until a stop is requested: a source written
// converts; a source gone is said to be, its WAL left as it is (and another source of its WAL
// converts, as a run would convert it now); a textureinfo.ini written or gone converts its
// folder's textures whose sections changed or went.
void convert_changes(ConversionWatch& watch, const std::vector<FileChange>& changes);

// The conversion run, then the watch of its textures tree until Ctrl+C (or another stop
// request: see StopRequests), which a run under way also heeds after the textures at hand.
// Exit status 0 once stopped; a run that ends before it watches (no palette, no textures
// folder) gives its own.
int run_conversion_watch(const ConversionSettings& settings, PaletteSource palette_source,
                         const JobCount& jobs, const std::string& rootpath,
                         const std::string& run_date, MessageSink& sink);

}  // namespace walsmith
