// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/file_load.h"

#include <algorithm>

#include "common/byte_buffer.h"

namespace walsmith {

namespace {
// Files of unknown size grow a block at a time, so a short one never takes much memory.
constexpr uint64_t kBlock = 64 * 1024;
}  // namespace

bool append_from(InputFile& file, uint64_t count, std::vector<uint8_t>& bytes) {
    // What the file can still give bounds the buffer, whatever `count` says; a file of known
    // size is read with one allocation and one read.
    if (file.size()) {
        count = std::min(count, file.remaining());
        const size_t start = bytes.size();
        if (!try_resize(bytes, start + count)) {
            bytes.resize(start);
            return false;
        }
        bytes.resize(start + file.read(bytes.data() + start, static_cast<size_t>(count)));
        return true;
    }
    uint64_t left = count;
    while (left > 0) {
        const uint64_t piece = std::min(left, std::max(kBlock, uint64_t{bytes.size()}));
        const size_t start = bytes.size();
        if (!try_resize(bytes, start + piece)) {
            bytes.resize(start);
            return false;
        }
        const size_t got = file.read(bytes.data() + start, static_cast<size_t>(piece));
        bytes.resize(start + got);
        if (got < piece) {
            break;
        }
        left -= piece;
    }
    return true;
}

std::optional<std::vector<uint8_t>> load_file(const std::string& path, uint64_t limit,
                                              int& error_number) {
    auto file = InputFile::open(path, error_number);
    if (!file) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    if (!append_from(*file, limit, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace walsmith
