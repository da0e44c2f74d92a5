// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/source/alpha_rule.h"
#include "core/source/source_image.h"
#include "runs/preview/preview_row.h"
#include "runs/preview/preview_source.h"

namespace walsmith {

class PictureFolder;

// What a row shows of its source, a TGA or (with -png) a PNG, and what the two kinds share:
// the picture written in full or reduced, and what its colour difference from the WAL's level
// 0 is measured against: the source reduced as Scale= reduces it when the source is that many
// times the WAL's size.

// Level 0 of the texture's WAL, to measure the source's colour difference against.
struct Level0 {
    std::span<const uint8_t> indices;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The picture a source's figures are measured against, at level 0's size: its rows as shown,
// or those of the source reduced (by `rule`, the default alpha settings' rule of the source).
struct MeasuredSource {
    ShownRows rows;
    std::optional<SourceImage> reduced;
    std::optional<PixelRule> rule;
};

// What a row shows of its source.
struct SourcePicture {
    std::optional<std::array<uint32_t, 2>> size;
    std::optional<PictureLink> picture;
    std::vector<std::string> notes;  // why it is not shown, or not in full
    // The source's sides are this many times level 0's, and it is measured reduced so.
    uint32_t scale = 1;
    bool indexed = false;                    // read by its indices, as with -indexed
    std::optional<MeasuredSource> measured;  // when level 0 can be measured against it
};

// The whole picture as the PNG `file`: palette indices when it has at most 256 colours, as
// game textures drawn in a palette do, which loses nothing; else RGB, or RGBA when it has
// transparency. Nothing when it could not be written.
std::optional<PictureLink> write_whole_picture(const ShownRows& rows, const std::string& file,
                                               PictureFolder& folder);

// The factor, 2, 4 or 8, that both of the source's sides are of level 0's: a high-resolution
// source (Scale=, -scale). Nothing for any other sizes.
std::optional<uint32_t> scale_factor(uint32_t width, uint32_t height, const Level0& level0);

// The rule the converter's default alpha settings read `image` by: colour for one without
// alpha, the cutout below the default threshold for one with. Nothing when they refuse it.
std::optional<PixelRule> default_pixel_rule(const SourceImage& image);

// `image` reduced `factor` times by the default alpha settings' rule, to measure level 0 of a
// texture made with Scale=factor against. Nothing when the settings refuse the image or the
// memory cannot be had.
std::optional<MeasuredSource> reduced_source(const SourceImage& image, uint32_t factor);

// The note of a source (`kind`: "TGA", "PNG") of other sides than level 0's; `reduced_by` is
// the factor it was measured reduced by, 0 when it was not measured.
std::string size_note(const char* kind, uint32_t width, uint32_t height, const Level0& level0,
                      uint32_t reduced_by);

// Writes the picture of `source` into `folder` as the PNG `file`, in full or, past
// `largest_full` pixels, reduced, with the notes of its row; and says what `level0` is
// measured against (nothing when it is not measured: its sizes differ, the source is too
// large to measure), which the caller measures.
SourcePicture show_source(const PreviewSource& source, const std::string& file,
                          const std::optional<Level0>& level0, PictureFolder& folder,
                          uint64_t largest_full = kLargestFullPicture);

}  // namespace walsmith
