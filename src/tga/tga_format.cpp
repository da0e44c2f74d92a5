/*
 * Converts between the raw bytes of a TGA header and its fields. Both directions use the same byte
 * offsets, so a change to one must be mirrored in the other. No value is judged here; that is left
 * to the callers.
 */
#include "tga/tga_format.h"

namespace {

// Low byte first on every machine: the bytes 0x00 0x02 give 512. `at + 1` must lie inside the
// array, since the index is not checked.
uint16_t read_u16(const std::array<uint8_t, kTgaHeaderSize>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void write_u16(std::array<uint8_t, kTgaHeaderSize>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// Fields are picked out by offset because two 16-bit ones start at odd bytes, 3 and 5, where a
// plain struct copy would meet padding.
TgaHeader parse_tga_header(const std::array<uint8_t, kTgaHeaderSize>& bytes) {
    TgaHeader header;
    header.id_length = bytes[0];
    header.colormap_type = bytes[1];
    header.image_type = bytes[2];
    header.colormap_first = read_u16(bytes, 3);
    header.colormap_length = read_u16(bytes, 5);
    header.colormap_entry_size = bytes[7];
    header.x_origin = read_u16(bytes, 8);
    header.y_origin = read_u16(bytes, 10);
    header.width = read_u16(bytes, 12);
    header.height = read_u16(bytes, 14);
    header.pixel_depth = bytes[16];
    header.descriptor = bytes[17];
    return header;
}

std::array<uint8_t, kTgaHeaderSize> serialize_tga_header(const TgaHeader& header) {
    std::array<uint8_t, kTgaHeaderSize> bytes{};
    bytes[0] = header.id_length;
    bytes[1] = header.colormap_type;
    bytes[2] = header.image_type;
    write_u16(bytes, 3, header.colormap_first);
    write_u16(bytes, 5, header.colormap_length);
    bytes[7] = header.colormap_entry_size;
    write_u16(bytes, 8, header.x_origin);
    write_u16(bytes, 10, header.y_origin);
    write_u16(bytes, 12, header.width);
    write_u16(bytes, 14, header.height);
    bytes[16] = header.pixel_depth;
    bytes[17] = header.descriptor;
    return bytes;
}
