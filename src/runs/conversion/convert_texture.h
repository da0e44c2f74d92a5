// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "common/write_failures.h"
#include "core/conversion/conversion_plan.h"
#include "core/conversion/conversion_settings.h"
#include "core/game/game_folder.h"
#include "core/palette/nearest_color.h"
#include "core/perceptual/perceptual_matcher.h"

namespace walsmith {

class MemoryBudget;
class MessageSink;

// The conversion of one texture in a run: its file loaded, gated, planned (see
// core/conversion/conversion_plan.h) and carried out.

// The folder's textureinfo.ini, or none when the settings skip it.
FolderIni read_folder_ini(const std::string& folder, const ConversionSettings& settings);

// What every texture of one conversion run shares.
struct ConversionRun {
    const ConversionSettings& settings;
    const ColorMatcher& matcher;
    MessageSink& sink;
    const GameFolder& game;
    bool ini_found = false;  // some textureinfo.ini could be opened during the run
    // The perceptual matcher of a run that may match by it (-perceptual), built once.
    const PerceptualMatcher* perceptual = nullptr;
    WriteFailures write_failures = {};  // the files of the run that could not be written
    // The memory its workers share, which each texture takes its share of before its file is
    // read past the header; none for a conversion alone.
    MemoryBudget* budget = nullptr;
    // The mix plans of a run that dithers, made at the first texture that does.
    const RunDitherPlans* dither_plans = nullptr;
};

// Plans the source and carries the plan out. True when the WAL at `wal_path` was written.
bool convert_source(LoadedSource source, const std::string& wal_path, const FolderIni& ini,
                    ConversionRun& run);

// The source of `kind` at `path`, read once for its kind's gate, whose message refuses it,
// and the conversion; within the run's budget from its first bytes on (a TGA's header, a
// PNG's IHDR).
bool convert_source_file(const SourceKind& kind, const std::string& path,
                         const std::string& wal_path, const FolderIni& ini, ConversionRun& run);

// The TGA at `tga_path` with its folder's textureinfo.ini, without the gate: the conversion
// stands alone too.
bool convert_texture(const std::string& tga_path, const std::string& wal_path, ConversionRun& run);

}  // namespace walsmith
