// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "core/conversion/conversion_settings.h"
#include "core/palette/palette_choice.h"
#include "runs/deleted/deleted_run.h"
#include "runs/scans/scan_run.h"

namespace walsmith {

// Every command-line setting; filled once by parse_options and read-only afterwards.
struct RunOptions {
    int32_t alpha_threshold = 255;
    bool alphathresh_given = false;
    int32_t semi_threshold = 127;
    bool alphathreshsemi_given = false;
    bool skipalpha = false;
    bool onlyalpha = false;
    bool skipini = false;
    bool onlyini = false;
    bool powerof2 = false;
    bool q2flags = false;
    bool q2palette = false;
    bool kppalette = false;
    bool wal_json = false;
    bool skipoverwrite = false;
    bool fixtga = false;
    bool perceptual = false;
    std::optional<int32_t> dither;  // -dither N, 1 to 100
    bool png = false;               // also in deleted mode
    bool indexed = false;
    std::optional<int32_t> scale;  // -scale N: 2, 4 or 8
    bool reserve255 = false;
    bool watch = false;            // -watch: the run, then its textures converted as they change
    std::optional<ScanMode> scan;  // -scantga, -scanini or -scanalpha
    DeleteTargets deleted;         // -deletedwal, -deletedwal_json
};

// Deleted mode was asked for.
inline bool deleting(const RunOptions& options) {
    return options.deleted.wal || options.deleted.wal_json;
}

// The settings of the layers below, from the command line.
ConversionSettings conversion_settings(const RunOptions& options);
DeleteTargets delete_targets(const RunOptions& options);
PaletteSource run_palette_source(const RunOptions& options);

}  // namespace walsmith
