// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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

// A file as loaded by a reader that takes no more of it than it needs.
struct LoadedFile {
    bool opened = false;
    int error_number = 0;  // why it could not be opened
    std::vector<uint8_t> bytes;
    std::optional<uint64_t> file_size;  // of the whole file, when the system could tell it
};

// Called with a file's header and the bytes it will hold in all once read, before the rest of
// it is read: a run's memory budget takes its share there (see MemoryBudget).
using BeforeRest = std::function<void(std::span<const uint8_t> head, uint64_t total)>;

// At most `limit` bytes from the read position of `file`, read header first: its first `head`
// bytes, then, when they arrived whole, more up to the `needed(bytes)` the header says the
// file needs in all (at least `head`), after `before_rest` (when given). Nothing the header
// does not ask for is read, so a header that claims much over a short file costs no more than
// the file.
template <typename Needed>
std::vector<uint8_t> read_head_first(InputFile& file, uint64_t head, uint64_t limit,
                                     const Needed& needed, const BeforeRest& before_rest = {}) {
    std::vector<uint8_t> bytes;
    if (append_from(file, std::min(limit, head), bytes) && bytes.size() == head) {
        const uint64_t total = std::min<uint64_t>(
            limit, std::max<uint64_t>(head, needed(std::span<const uint8_t>(bytes))));
        if (before_rest) {
            before_rest(bytes, std::min(total, head + file.remaining()));
        }
        append_from(file, total - head, bytes);
    }
    return bytes;
}

// The file at `path` read so, without a limit.
template <typename Needed>
LoadedFile load_head_first(const std::string& path, uint64_t head, const Needed& needed,
                           const BeforeRest& before_rest = {}) {
    LoadedFile load;
    auto file = InputFile::open(path, load.error_number);
    if (!file) {
        return load;
    }
    load.opened = true;
    load.file_size = file->size();
    load.bytes = read_head_first(*file, head, UINT64_MAX, needed, before_rest);
    return load;
}

}  // namespace walsmith
