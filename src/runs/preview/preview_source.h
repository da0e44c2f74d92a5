// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/findings/file_findings.h"
#include "core/loading/tga_load.h"
#include "core/source/source_image.h"
#include "core/source/source_kind.h"
#include "core/source/tga_source.h"
#include "formats/tga/tga_file.h"

namespace walsmith {

// A texture's source as the preview reads it: its file decoded once, and that one decoding
// handed to its findings, its picture, its figures and its modes. A TGA is read by its own
// reader, which shows its stored pixels where the converter would refuse them; every other
// kind is decoded by its row of the source kinds (core/source/source_kind.h).

// Pictures of more pixels than this (4096 x 4096) are written only reduced: no picture of a
// texture is held in memory beyond 64 MiB, and the page stays light enough for a browser.
inline constexpr uint64_t kLargestFullPicture = uint64_t{1} << 24;

// A source picture as shown: top row first, each row left to right, any row in any order.
struct ShownRows {
    uint32_t width = 0;
    uint32_t height = 0;
    bool transparent = false;  // some pixel is not fully opaque: the picture needs alpha
    // Writes row `y` with `channels` bytes a pixel (3: red, green, blue; 4: and alpha).
    std::function<void(uint32_t y, unsigned channels, uint8_t* out)> row;
};

// The rows of a picture as the conversion reads it (blue, green, red[, alpha], bottom row
// first), as shown. They view the pixels `image` views, wherever the record itself moves.
ShownRows image_rows(const SourceImage& image);

struct PreviewSource {
    const char* kind = "TGA";  // as the row's texts name the file: its kind's name
    bool indexed = false;      // read by its indices, as with -indexed
    std::optional<std::array<uint32_t, 2>> size;  // its sides, when they are known
    // Why nothing of it is shown ("TGA not shown: ..."), or why its pixels could not be had,
    // which its row says after what its sides tell (not_decoded).
    std::optional<std::string> not_shown;
    std::optional<std::string> not_decoded;
    // The picture decoded, or, for a TGA of more than the largest picture shown in full, its
    // stream, from which it is shown reduced.
    std::optional<ShownRows> rows;
    std::optional<TgaView> stream;
    // Why the converter's picture of it is not at hand for the modes ("the converter refuses
    // this TGA"); empty when it is.
    std::string unconverted;

    // What the decoding holds: a TGA's pixels as stored (viewing the file's bytes when they
    // are not run-length) and its gate's verdict; its picture as the converter reads it (a TGA
    // read by its indices, or one whose stored pixels the conversion takes as they are);
    // another kind's decoding by its row.
    TgaPixels tga_pixels;
    std::optional<TgaVerdict> verdict;
    std::optional<SourceImage> tga_image;
    SourceDecode decoded;
};

// Reads the TGA of `load` once: the gate's verdict (by the indices with `indexed`), and its
// pixels unless it has more than `largest_full`.
PreviewSource read_tga_source(const TgaLoad& load, bool indexed,
                              uint64_t largest_full = kLargestFullPicture);

// Decodes a source of another kind once, by its row, as the conversion reads it (by its
// indices with `indexed`).
PreviewSource read_decoded_source(const SourceFile& file, bool indexed,
                                  uint64_t largest_full = kLargestFullPicture);

// The one or the other, by the file's kind.
PreviewSource read_preview_source(const SourceFile& file, bool indexed);

// The source as the converter reads it, for its modes and the figures of a high-resolution
// source; null when `unconverted` says why not.
const SourceImage* converted_picture(const PreviewSource& source);

// What the findings on the source read of its decoding; nothing where its file was not held,
// whose findings need no decoding.
std::optional<SourceCheck> source_checks(const SourceFile& file, const PreviewSource& source);

}  // namespace walsmith
