// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wal/wal_file.h"

namespace walsmith {

// A WAL file as read back: its header and the pixels of levels 0..3, each level k
// (width >> k) x (height >> k) palette indices, top row first.
struct WalPicture {
    WalHeader header;
    std::array<std::vector<uint8_t>, kMipLevels> levels;
};

// Reads the WAL at `path`; the header is checked against the file's size before any
// level is read. On failure gives nothing and puts a short reason into `problem`.
std::optional<WalPicture> read_wal_picture(const std::string& path, std::string& problem);

}  // namespace walsmith
