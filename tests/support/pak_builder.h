// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace walsmith {

// PAK archives built in code. Layout: the 12-byte header, each member's data in order,
// then the directory (one 64-byte entry per member, then `directory_spare` zero bytes).
// Every field is right unless a knob below overrides it.
struct PakMember {
    // Copied into the 56-byte name field and NUL-padded; may hold a NUL followed by more
    // bytes, and a name of 56 bytes or more fills the field with no NUL at all.
    std::string name = {};
    std::vector<uint8_t> data = {};
    std::optional<int32_t> offset = std::nullopt;  // written instead of the data's real offset
    std::optional<int32_t> size = std::nullopt;    // written instead of the data's real size
};

struct PakArchive {
    std::vector<PakMember> members = {};
    std::string magic = "PACK";  // the first 4 bytes (cut or zero-padded to 4)
    size_t directory_spare = 0;  // zero bytes after the last entry
    // Written instead of the directory's real offset and of 64 * members + directory_spare.
    std::optional<int32_t> dir_offset = std::nullopt;
    std::optional<int32_t> dir_length = std::nullopt;
};

std::vector<uint8_t> pak_bytes(const PakArchive& archive);

}  // namespace walsmith
