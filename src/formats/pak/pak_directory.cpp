// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/pak/pak_directory.h"

#include <algorithm>

#include "common/byte_order.h"

namespace walsmith {

namespace {

// Turns the raw bytes of a PAK archive into a header, entries and extents that lie inside the
// file. The steps feed each other: the header gives the directory's extent, the bytes of that
// extent give the entries, and an entry gives the extent of its data. Offsets and sizes stay
// signed until extent_within has refused negative ones.
int32_t load_int32(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<int32_t>(load_le32(bytes, at));
}

// Both values are at most 2^31 - 1, so the sum cannot wrap in 64 bits.
std::optional<PakExtent> extent_within(int64_t offset, int64_t size, uint64_t file_size) {
    if (offset < 0 || size < 0) {
        return std::nullopt;
    }
    const auto start = static_cast<uint64_t>(offset);
    const auto count = static_cast<uint64_t>(size);
    // Comparing with the space left avoids a sum: in a file of 100 bytes, start 90 leaves 10, so a
    // count of 20 is refused. The first test keeps the subtraction from wrapping.
    if (start > file_size || count > file_size - start) {
        return std::nullopt;
    }
    return PakExtent{start, count};
}

}  // namespace

std::optional<PakHeader> parse_pak_header(std::span<const uint8_t> bytes) {
    if (bytes.size() < kPakHeaderSize ||
        !std::equal(kPakMagic.begin(), kPakMagic.end(), bytes.begin())) {
        return std::nullopt;
    }
    return PakHeader{load_int32(bytes, 4), load_int32(bytes, 8)};
}

std::optional<PakExtent> pak_directory_extent(const PakHeader& header, uint64_t file_size) {
    // The signed cast keeps a negative length negative. A length of 200 gives 3 entries, hence 192
    // bytes.
    const int64_t entries = header.dir_length / static_cast<int64_t>(kPakEntrySize);
    if (entries <= 0) {
        return std::nullopt;
    }
    return extent_within(header.dir_offset, entries * static_cast<int64_t>(kPakEntrySize),
                         file_size);
}

std::optional<PakExtent> pak_entry_extent(const PakEntry& entry, uint64_t file_size) {
    return extent_within(entry.offset, entry.size, file_size);
}

std::vector<PakEntry> parse_pak_directory(std::span<const uint8_t> directory) {
    std::vector<PakEntry> entries;
    entries.reserve(directory.size() / kPakEntrySize);
    // The position advances only by entries that fit, so the subtraction cannot wrap.
    for (size_t at = 0; directory.size() - at >= kPakEntrySize; at += kPakEntrySize) {
        const auto field = directory.subspan(at, kPakNameSize);
        const auto name_end = std::find(field.begin(), field.end(), uint8_t{0});
        entries.push_back(PakEntry{std::string(field.begin(), name_end),
                                   load_int32(directory, at + kPakNameSize),
                                   load_int32(directory, at + kPakNameSize + 4)});
    }
    return entries;
}

const PakEntry* find_pak_entry(const std::vector<PakEntry>& entries, std::string_view name) {
    const auto match = std::find_if(entries.begin(), entries.end(),
                                    [&](const PakEntry& e) { return e.name == name; });
    // The pointer leads into the caller's vector and holds only while that is unchanged.
    return match == entries.end() ? nullptr : &*match;
}

}  // namespace walsmith
