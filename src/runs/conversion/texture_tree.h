// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/conversion/texture_decision.h"
#include "runs/conversion/convert_texture.h"

namespace walsmith {

// What a conversion run counts, one per TGA file (or PNG, with -png).
struct ConvertCounters {
    int32_t converted = 0;
    int32_t skipped_existing = 0;
    int32_t failed = 0;
};

// What the walk carries. `run.sink` receives every message and `run.ini_found` the combined
// flag. With several workers the textures convert in parallel, together within the run's
// memory budget (run_memory_budget), while messages, counters and files come out exactly as a
// one-worker walk's.
struct TextureWalk {
    ConversionRun& run;
    ConvertCounters counters;
    unsigned workers = 1;
    WriteFailures write_failures;  // in walk order
    StoredNames stored_names;      // entered in walk order
    // When given and true, no further texture is taken up: those under way are finished.
    std::function<bool()> stopped = {};
};

// Converts every TGA below `folder` (the game's textures folder) in walk order, and with -png
// every PNG that no TGA of its folder writes the WAL of, each as decide_texture decides.
void convert_tree(const std::string& folder, TextureWalk& walk);

}  // namespace walsmith
