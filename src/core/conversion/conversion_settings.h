// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "core/palette/colour_rule.h"
#include "core/source/alpha_rule.h"
#include "core/source/source_kind.h"

namespace walsmith {

// What a conversion run is asked to do, built once by a program and read-only afterwards.

struct ConversionSettings {
    AlphaSettings alpha;
    bool skip_ini = false;             // textureinfo.ini is not read
    bool only_ini = false;             // only textures listed in textureinfo.ini are converted
    bool wal_json = false;             // listed textures also get a .wal_json sidecar
    bool power_of_two = false;         // other sizes are skipped
    bool q2_flags = false;             // flags and contents keep the Quake II bits alone
    bool skip_overwrite = false;       // an existing WAL is left as it is
    MatchRule match = MatchRule::rgb;  // how a colour finds its palette entry
    std::optional<int> dither;         // percent of the error carried on, when asked for
    SourceOptions sources = {};        // kinds besides TGA that are textures (-png)
    bool indexed = false;              // colour-mapped sources keep their indices
    uint32_t scale = 1;                // each WAL is its source reduced by this: 1, 2, 4 or 8
    bool reserve255 = false;           // the default's search leaves index 255 to holes
};

}  // namespace walsmith
