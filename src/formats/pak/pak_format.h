// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace walsmith {

// The part of the PAK archive layout that is read. All integers are little-endian.
//
// Header, 12 bytes at offset 0:  magic "PACK" (4) | dir_offset int32 | dir_length int32
// Directory entry, 64 bytes:     name (56, NUL-terminated unless full) | offset int32 | size int32

inline constexpr std::string_view kPakMagic = "PACK";
inline constexpr size_t kPakHeaderSize = 12;
inline constexpr size_t kPakEntrySize = 64;
inline constexpr size_t kPakNameSize = 56;

struct PakHeader {
    int32_t dir_offset = 0;
    int32_t dir_length = 0;
};

}  // namespace walsmith
