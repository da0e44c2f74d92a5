// SPDX-License-Identifier: GPL-2.0-or-later
#include "wal/wal_texture.h"

#include <algorithm>
#include <cstring>

namespace walsmith {

std::array<uint64_t, kMipLevels> mip_level_sizes(uint32_t width, uint32_t height) {
    // The stored sizes come from the pixel count alone, not from the halved sides.
    const uint64_t n = static_cast<uint64_t>(width) * height;
    return {n, n >> 2, n >> 4, n >> 6};
}

std::string next_frame_name(const WalHeader& header) {
    const auto end = std::find(header.anim_name.begin(), header.anim_name.end(), '\0');
    return std::string(header.anim_name.begin(), end);
}

WalHeader make_wal_header(const std::string& name, uint32_t width, uint32_t height) {
    WalHeader header;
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
        offset += sizes[static_cast<size_t>(level)];
    }
    return header;
}

}  // namespace walsmith
