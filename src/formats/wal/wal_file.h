// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/wal/wal_header.h"

namespace walsmith {

// A WAL file read from memory: the header and a view of each level, checked against the
// bytes before anything is looked at. Nothing here opens a file or prints
// (core/loading/wal_load.h reads one from disk).

struct WalView {
    WalHeader header;
    // Level k: (width >> k) x (height >> k) palette indices, top row first.
    std::array<std::span<const uint8_t>, kMipLevels> levels;
};

enum class WalFault {
    none,
    short_header,    // fewer than 100 bytes
    zero_size,       // a width or height of 0
    too_large,       // level 0 of 2^31 pixels or more
    level_past_end,  // a level's offset and size pass the end of the file
};

struct WalParse {
    std::optional<WalView> view;
    WalFault fault = WalFault::none;
    int level = 0;  // level_past_end: the first level that does
};

// The sides of level k.
inline uint32_t wal_level_width(const WalHeader& header, int level) {
    return header.width >> level;
}
inline uint32_t wal_level_height(const WalHeader& header, int level) {
    return header.height >> level;
}
inline uint64_t wal_level_pixels(const WalHeader& header, int level) {
    return uint64_t{wal_level_width(header, level)} * wal_level_height(header, level);
}

WalParse parse_wal(std::span<const uint8_t> bytes);

// The header at the start of the bytes, checked against nothing; nothing when they are fewer
// than a header.
std::optional<WalHeader> wal_header_of(std::span<const uint8_t> bytes);

// The bytes a WAL of this header can need: up to the end of its furthest level.
uint64_t wal_needed_bytes(const WalHeader& header);

}  // namespace walsmith
