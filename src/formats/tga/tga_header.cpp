// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/tga/tga_header.h"

#include "common/byte_order.h"

namespace walsmith {

// Converts the TGA header between its 18 bytes and TgaHeader, one field at a time, without judging
// any value. The two functions use the same offsets and must change together, so that parsing and
// then serializing gives back the same bytes.
TgaHeader parse_tga_header(std::span<const uint8_t, kTgaHeaderSize> bytes) {
    TgaHeader header;
    header.id_length = bytes[0];
    header.colormap_type = bytes[1];
    header.image_type = bytes[2];
    // The 16-bit fields at 3 and 5 sit on odd offsets with no padding, so the struct can't simply
    // be copied over the bytes.
    header.colormap_first = load_le16(bytes, 3);
    header.colormap_length = load_le16(bytes, 5);
    header.colormap_entry_size = bytes[7];
    header.x_origin = load_le16(bytes, 8);
    header.y_origin = load_le16(bytes, 10);
    header.width = load_le16(bytes, 12);
    header.height = load_le16(bytes, 14);
    header.pixel_depth = bytes[16];
    header.descriptor = bytes[17];
    return header;
}

std::array<uint8_t, kTgaHeaderSize> serialize_tga_header(const TgaHeader& header) {
    std::array<uint8_t, kTgaHeaderSize> bytes{};
    bytes[0] = header.id_length;
    bytes[1] = header.colormap_type;
    bytes[2] = header.image_type;
    store_le16(bytes, 3, header.colormap_first);
    store_le16(bytes, 5, header.colormap_length);
    bytes[7] = header.colormap_entry_size;
    store_le16(bytes, 8, header.x_origin);
    store_le16(bytes, 10, header.y_origin);
    store_le16(bytes, 12, header.width);
    store_le16(bytes, 14, header.height);
    bytes[16] = header.pixel_depth;
    bytes[17] = header.descriptor;
    return bytes;
}

}  // namespace walsmith
