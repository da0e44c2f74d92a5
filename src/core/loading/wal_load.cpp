// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/loading/wal_load.h"

#include <algorithm>
#include <cstdint>

#include "common/file_load.h"
#include "formats/wal/wal_file.h"

namespace walsmith {

std::vector<uint8_t> read_wal(InputFile& file, uint64_t limit) {
    std::vector<uint8_t> bytes;
    const uint64_t head = std::min<uint64_t>(limit, kWalHeaderSize);
    if (append_from(file, head, bytes) && bytes.size() == kWalHeaderSize) {
        const uint64_t needed = std::min(limit, wal_needed_bytes(*wal_header_of(bytes)));
        append_from(file, needed - kWalHeaderSize, bytes);
    }
    return bytes;
}

WalLoad load_wal(const std::string& path) {
    WalLoad load;
    auto file = InputFile::open(path, load.error_number);
    if (!file) {
        return load;
    }
    load.opened = true;
    load.bytes = read_wal(*file, UINT64_MAX);
    return load;
}

}  // namespace walsmith
