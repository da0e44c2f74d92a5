// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/wal_builder.h"

#include <algorithm>

#include "common/byte_buffer.h"
#include "common/byte_order.h"
#include "core/palette/nearest_color.h"
#include "formats/wal/wal_header.h"

namespace walsmith {

// Builds WAL files in memory by joining a serialized header to a body of pixel bytes. numbered_wal
// fills the whole body with running values, so its smaller levels are not derived from level 0.
// converted_numbered_wal numbers level 0 only and has wal_with_mips compute the rest against a
// palette. wal_bytes does not compare the body with the header's dimensions, so a body of any
// length can be paired with any header.
WalHeader wal_test_header(const std::string& name, uint32_t width, uint32_t height, uint32_t flags,
                          uint32_t contents, uint32_t value) {
    WalHeader header = make_wal_header(name, width, height);
    header.flags = flags;
    header.contents = contents;
    header.value = value;
    return header;
}

std::vector<uint8_t> wal_bytes(const WalHeader& header, const std::vector<uint8_t>& body) {
    const auto head = serialize_wal_header(header);
    std::vector<uint8_t> bytes(head.size() + body.size());
    std::copy(head.begin(), head.end(), bytes.begin());
    std::copy(body.begin(), body.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size()));
    return bytes;
}

std::vector<uint8_t> numbered_wal(const WalHeader& header, uint8_t first) {
    uint64_t total = 0;
    // The body covers every mip level, not just the full-size picture: an 8x8 texture with levels
    // of 64, 16, 4 and 1 bytes needs 85.
    for (const uint64_t size : mip_level_sizes(header.width, header.height)) {
        total += size;
    }
    std::vector<uint8_t> body(static_cast<size_t>(total));
    for (size_t i = 0; i < body.size(); ++i) {
        // The cast wraps modulo 256: with `first` 250, byte 5 is 255 and byte 6 is 0. The count
        // runs on across level boundaries.
        body[i] = static_cast<uint8_t>(first + i);
    }
    return wal_bytes(header, body);
}

std::vector<uint8_t> wal_with_mips(const WalHeader& header, std::vector<uint8_t> level0,
                                   const Palette& palette, MipAlpha alpha) {
    // The chain is built on rows bottom first, as a TGA holds them.
    flip_rows(level0.data(), header.width, header.height);
    const ColorMatcher matcher(palette);
    const auto chain =
        build_mip_chain(std::move(level0), header.width, header.height, matcher, alpha);
    std::vector<uint8_t> body;
    // Levels are appended in chain order with nothing between them.
    for (const std::vector<uint8_t>& level : *chain) {
        body.insert(body.end(), level.begin(), level.end());
    }
    return wal_bytes(header, body);
}

std::vector<uint8_t> converted_numbered_wal(const WalHeader& header, const Palette& palette,
                                            uint8_t first) {
    // Widening the width first keeps the product from being computed in 32 bits.
    std::vector<uint8_t> level0(size_t{header.width} * header.height);
    for (size_t i = 0; i < level0.size(); ++i) {
        level0[i] = static_cast<uint8_t>(first + i);
    }
    // Numbering can reach the cutout index by itself, and the mips must then be built with
    // transparency in mind. A level 0 of 256 pixels or more holds every byte value, so it takes
    // transparent255 whatever `first` is; a smaller one depends on where its numbers start.
    const bool holes = std::find(level0.begin(), level0.end(), kCutoutIndex) != level0.end();
    return wal_with_mips(header, std::move(level0), palette,
                         holes ? MipAlpha::transparent255 : MipAlpha::colour);
}

void put_le32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    store_le32(bytes, at, value);
}

}  // namespace walsmith
