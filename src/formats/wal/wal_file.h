// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/input_file.h"
#include "formats/wal/wal_header.h"

namespace walsmith {

// A WAL file read from memory: the header and a view of each level, checked against the
// bytes before anything is looked at. `load_wal` is the one place that reads one from disk.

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

struct WalLoad {
    bool opened = false;
    int error_number = 0;  // why it could not be opened
    std::vector<uint8_t> bytes;
};

// Reads the header, then at most the bytes it says the file needs.
WalLoad load_wal(const std::string& path);

// The same from the read position of `file`, where the WAL takes at most `limit` bytes (a
// member of an archive): no more than that, nor than the header says it needs, is read.
std::vector<uint8_t> read_wal(InputFile& file, uint64_t limit);

}  // namespace walsmith
