/*
 * Turns a WAL header into its 100-byte file image and back, field by field at fixed offsets, so
 * the struct's padding and the host's byte order never reach the file. Both directions share one
 * table of offsets and mirror-image little-endian helpers, so a field moved or added must change
 * in both. Values pass through unchecked.
 */
#include "wal/wal_format.h"

#include <cstring>

namespace {

// The fields lie end to end: name 0 to 31, four mip offsets 40 to 55, next-frame name 56 to 87,
// and the last value ends at byte 100.
constexpr size_t kNameOffset = 0;
constexpr size_t kWidthOffset = 32;
constexpr size_t kHeightOffset = 36;
constexpr size_t kMipOffsetsOffset = 40;
constexpr size_t kAnimNameOffset = 56;
constexpr size_t kFlagsOffset = 88;
constexpr size_t kContentsOffset = 92;
constexpr size_t kValueOffset = 96;

// Lowest byte first: 260 is stored as 4, 1, 0, 0.
void put_u32(std::array<uint8_t, kWalHeaderSize>& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t get_u32(const std::array<uint8_t, kWalHeaderSize>& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Widened before the shift, since a byte of 128 or more shifted by 24 would not fit a
        // signed int.
        value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

}  // namespace

std::array<uint8_t, kWalHeaderSize> serialize_wal_header(const WalHeader& header) {
    std::array<uint8_t, kWalHeaderSize> bytes{};
    // Copies the whole array, not up to a terminator, so bytes after a zero survive the round
    // trip.
    std::memcpy(bytes.data() + kNameOffset, header.name.data(), header.name.size());
    put_u32(bytes, kWidthOffset, header.width);
    put_u32(bytes, kHeightOffset, header.height);
    for (size_t level = 0; level < header.mip_offsets.size(); ++level) {
        put_u32(bytes, kMipOffsetsOffset + 4 * level, header.mip_offsets[level]);
    }
    std::memcpy(bytes.data() + kAnimNameOffset, header.anim_name.data(), header.anim_name.size());
    put_u32(bytes, kFlagsOffset, header.flags);
    put_u32(bytes, kContentsOffset, header.contents);
    put_u32(bytes, kValueOffset, header.value);
    return bytes;
}

WalHeader parse_wal_header(const std::array<uint8_t, kWalHeaderSize>& bytes) {
    WalHeader header;
    std::memcpy(header.name.data(), bytes.data() + kNameOffset, header.name.size());
    header.width = get_u32(bytes, kWidthOffset);
    header.height = get_u32(bytes, kHeightOffset);
    for (size_t level = 0; level < header.mip_offsets.size(); ++level) {
        header.mip_offsets[level] = get_u32(bytes, kMipOffsetsOffset + 4 * level);
    }
    std::memcpy(header.anim_name.data(), bytes.data() + kAnimNameOffset, header.anim_name.size());
    header.flags = get_u32(bytes, kFlagsOffset);
    header.contents = get_u32(bytes, kContentsOffset);
    header.value = get_u32(bytes, kValueOffset);
    return header;
}
