// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/findings/finding.h"
#include "core/palette/nearest_color.h"
#include "core/palette/palette.h"
#include "core/quantise/dither_plans.h"
#include "core/source/source_kind.h"
#include "formats/tga/tga_check.h"

namespace walsmith {

// The findings on the bytes of one file. Nothing here reads a disk: the callers load the
// files with the converter's own loaders.

struct CheckSettings {
    bool quake2 = false;  // the game folder is a Quake II one: flag bits Quake II lacks
    // The conversion the checker reads the tree for: with -png (PNG files are textures too),
    // -indexed (colour-mapped sources convert by their indices) and -scale (a source without
    // a Scale= of its own makes a WAL that many times smaller; 1 for none).
    SourceOptions sources = {};
    bool indexed = false;
    uint32_t scale = 1;
    // The matcher of the palette the conversion matches colours with, for the findings that
    // match them (their kinds say so: FindingKind::needs_palette); null when none was found,
    // and then those findings are not made.
    const ColorMatcher* matcher = nullptr;
    // The run's mix plans, for a texture whose section dithers (Dither=).
    const RunDitherPlans* dither_plans = nullptr;
};

// A source the conversion refuses (its kind's gate or decoder, by its indices with `indexed`),
// under its kind's code with the reason in the checker's words; for one it accepts, a picture
// with alpha values between 0 and 255 that the default cutout rule (alpha below 255 becomes
// index 255) would leave mostly transparent. True when the conversion accepts it. `file` is
// loaded as its kind loads it for the findings (SourceReading::findings) or more.
bool check_source(const SourceFile& file, bool indexed, std::vector<Finding>& findings);

// The same from what a caller that decoded the file already read of it (check_decoded_tga,
// check_decoded_png).
bool check_source(const SourceFile& file, const SourceCheck& check, std::vector<Finding>& findings);

// A WAL header that does not fit the file or itself, sides that are not multiples of 8, a
// name field other than `expected_name` (what the converter stores for the WAL's path), and
// in a Quake II folder flags or contents that Quake II lacks.
void check_wal(const std::string& path, std::span<const uint8_t> bytes,
               const std::string& expected_name, const CheckSettings& settings,
               std::vector<Finding>& findings);

// A flags or contents value with bits that Quake II lacks: "<subject>: 0x400 is outside
// Quake II's surface flags (0x3FF)", where `subject` names the value.
enum class SurfaceField { flags, contents };
void check_quake2_bits(const std::string& path, uint32_t line, const std::string& subject,
                       SurfaceField field, uint32_t value, std::vector<Finding>& findings);

}  // namespace walsmith
