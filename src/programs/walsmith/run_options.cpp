// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/walsmith/run_options.h"

namespace walsmith {

// Copies the parsed command line into the structures that the conversion, deletion and palette
// code take. The functions read the options without changing them and do not check combinations.
ConversionSettings conversion_settings(const RunOptions& options) {
    ConversionSettings settings;
    settings.alpha.threshold = options.alpha_threshold;
    // Without the option the settings keep their own default, and the 127 in RunOptions is not
    // passed on.
    if (options.alphathreshsemi_given) {
        settings.alpha.semi_threshold = options.semi_threshold;
    }
    settings.alpha.skip = options.skipalpha;
    settings.alpha.only = options.onlyalpha;
    settings.skip_ini = options.skipini;
    settings.only_ini = options.onlyini;
    settings.wal_json = options.wal_json;
    settings.power_of_two = options.powerof2;
    settings.q2_flags = options.q2flags;
    settings.skip_overwrite = options.skipoverwrite;
    settings.match = options.perceptual ? MatchRule::perceptual : MatchRule::rgb;
    settings.dither = options.dither;
    settings.sources.png = options.png;
    settings.indexed = options.indexed;
    // No -scale means a factor of 1; a given 4 stays 4.
    settings.scale = static_cast<uint32_t>(options.scale.value_or(1));
    settings.reserve255 = options.reserve255;
    return settings;
}

DeleteTargets delete_targets(const RunOptions& options) {
    DeleteTargets targets = options.deleted;
    // The PNG choice is not kept in options.deleted, so it is added to the copy.
    targets.sources.png = options.png;
    return targets;
}

PaletteSource run_palette_source(const RunOptions& options) {
    return palette_source(options.q2palette, options.kppalette);
}

}  // namespace walsmith
