// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/loading/tga_load.h"

#include "formats/tga/tga_file.h"

namespace walsmith {

// Loads a TGA through load_head_first, handing it a rule that turns the header into the number of
// bytes needed.
TgaLoad load_tga(const std::string& path, TgaDataWanted wants_data, const BeforeRest& before_rest) {
    const auto needed = [wants_data](std::span<const uint8_t> bytes) {
        const TgaHeader header = parse_tga_header(bytes.first<kTgaHeaderSize>());
        if (wants_data != nullptr && !wants_data(header)) {
            // A need of just the header's size leaves the data after it unread.
            return uint64_t{kTgaHeaderSize};
        }
        return tga_needed_bytes(header);
    };
    return load_head_first(path, kTgaHeaderSize, needed, before_rest);
}

}  // namespace walsmith
