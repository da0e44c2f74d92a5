// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/wal/wal_header.h"

#include <algorithm>
#include <cstring>

#include "common/byte_order.h"

namespace walsmith {

namespace {

// Converts the 100-byte WAL header to and from WalHeader and builds new headers for images about
// to be stored. Parsing and serializing share the offsets below, so a field moves in both at once,
// and neither checks a value. make_wal_header lays the four levels out one after another behind
// the header, with sizes from mip_level_sizes.
constexpr size_t kNameOffset = 0;
constexpr size_t kWidthOffset = 32;
constexpr size_t kHeightOffset = 36;
constexpr size_t kMipOffsetsOffset = 40;
constexpr size_t kAnimNameOffset = 56;
constexpr size_t kFlagsOffset = 88;
constexpr size_t kContentsOffset = 92;
constexpr size_t kValueOffset = 96;

}  // namespace

std::array<uint8_t, kWalHeaderSize> serialize_wal_header(const WalHeader& header) {
    std::array<uint8_t, kWalHeaderSize> bytes{};
    // All 32 bytes are copied, including any after the terminator, so a parsed header is written
    // back byte for byte.
    std::memcpy(bytes.data() + kNameOffset, header.name.data(), header.name.size());
    store_le32(bytes, kWidthOffset, header.width);
    store_le32(bytes, kHeightOffset, header.height);
    for (size_t level = 0; level < header.mip_offsets.size(); ++level) {
        // The four offsets take bytes 40 to 55 and end where anim_name begins.
        store_le32(bytes, kMipOffsetsOffset + 4 * level, header.mip_offsets[level]);
    }
    std::memcpy(bytes.data() + kAnimNameOffset, header.anim_name.data(), header.anim_name.size());
    store_le32(bytes, kFlagsOffset, header.flags);
    store_le32(bytes, kContentsOffset, header.contents);
    store_le32(bytes, kValueOffset, header.value);
    return bytes;
}

WalHeader parse_wal_header(const std::array<uint8_t, kWalHeaderSize>& bytes) {
    WalHeader header;
    std::memcpy(header.name.data(), bytes.data() + kNameOffset, header.name.size());
    header.width = load_le32(bytes, kWidthOffset);
    header.height = load_le32(bytes, kHeightOffset);
    for (size_t level = 0; level < header.mip_offsets.size(); ++level) {
        header.mip_offsets[level] = load_le32(bytes, kMipOffsetsOffset + 4 * level);
    }
    std::memcpy(header.anim_name.data(), bytes.data() + kAnimNameOffset, header.anim_name.size());
    header.flags = load_le32(bytes, kFlagsOffset);
    header.contents = load_le32(bytes, kContentsOffset);
    header.value = load_le32(bytes, kValueOffset);
    return header;
}

std::array<uint64_t, kMipLevels> mip_level_sizes(uint32_t width, uint32_t height) {
    // The stored sizes come from the pixel count alone, not from the halved sides.
    const uint64_t n = static_cast<uint64_t>(width) * height;
    // For 10 x 6 this gives 60, 15, 3 and 0, while the halved sides of level 2 are 2 x 1, or 2
    // pixels. A stored size is never smaller than the product of the halved sides, so each level
    // fits in its space.
    return {n, n >> 2, n >> 4, n >> 6};
}

std::string wal_name_text(const std::array<char, 32>& field) {
    // The search stops at the end of the field, so a name without a terminator isn't read past its
    // 32 bytes.
    return {field.begin(), std::find(field.begin(), field.end(), '\0')};
}

WalHeader make_wal_header(const std::string& name, uint32_t width, uint32_t height) {
    WalHeader header;
    // One byte is held back so that the zeroed last byte remains as terminator: a name of 40
    // characters is cut to 31.
    const size_t length = std::min(name.size(), header.name.size() - 1);
    std::memcpy(header.name.data(), name.data(), length);
    header.width = width;
    header.height = height;
    // Images of 2^31 pixels or more are refused before a header is made, so every
    // offset fits 32 bits.
    uint64_t offset = kWalHeaderSize;
    const auto sizes = mip_level_sizes(width, height);
    for (int level = 0; level < kMipLevels; ++level) {
        header.mip_offsets[static_cast<size_t>(level)] = static_cast<uint32_t>(offset);
        // For 128 x 64 the offsets come out as 100, 8292, 10340 and 10852, and the data ends at
        // 10980.
        offset += sizes[static_cast<size_t>(level)];
    }
    return header;
}

}  // namespace walsmith
