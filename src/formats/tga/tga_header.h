// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace walsmith {

// The 18-byte TGA file header; multi-byte fields are little-endian on disk.
struct TgaHeader {
    uint8_t id_length = 0;
    uint8_t colormap_type = 0;
    uint8_t image_type = 0;
    uint16_t colormap_first = 0;
    uint16_t colormap_length = 0;
    uint8_t colormap_entry_size = 0;
    uint16_t x_origin = 0;
    uint16_t y_origin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixel_depth = 0;
    uint8_t descriptor = 0;
};

inline constexpr size_t kTgaHeaderSize = 18;
inline constexpr uint8_t kTgaTopLeft = 0x20;
// Columns are stored right to left: the first pixel of a row is its rightmost one.
inline constexpr uint8_t kTgaRightToLeft = 0x10;

enum TgaImageType : uint8_t {
    kTgaColorMapped = 1,
    kTgaTrueColor = 2,
    kTgaGreyscale = 3,
    kTgaColorMappedRle = 9,
    kTgaTrueColorRle = 10,
};

TgaHeader parse_tga_header(std::span<const uint8_t, kTgaHeaderSize> bytes);
std::array<uint8_t, kTgaHeaderSize> serialize_tga_header(const TgaHeader& header);

// Uncompressed true colour or greyscale (types 2 and 3): colours one after another.
inline bool tga_is_plain_colour(const TgaHeader& header) {
    return header.image_type == kTgaTrueColor || header.image_type == kTgaGreyscale;
}

// An 8-bit colour-mapped image, plain or run-length, whose pixels are indices.
inline bool tga_is_colour_mapped(const TgaHeader& header) {
    return header.image_type == kTgaColorMapped || header.image_type == kTgaColorMappedRle;
}

// width x height, which reaches 65535 x 65535 and so needs 64 bits.
inline uint64_t tga_pixel_count(const TgaHeader& header) {
    return static_cast<uint64_t>(header.width) * header.height;
}

// Bytes of one pixel value: the depth divided by 8, so depths below 8 give 0.
inline unsigned tga_pixel_size(const TgaHeader& header) {
    return header.pixel_depth / 8u;
}

// Offset of the first byte after the header and the image ID field: where the colour map
// begins, when the header declares one.
inline uint64_t tga_data_offset(const TgaHeader& header) {
    return kTgaHeaderSize + header.id_length;
}

// Bytes of one colour-map entry: 15-bit entries take two bytes, as 16-bit ones do.
inline unsigned tga_colormap_entry_bytes(const TgaHeader& header) {
    return (header.colormap_entry_size + 7u) / 8u;
}

// Bytes of the colour map the header declares (colour-map type 1), whatever the image type;
// other programs write one into true-colour files too.
inline uint64_t tga_colormap_bytes(const TgaHeader& header) {
    return header.colormap_type == 1
               ? uint64_t{tga_colormap_entry_bytes(header)} * header.colormap_length
               : 0;
}

// Offset of the image data: after the header, the ID field and any colour map.
inline uint64_t tga_image_offset(const TgaHeader& header) {
    return tga_data_offset(header) + tga_colormap_bytes(header);
}

}  // namespace walsmith
