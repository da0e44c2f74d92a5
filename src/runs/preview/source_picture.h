// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/loading/png_load.h"
#include "core/loading/tga_load.h"
#include "core/palette/palette.h"
#include "core/perceptual/picture_difference.h"
#include "core/quantise/alpha_rule.h"
#include "core/source/source_image.h"
#include "runs/preview/preview_row.h"

namespace walsmith {

class PictureFolder;

// What a row shows of its source, a TGA or (with -png) a PNG, and what the two kinds share:
// the picture written in full or reduced, and its colour difference from the WAL's level 0,
// measured against the source reduced as Scale= reduces it when the source is that many
// times the WAL's size.

// Pictures of more pixels than this (4096 x 4096) are written only reduced: no picture of a
// texture is held in memory beyond 64 MiB, and the page stays light enough for a browser.
inline constexpr uint64_t kLargestFullPicture = uint64_t{1} << 24;

// Level 0 of the texture's WAL, to measure the source's colour difference against.
struct Level0 {
    std::span<const uint8_t> indices;
    uint32_t width = 0;
    uint32_t height = 0;
};

// What a row shows of its source.
struct SourcePicture {
    std::optional<std::array<uint32_t, 2>> size;
    std::optional<PictureLink> picture;
    std::optional<PictureDifference> difference;  // measured when level 0 was given and fits
    std::vector<std::string> notes;               // why it is not shown, or not in full
    // The source's sides are this many times level 0's, and it was measured reduced so.
    uint32_t scale = 1;
    bool indexed = false;  // read by its indices, as with -indexed
};

// A texture's source as loaded: the one of the two it is, and whether it is read as a
// conversion with -indexed reads it.
struct SourceLoad {
    const TgaLoad* tga = nullptr;  // loaded whole
    const PngLoad* png = nullptr;
    bool indexed = false;
};

// A source picture as shown: top row first, each row left to right, any row in any order.
struct ShownRows {
    uint32_t width = 0;
    uint32_t height = 0;
    bool transparent = false;  // some pixel is not fully opaque: the picture needs alpha
    // Writes row `y` with `channels` bytes a pixel (3: red, green, blue; 4: and alpha).
    std::function<void(uint32_t y, unsigned channels, uint8_t* out)> row;
};

// The rows of a picture as the conversion reads it (blue, green, red[, alpha], bottom row
// first), as shown. They view `image`.
ShownRows image_rows(const SourceImage& image);

// The whole picture as the PNG `file`: palette indices when it has at most 256 colours, as
// game textures drawn in a palette do, which loses nothing; else RGB, or RGBA when it has
// transparency. Nothing when it could not be written.
std::optional<PictureLink> write_whole_picture(const ShownRows& rows, const std::string& file,
                                               PictureFolder& folder);

// How far `level0` lies from the picture (of level 0's size): level_difference.
PictureDifference rows_difference(const ShownRows& rows, const Level0& level0,
                                  const Palette& palette);

// The factor, 2, 4 or 8, that both of the source's sides are of level 0's: a high-resolution
// source (Scale=, -scale). Nothing for any other sizes.
std::optional<uint32_t> scale_factor(uint32_t width, uint32_t height, const Level0& level0);

// The rule the converter's default alpha settings read `image` by: colour for one without
// alpha, the cutout below the default threshold for one with. Nothing when they refuse it.
std::optional<PixelRule> default_pixel_rule(const SourceImage& image);

// How far `level0` lies from `image` reduced `factor` times by the default alpha settings'
// rule: the figures of a texture made with Scale=factor. Nothing when the settings refuse
// the image or the memory cannot be had.
std::optional<PictureDifference> reduced_difference(const SourceImage& image, uint32_t factor,
                                                    const Level0& level0, const Palette& palette);

// The note of a source (`kind`: "TGA", "PNG") of other sides than level 0's; `reduced_by` is
// the factor it was measured reduced by, 0 when it was not measured.
std::string size_note(const char* kind, uint32_t width, uint32_t height, const Level0& level0,
                      uint32_t reduced_by);

// Shows a picture as the conversion reads it (a PNG, a colour-mapped TGA with -indexed), whose
// file is of `kind`, into `shown`: written into `folder` as the PNG `file`, in full or, past
// `largest_full` pixels, reduced; then measured against `level0`.
void show_source_image(const SourceImage& image, const char* kind, const std::string& file,
                       const std::optional<Level0>& level0, const Palette& palette,
                       PictureFolder& folder, uint64_t largest_full, SourcePicture& shown);

// Writes the PNG of `load` into `folder` as the PNG `file`, as the conversion reads it (by its
// indices with `indexed`), then measures how far `level0` lies from it. A file the decoder
// refuses gets a note with its reason.
SourcePicture show_png(const PngLoad& load, const std::string& file,
                       const std::optional<Level0>& level0, bool indexed, const Palette& palette,
                       PictureFolder& folder, uint64_t largest_full = kLargestFullPicture);

}  // namespace walsmith
