// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/input_file.h"

namespace walsmith {

// Files as bytes in memory, for the readers that parse from a buffer.

// The bytes of the file at `path`, at most `limit` of them: everything up to the end, a
// read error or the limit. Nothing when the file cannot be opened (the reason in
// `error_number`) or its bytes cannot be held in memory.
std::optional<std::vector<uint8_t>> load_file(const std::string& path, uint64_t limit,
                                              int& error_number);

// Up to `count` more bytes from the read position of `file`, appended to `bytes`; false when
// the memory cannot be had. Fewer arrive when the file ends or a read fails.
bool append_from(InputFile& file, uint64_t count, std::vector<uint8_t>& bytes);

}  // namespace walsmith
