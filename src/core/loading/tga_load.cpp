// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/loading/tga_load.h"

#include <algorithm>
#include <array>

#include "formats/tga/tga_file.h"

namespace walsmith {

TgaLoad load_tga(const std::string& path, TgaDataWanted wants_data) {
    return load_head_first(path, kTgaHeaderSize, [wants_data](std::span<const uint8_t> bytes) {
        std::array<uint8_t, kTgaHeaderSize> head{};
        std::copy_n(bytes.begin(), kTgaHeaderSize, head.begin());
        const TgaHeader header = parse_tga_header(head);
        if (wants_data != nullptr && !wants_data(header)) {
            return uint64_t{kTgaHeaderSize};
        }
        return tga_needed_bytes(header);
    });
}

}  // namespace walsmith
