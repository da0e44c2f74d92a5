// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_header.h"

namespace walsmith {

// A TGA file read from memory: the header, then views of the parts that follow it. Nothing
// here opens a file or prints (core/loading/tga_load.h reads one from disk).

struct TgaView {
    TgaHeader header;
    // The colour map the header declares, and the image data after it to the end of the
    // bytes. Each holds what the bytes hold of it, so either may be shorter than the header
    // says (or empty).
    std::span<const uint8_t> colormap;
    std::span<const uint8_t> image;
};

// Nothing when the bytes are fewer than a header.
std::optional<TgaView> parse_tga(std::span<const uint8_t> bytes);

// The pixel data of an uncompressed (type 1, 2 or 3) or run-length (type 9 or 10) image in
// stored order: colours, or the pixel values of a colour-mapped image. For uncompressed
// images `pixels` views the file's own bytes; for run-length ones it views `decoded`.
// Uncompressed data cut short, or any other type, gives short_raw_data.
struct TgaPixels {
    std::span<const uint8_t> pixels;
    std::vector<uint8_t> decoded;
    RleOutcome outcome;
};
TgaPixels tga_pixels(const TgaView& tga);

// The pixels of a true-colour or greyscale image (type 2, 3 or 10) handed to
// `visit(const PixelStretch&)` in stored order without being held: an uncompressed image as
// one stretch of its own bytes, a run-length one packet by packet. The outcome is
// tga_pixels' outcome for these types; any other type gives short_raw_data.
template <typename Visit>
RleOutcome visit_tga_pixels(const TgaView& tga, Visit&& visit) {
    const TgaHeader& header = tga.header;
    const uint64_t count = tga_pixel_count(header);
    const unsigned size = tga_pixel_size(header);
    if (tga_is_plain_colour(header)) {
        if (tga.image.size() < count * size) {
            return {RleFault::short_raw_data, 0};
        }
        if (count > 0 && !visit(PixelStretch{0, count, false, tga.image.data()})) {
            return {RleFault::short_raw_data, 0};
        }
        return {};
    }
    if (header.image_type != kTgaTrueColorRle) {
        return {RleFault::short_raw_data, 0};
    }
    return visit_rle(tga.image, count, size, visit);
}

// The same for a file read a piece at a time, so that neither it nor the picture is held:
// `read(uint8_t* to, size_t count)` gives the bytes of the image data (after the header, ID
// field and colour map), as many as asked for until the file ends. The outcome is
// visit_tga_pixels' on the whole file; stretches before a fault may have been visited.
template <typename Read, typename Visit>
RleOutcome visit_tga_pixel_pieces(const TgaHeader& header, Read&& read, Visit&& visit) {
    const uint64_t count = tga_pixel_count(header);
    const unsigned size = tga_pixel_size(header);
    if (header.image_type == kTgaTrueColorRle) {
        return visit_rle_pieces(read, count, size, visit);
    }
    if (!tga_is_plain_colour(header)) {
        return {RleFault::short_raw_data, 0};
    }
    constexpr uint64_t kPiecePixels = uint64_t{1} << 16;
    std::vector<uint8_t> piece(static_cast<size_t>(std::min(count, kPiecePixels) * size));
    for (uint64_t first = 0; first < count;) {
        const uint64_t pixels = std::min(count - first, kPiecePixels);
        const auto length = static_cast<size_t>(pixels * size);
        if (read(piece.data(), length) < length ||
            !visit(PixelStretch{first, pixels, false, piece.data()})) {
            return {RleFault::short_raw_data, 0};
        }
        first += pixels;
    }
    return {};
}

// The colour-map entry that pixel value `value` names (value minus the map's first index),
// nothing when it names none.
std::optional<uint64_t> tga_colormap_entry(const TgaHeader& header, uint8_t value);

// The bytes a file of this header can need: the header, ID field and colour map, and the
// largest image data the header allows (one packet byte per pixel besides the values of a
// run-length image). Types no reader handles, and pictures past the size limit, need the
// header alone.
uint64_t tga_needed_bytes(const TgaHeader& header);

}  // namespace walsmith
