// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/unused_colormap.h"

#include <algorithm>
#include <array>

#include "formats/tga/tga_header.h"

namespace walsmith {

std::vector<uint8_t> with_unused_colormap(const std::vector<uint8_t>& tga) {
    constexpr size_t kAdded = 3 + 4 * 3;
    TgaHeader header = parse_tga_header(std::span<const uint8_t>(tga).first<kTgaHeaderSize>());
    header.id_length = 3;
    header.colormap_type = 1;
    header.colormap_length = 4;
    header.colormap_entry_size = 24;
    const auto head = serialize_tga_header(header);
    // Sized once and filled by copies, as in tga_bytes: GCC 12 warns falsely about inserts.
    std::vector<uint8_t> bytes(tga.size() + kAdded, 0x83);
    std::copy(head.begin(), head.end(), bytes.begin());
    std::copy(tga.begin() + kTgaHeaderSize, tga.end(), bytes.begin() + kTgaHeaderSize + kAdded);
    return bytes;
}

}  // namespace walsmith
