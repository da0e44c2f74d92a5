// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace walsmith {

// A PNG file: the 8-byte signature, then chunks, each a 4-byte big-endian data length, a
// 4-letter type, the data and a CRC-32 of type and data. The first chunk is IHDR, whose
// 13 bytes are the fields below; the image data is the zlib stream spread over the IDAT
// chunks; IEND ends the file.

inline constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                         '\r', '\n', 0x1A, '\n'};
inline constexpr size_t kPngChunkHead = 8;    // length and type
inline constexpr size_t kPngChunkExtra = 12;  // length, type and CRC
inline constexpr size_t kPngHeaderLength = 13;
// Chunk lengths and image sides are at most 2^31 - 1.
inline constexpr uint32_t kPngLargestValue = 0x7FFFFFFFu;

enum PngColourType : uint8_t {
    kPngGrey = 0,
    kPngRgb = 2,
    kPngPalette = 3,
    kPngGreyAlpha = 4,
    kPngRgba = 6,
};

struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bit_depth = 0;
    uint8_t colour_type = 0;
    uint8_t compression_method = 0;
    uint8_t filter_method = 0;
    uint8_t interlace_method = 0;  // 0 none, 1 Adam7
};

// Samples in a pixel of the colour type (0 for a type PNG does not define).
inline unsigned png_samples_per_pixel(uint8_t colour_type) {
    switch (colour_type) {
        case kPngGrey:
        case kPngPalette:
            return 1;
        case kPngGreyAlpha:
            return 2;
        case kPngRgb:
            return 3;
        case kPngRgba:
            return 4;
        default:
            return 0;
    }
}

}  // namespace walsmith
