// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/file_load.h"
#include "common/input_file.h"

namespace walsmith {

// A WAL file as loaded: no more of it than its header says it needs.
using WalLoad = LoadedFile;

// Reads the header, then at most the bytes it says the file needs.
WalLoad load_wal(const std::string& path);

// The same from the read position of `file`, where the WAL takes at most `limit` bytes (a
// member of an archive): no more than that, nor than the header says it needs, is read.
std::vector<uint8_t> read_wal(InputFile& file, uint64_t limit);

}  // namespace walsmith
