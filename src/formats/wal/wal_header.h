// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace walsmith {

// The 100-byte WAL header; every integer little-endian on disk.
struct WalHeader {
    std::array<char, 32> name{};  // at most 31 characters, NUL-terminated
    uint32_t width = 0;
    uint32_t height = 0;
    std::array<uint32_t, 4> mip_offsets{};
    std::array<char, 32> anim_name{};  // the next frame's name, like `name`; empty for none
    uint32_t flags = 0;
    uint32_t contents = 0;
    uint32_t value = 0;
};

inline constexpr size_t kWalHeaderSize = 100;
inline constexpr int kMipLevels = 4;

std::array<uint8_t, kWalHeaderSize> serialize_wal_header(const WalHeader& header);
WalHeader parse_wal_header(const std::array<uint8_t, kWalHeaderSize>& bytes);

// A name field of the header (`name`, `anim_name`) up to its terminator: all 32 bytes when
// it has none.
std::string wal_name_text(const std::array<char, 32>& field);

// A header with name, size and mip offsets filled in and every other byte zero.
WalHeader make_wal_header(const std::string& name, uint32_t width, uint32_t height);

// The stored sizes of the four levels: n, n/4, n/16 and n/64 bytes for n = width x height.
std::array<uint64_t, kMipLevels> mip_level_sizes(uint32_t width, uint32_t height);

}  // namespace walsmith
