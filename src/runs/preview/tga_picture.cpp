// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/tga_picture.h"

#include <algorithm>
#include <cstring>

#include "runs/preview/picture_folder.h"
#include "runs/preview/thumbnail.h"

namespace walsmith {

namespace {

// Turns stored TGA pixels into red, green, blue and alpha as a viewer shows them, in two ways.
// tga_to_rgba builds a whole picture from a complete pixel buffer, row by row through
// tga_shown_row; write_reduced_tga instead averages pixels as they stream by and keeps no full
// copy. Both take the row order and mirroring from the same two descriptor bits. Only tga_to_rgba
// asks tga_pixels_shown itself: the other paths need a layout that passes it, since decoding takes
// a pixel that is neither grey nor two bytes as at least three bytes long.
bool is_grey(const TgaHeader& header) {
    return header.image_type == kTgaGreyscale && tga_pixel_size(header) <= 2;
}

// One stored pixel as red, green, blue, alpha.
void decode_pixel(const TgaHeader& header, const uint8_t* px, uint8_t* rgba) {
    const unsigned size = tga_pixel_size(header);
    if (is_grey(header)) {
        rgba[0] = rgba[1] = rgba[2] = px[0];
        rgba[3] = size == 2 ? px[1] : 255;
    } else if (size == 2) {
        // 5 bits each of red, green and blue, little-endian; the top bit is not alpha in
        // practice, so the picture is shown opaque.
        const unsigned v = px[0] | (px[1] << 8);
        const auto widen = [](unsigned five) {
            // The top bits are repeated at the bottom so that the range is filled: 31 becomes 248
            // | 7 = 255, 16 becomes 128 | 4 = 132, and 0 stays 0. A plain shift would leave white
            // at 248.
            return static_cast<uint8_t>((five << 3) | (five >> 2));
        };
        rgba[0] = widen((v >> 10) & 31);
        rgba[1] = widen((v >> 5) & 31);
        rgba[2] = widen(v & 31);
        rgba[3] = 255;
    } else {
        rgba[0] = px[2];
        rgba[1] = px[1];
        rgba[2] = px[0];
        rgba[3] = size == 4 ? px[3] : 255;
    }
}

// Stored colour rows (BGR or BGRA) as shown, the common case, without a test per pixel.
template <unsigned Size, unsigned Channels>
void colour_row(const uint8_t* stored, uint32_t width, bool mirrored, uint8_t* out) {
    for (uint32_t column = 0; column < width; ++column) {
        const uint32_t x = mirrored ? width - 1 - column : column;
        const uint8_t* px = stored + uint64_t{column} * Size;
        uint8_t* to = out + uint64_t{x} * Channels;
        to[0] = px[2];
        to[1] = px[1];
        to[2] = px[0];
        if constexpr (Channels == 4) {
            to[3] = Size == 4 ? px[3] : 255;
        }
    }
}

}  // namespace

std::string tga_read_problem(const TgaHeader& header, RleFault fault) {
    // Only run-length data can be damaged in itself; for the other types every fault is reported
    // as missing bytes, as is a run-length stream whose raw data runs out.
    if (header.image_type == kTgaTrueColorRle && fault != RleFault::short_raw_data) {
        return "TGA run-length data is damaged";
    }
    return "TGA pixel data is cut short";
}

std::optional<PictureLink> write_reduced_tga(const TgaView& tga, const std::string& file,
                                             PictureFolder& folder,
                                             std::vector<std::string>& notes) {
    const TgaHeader& header = tga.header;
    const uint32_t width = header.width;
    const uint32_t height = header.height;
    const unsigned size = tga_pixel_size(header);
    const bool top_first = (header.descriptor & kTgaTopLeft) != 0;
    const bool mirrored = (header.descriptor & kTgaRightToLeft) != 0;
    ThumbnailMaker reduced(width, height);
    // One row at four bytes per pixel is enough, because the loop below cuts each stretch at the
    // row's end.
    std::vector<uint8_t> part(uint64_t{width} * 4);
    const auto add = [&](const PixelStretch& stretch) {
        uint64_t index = stretch.first;
        uint64_t left = stretch.count;
        const uint8_t* values = stretch.values;
        // A stretch can run over several rows, and each row has its own place in the picture, so
        // it is cut where rows end. With a width of 4, a stretch of 5 pixels from index 6 gives 2
        // pixels at row 1, column 2, then 3 at row 2, column 0.
        while (left > 0) {
            const auto stored_row = static_cast<uint32_t>(index / width);
            const auto column = static_cast<uint32_t>(index % width);
            const auto count = static_cast<uint32_t>(std::min<uint64_t>(left, width - column));
            const uint32_t y = top_first ? stored_row : height - 1 - stored_row;
            // The left edge of the piece once mirrored: with a width of 10, columns 2 to 4 land on
            // 5 to 7.
            const uint32_t x = mirrored ? width - column - count : column;
            // A repeated stretch holds a single pixel value, so `values` stays put from row to
            // row, and mirroring changes only where the run starts.
            if (stretch.repeated) {
                uint8_t rgba[4];
                decode_pixel(header, values, rgba);
                reduced.add_run(y, x, rgba, count);
            } else {
                for (uint32_t i = 0; i < count; ++i) {
                    // add_pixels takes pixels left to right, so a mirrored piece is filled from
                    // its end.
                    const uint32_t at = mirrored ? count - 1 - i : i;
                    decode_pixel(header, values + uint64_t{i} * size, &part[uint64_t{at} * 4]);
                }
                reduced.add_pixels(y, x, part.data(), count, 4);
                values += uint64_t{count} * size;
            }
            index += count;
            left -= count;
        }
        return true;
    };
    const RleOutcome outcome = visit_tga_pixels(tga, add);
    // The fault is known only after the stream has ended, so this test comes before the write: a
    // partly filled reduction is dropped, not saved.
    if (outcome.fault != RleFault::none) {
        notes.push_back("TGA not shown: " + tga_read_problem(header, outcome.fault));
        return std::nullopt;
    }
    if (!folder.write(file, reduced.finish())) {
        return std::nullopt;
    }
    // The link carries the size of the full picture, not of the reduced copy.
    return PictureLink{file, width, height, 0, 0, width, height};
}

bool tga_pixels_shown(const TgaHeader& header) {
    const unsigned size = tga_pixel_size(header);
    // A single byte that is not grey would be a colour map index, and nothing here looks up a
    // colour map.
    return size >= 1 && size <= 4 && (size > 1 || header.image_type == kTgaGreyscale);
}

void tga_shown_row(const TgaHeader& header, std::span<const uint8_t> pixels, uint32_t y,
                   unsigned channels, uint8_t* out) {
    const uint32_t width = header.width;
    const unsigned size = tga_pixel_size(header);
    const bool top_first = (header.descriptor & kTgaTopLeft) != 0;
    const bool mirrored = (header.descriptor & kTgaRightToLeft) != 0;
    // `y` must be below the height, or the subtraction wraps. In a bottom-left image 4 rows high,
    // shown row 0 is stored row 3.
    const uint32_t stored_row = top_first ? y : header.height - 1 - y;
    const uint8_t* stored = pixels.data() + uint64_t{stored_row} * width * size;
    if (!is_grey(header) && (size == 3 || size == 4)) {
        // The layout is chosen once per row; any `channels` other than 3 is written as 4.
        const auto row = size == 3 ? (channels == 3 ? colour_row<3, 3> : colour_row<3, 4>)
                                   : (channels == 3 ? colour_row<4, 3> : colour_row<4, 4>);
        row(stored, width, mirrored, out);
        return;
    }
    for (uint32_t column = 0; column < width; ++column) {
        const uint32_t x = mirrored ? width - 1 - column : column;
        uint8_t rgba[4];
        decode_pixel(header, stored + uint64_t{column} * size, rgba);
        std::memcpy(out + uint64_t{x} * channels, rgba, channels);
    }
}

bool tga_has_transparency(const TgaHeader& header, std::span<const uint8_t> pixels) {
    const unsigned size = tga_pixel_size(header);
    // The top bit of 16-bit colour does not count, in line with decode_pixel, which makes such
    // pixels opaque.
    const bool alpha = size == 4 || (size == 2 && is_grey(header));
    if (!alpha) {
        return false;
    }
    // Alpha is the last byte of each pixel, so four-byte pixels are tested at 3, 7, 11 and so on.
    for (size_t i = size - 1; i < pixels.size(); i += size) {
        if (pixels[i] != 255) {
            return true;
        }
    }
    return false;
}

std::optional<RgbaImage> tga_to_rgba(const TgaHeader& header, std::span<const uint8_t> pixels) {
    // The size must match exactly, because tga_shown_row indexes the buffer without checking its
    // bounds.
    if (!tga_pixels_shown(header) ||
        pixels.size() != tga_pixel_count(header) * tga_pixel_size(header)) {
        return std::nullopt;
    }
    RgbaImage image;
    image.width = header.width;
    image.height = header.height;
    image.pixels.resize(rgba_pixel_count(image) * 4);
    for (uint32_t y = 0; y < image.height; ++y) {
        tga_shown_row(header, pixels, y, 4, &image.pixels[uint64_t{y} * image.width * 4]);
    }
    return image;
}

}  // namespace walsmith
