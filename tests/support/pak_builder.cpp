// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/pak_builder.h"

#include <algorithm>

namespace walsmith {

namespace {

// Turns a PakArchive into the bytes of a file. pak_bytes reserves the header, appends the members'
// data while noting where each begins, and writes the directory from those notes. The header's
// numbers are filled in last, when the directory's place and length are known. Numbers are stored
// low byte first, whatever the host's byte order.
void put_le32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

void append_le32(std::vector<uint8_t>& bytes, int32_t value) {
    // The vector grows first, because put_le32 writes only over bytes that already exist.
    bytes.resize(bytes.size() + 4);
    put_le32(bytes, bytes.size() - 4, value);
}

}  // namespace

std::vector<uint8_t> pak_bytes(const PakArchive& archive) {
    std::vector<uint8_t> bytes(12, 0);
    std::copy_n(archive.magic.begin(), std::min<size_t>(archive.magic.size(), 4), bytes.begin());

    std::vector<int32_t> offsets;
    for (const auto& member : archive.members) {
        offsets.push_back(static_cast<int32_t>(bytes.size()));
        bytes.insert(bytes.end(), member.data.begin(), member.data.end());
    }

    // One member with 5 bytes of data begins at 12; the directory then begins at 17 and the file
    // ends at 81.
    const auto dir_offset = static_cast<int32_t>(bytes.size());
    for (size_t i = 0; i < archive.members.size(); ++i) {
        const auto& member = archive.members[i];
        std::vector<uint8_t> name(56, 0);
        std::copy_n(member.name.begin(), std::min<size_t>(member.name.size(), 56), name.begin());
        bytes.insert(bytes.end(), name.begin(), name.end());
        // An override changes only the number written. The data stays where it is, so an entry can
        // claim a place outside the file or a negative offset.
        append_le32(bytes, member.offset.value_or(offsets[i]));
        append_le32(bytes, member.size.value_or(static_cast<int32_t>(member.data.size())));
    }
    // The spare bytes are added before the length is worked out, so they count in it: one entry
    // and 10 spare bytes give 74.
    bytes.resize(bytes.size() + archive.directory_spare, 0);

    put_le32(bytes, 4, archive.dir_offset.value_or(dir_offset));
    put_le32(bytes, 8,
             archive.dir_length.value_or(static_cast<int32_t>(bytes.size()) - dir_offset));
    return bytes;
}

}  // namespace walsmith
