// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/loading/wal_load.h"

#include "formats/wal/wal_file.h"

namespace walsmith {

namespace {

// Both readers below size a WAL through this one callback; it dereferences unchecked, so head must
// be long enough for wal_header_of to give a header.
uint64_t wal_needed(std::span<const uint8_t> head) {
    return wal_needed_bytes(*wal_header_of(head));
}

}  // namespace

std::vector<uint8_t> read_wal(InputFile& file, uint64_t limit) {
    return read_head_first(file, kWalHeaderSize, limit, wal_needed);
}

WalLoad load_wal(const std::string& path) {
    return load_head_first(path, kWalHeaderSize, wal_needed);
}

}  // namespace walsmith
