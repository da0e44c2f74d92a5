// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/findings/finding.h"
#include "core/loading/tga_load.h"
#include "core/palette/nearest_color.h"
#include "core/palette/palette.h"
#include "core/quantise/dither_plans.h"
#include "core/source/source_image.h"
#include "formats/tga/tga_check.h"

namespace walsmith {

// The findings on the bytes of one file. Nothing here reads a disk: the callers load the
// files with the converter's own loaders.

struct CheckSettings {
    bool quake2 = false;  // the game folder is a Quake II one: flag bits Quake II lacks
    // The conversion the checker reads the tree for: with -png (PNG files are textures too),
    // -indexed (colour-mapped sources convert by their indices) and -scale (a source without
    // a Scale= of its own makes a WAL that many times smaller; 1 for none).
    bool png = false;
    bool indexed = false;
    uint32_t scale = 1;
    // The matcher of the palette the conversion matches colours with, for the findings that
    // match them (their kinds say so: FindingKind::needs_palette); null when none was found,
    // and then those findings are not made.
    const ColorMatcher* matcher = nullptr;
    // The run's mix plans, for a texture whose section dithers (Dither=).
    const RunDitherPlans* dither_plans = nullptr;
};

// A TGA the conversion gate refuses, with the gate's own message; for one it accepts, a
// 32-bit image with alpha values between 0 and 255 that the default cutout rule (alpha below
// 255 becomes index 255) would leave mostly transparent.
void check_tga(const std::string& path, const TgaLoad& load, std::vector<Finding>& findings,
               ColourMapped mapped = ColourMapped::refused);

// The same for a caller that has read the TGA already, from what it read: the gate's verdict
// (by the mapping the caller read it with) and, for one the gate accepts, its pixels as stored
// (a run-length image's decoded) or its picture read by its indices (a colour-mapped one);
// what it does not hold (a picture too large to hold) is read from the file's bytes.
struct DecodedTga {
    TgaVerdict verdict;
    std::optional<std::span<const uint8_t>> stored_pixels;
    const SourceImage* indexed = nullptr;
};
void check_tga(const std::string& path, const TgaLoad& load, const DecodedTga& decoded,
               std::vector<Finding>& findings);

// A PNG that a conversion with -png refuses, with the decoder's reason; for one it accepts,
// the alpha finding of a TGA on its picture as the conversion reads it (by its indices with
// `indexed`).
void check_png(const std::string& path, std::span<const uint8_t> bytes, bool indexed,
               std::vector<Finding>& findings);
// The same from the caller's decoding of the file (read_png_source).
void check_png(const std::string& path, const PngSourceRead& read, std::vector<Finding>& findings);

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
