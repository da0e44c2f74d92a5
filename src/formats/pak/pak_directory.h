// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/pak/pak_format.h"

namespace walsmith {

// One directory entry as read. `name` holds the bytes of the name field up to its first
// NUL, or all 56 when there is none.
struct PakEntry {
    std::string name;
    int32_t offset = 0;
    int32_t size = 0;
};

// A run of bytes inside the archive file.
struct PakExtent {
    uint64_t offset = 0;
    uint64_t size = 0;
};

// The header at the start of `bytes`; nothing when it is shorter than a header or the
// magic is not exactly "PACK".
std::optional<PakHeader> parse_pak_header(std::span<const uint8_t> bytes);

// The bytes that hold the directory's whole entries (a remainder below one entry is left
// out). Nothing when there is no entry or the entries do not lie inside a file of `file_size`
// bytes.
std::optional<PakExtent> pak_directory_extent(const PakHeader& header, uint64_t file_size);

// The data of an entry; nothing when its offset or size is negative or it reaches past
// the end of a file of `file_size` bytes.
std::optional<PakExtent> pak_entry_extent(const PakEntry& entry, uint64_t file_size);

// Every whole 64-byte entry of `directory`, in archive order.
std::vector<PakEntry> parse_pak_directory(std::span<const uint8_t> directory);

// The first entry whose name is exactly `name`; later entries of the same name are hidden.
const PakEntry* find_pak_entry(const std::vector<PakEntry>& entries, std::string_view name);

}  // namespace walsmith
