// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/palette/nearest_color.h"
#include "formats/wal/wal_file.h"
#include "runs/export/level_tga.h"

namespace walsmith {

// Whether an exported texture converts back to its WAL. Index 255 reads back two ways: with
// alpha 0 the converter's cutout rule makes it a hole again and the mip levels keep holes by
// their share of the level above; in its palette colour the colour rule matches it as any
// other colour, in the mip levels too, and gives it back only where no lower index holds the
// same colour. Neither fits every texture, so each is converted both ways in memory.

// How a conversion of the exported level 0 with the same palette differs from the WAL.
struct RoundTrip {
    uint64_t level0_pixels = 0;                 // pixels of level 0 that differ
    std::array<bool, kMipLevels> differs = {};  // levels that differ, 0 included
    bool whole() const { return differs == std::array<bool, kMipLevels>{}; }
};

// The level 0 an export writes of a texture and how it converts back.
struct ExportedLevel {
    CutoutMode cutout = CutoutMode::alpha;
    TgaPicture picture;
    RoundTrip trip;
    // With a reading forced (-opaque255): the other one would have given the WAL back whole.
    bool forced_loses = false;
};

// Converts `picture` as walsmith does with the default options and the matcher's palette, and
// compares every level with the WAL's. Nothing when memory runs out.
std::optional<RoundTrip> round_trip(const TgaPicture& picture, const WalView& wal,
                                    const ColorMatcher& matcher);

// Level 0 of `wal` (which must fit a TGA) as the export writes it: read back with alpha where
// that gives the WAL whole, else in its colours where that does, else by the reading that
// keeps more of it (level 0 first), alpha where the two keep as much. `forced` takes the
// reading it names whatever the round trip. Nothing when memory runs out.
std::optional<ExportedLevel> export_level0(const WalView& wal, const ColorMatcher& matcher,
                                           std::optional<CutoutMode> forced);

// What a round trip that is not whole loses, for the export's warning: "level 0 differs in 12
// pixels ...; mip levels 2 and 3 differ".
std::string round_trip_losses(const RoundTrip& trip);

}  // namespace walsmith
