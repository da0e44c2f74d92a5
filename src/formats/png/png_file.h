// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/png/png_format.h"

namespace walsmith {

// A PNG file read from memory, every colour type and bit depth, interlaced or not, into 8-bit
// pixels. Nothing here opens a file or prints.
//
// What is checked: every chunk's length against the bytes; the CRC of each critical chunk
// and of tRNS (the one ancillary chunk that changes the pixels; the others are stepped over
// unread, so damage to a comment cannot cost a texture); the chunk order; the zlib stream's
// header and Adler-32, and that it inflates to exactly the image's bytes and then ends. The
// chunks up to IEND are read; bytes after IEND are not.
//
// Memory: the declared size is refused before anything is allocated when the pixels would
// reach the size limit, or when the compressed bytes present could not inflate to it
// (deflate's ratio is at most about 1032:1). The stream is then inflated a row at a time
// into two row buffers, and the image's buffers follow the rows that arrive: a plain image's
// grow with them, an interlaced image's are had only once its stream has been inflated whole
// (its first pass reaches the last row). So a file whose data stops short, or is no zlib
// stream at all, costs little more than its rows that did decode.

enum class PngFault {
    none,
    bad_signature,           // not the 8-byte PNG signature
    truncated,               // a chunk runs past the end of the bytes
    no_end,                  // the bytes end before an IEND chunk
    chunk_too_long,          // a chunk length of 2^31 or more
    bad_chunk_type,          // a chunk type that is not four ASCII letters
    bad_crc,                 // a critical chunk's or tRNS's CRC does not match
    no_header,               // the first chunk is not IHDR
    bad_header_length,       // IHDR is not 13 bytes
    duplicate_header,        // a second IHDR
    bad_size,                // a width or height of 0 or above 2^31 - 1
    bad_depth,               // an unknown colour type, or a bit depth it does not allow
    unknown_compression,     // a compression method other than 0 (deflate)
    unknown_filter_method,   // a filter method other than 0 (adaptive)
    unknown_interlace,       // an interlace method other than 0 and 1 (Adam7)
    unknown_critical_chunk,  // a critical chunk this decoder does not know
    missing_palette,         // a palette image whose image data comes before any PLTE
    bad_palette,             // PLTE of a wrong size, repeated, or after the image data
    bad_transparency,        // tRNS of a wrong size or value, misplaced, repeated, or with alpha
    no_image_data,           // no IDAT chunk
    scattered_image_data,    // IDAT chunks with other chunks between them
    damaged_stream,          // the zlib stream is invalid (header, data or Adler-32)
    short_stream,            // the stream ends before the image, or cannot hold it
    too_much_data,           // the stream holds more than the image, or bytes follow it
    bad_filter_type,         // a row's filter type above 4
    too_large,               // pixels or rows that reach the size limit
    out_of_memory,           // an allocation failed
};

// The reason for a fault, a phrase without a file name ("" for none); each program puts it
// into its own message.
const char* png_fault_reason(PngFault fault);

struct PngInspection {
    std::optional<PngHeader> header;
    PngFault fault = PngFault::none;
};

// The signature and IHDR alone (its CRC and fields checked), for callers that need only the
// size: a few dozen bytes are read whatever the file holds, the first kPngInspectedBytes.
PngInspection inspect_png(std::span<const uint8_t> bytes);
inline constexpr size_t kPngInspectedBytes =
    kPngSignature.size() + kPngChunkExtra + kPngHeaderLength;

struct PngPaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;  // from tRNS, 255 past its end
};

struct PngImage {
    PngHeader header;  // as the file declares it
    uint32_t width = 0;
    uint32_t height = 0;
    // 4 (RGBA) when the colour type has alpha or a tRNS chunk applies, else 3 (RGB).
    unsigned channels = 3;
    // Top row first, `channels` bytes a pixel, 8 bits a channel: grey repeated in red, green
    // and blue; depths below 8 scaled to 0..255 (v * 255 / (2^depth - 1)); 16-bit samples
    // rounded to the nearest 8-bit value, (v * 255 + 32895) >> 16. A tRNS colour key is
    // matched against the samples as stored, before any rounding.
    std::vector<uint8_t> pixels;
    // Palette images only: each pixel's index, one byte a pixel, and the PLTE entries with
    // their tRNS alpha. An index past the last entry is a pixel of opaque black, as libspng
    // and libpng show it; its index is kept as stored.
    std::vector<uint8_t> indices;
    std::vector<PngPaletteEntry> palette;
};

struct PngDecode {
    std::optional<PngImage> image;
    PngFault fault = PngFault::none;
};

PngDecode decode_png(std::span<const uint8_t> bytes);

// A 16-bit sample rounded to the nearest 8-bit one: v * 255 / 65535, halves cannot occur.
inline uint8_t png_round_16(uint32_t value) {
    return static_cast<uint8_t>((value * 255u + 32895u) >> 16);
}

}  // namespace walsmith
