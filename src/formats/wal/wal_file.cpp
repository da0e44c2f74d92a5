// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/wal/wal_file.h"

#include <algorithm>
#include <cstring>

#include "common/size_limit.h"

namespace walsmith {

// Checks the bytes of a WAL file and hands out a view of each of its four levels. parse_wal tests
// header, sides, size and then each level's range, stops at the first failure and returns a view
// only when all pass. The views borrow the caller's bytes, which must outlive them.
std::optional<WalHeader> wal_header_of(std::span<const uint8_t> bytes) {
    if (bytes.size() < kWalHeaderSize) {
        return std::nullopt;
    }
    std::array<uint8_t, kWalHeaderSize> raw{};
    std::memcpy(raw.data(), bytes.data(), raw.size());
    return parse_wal_header(raw);
}

WalParse parse_wal(std::span<const uint8_t> bytes) {
    if (bytes.size() < kWalHeaderSize) {
        return {std::nullopt, WalFault::short_header};
    }
    WalView view;
    view.header = *wal_header_of(bytes);
    if (view.header.width == 0 || view.header.height == 0) {
        return {std::nullopt, WalFault::zero_size};
    }
    if (wal_level_pixels(view.header, 0) >= kSizeLimit) {
        return {std::nullopt, WalFault::too_large};
    }
    for (int level = 0; level < kMipLevels; ++level) {
        const uint64_t offset = view.header.mip_offsets[static_cast<size_t>(level)];
        const uint64_t count = wal_level_pixels(view.header, level);
        // The offset is tested first so that the subtraction can't wrap. A level of no pixels,
        // such as level 3 of a 4 x 4 image, still needs an offset within the file.
        if (offset > bytes.size() || count > bytes.size() - offset) {
            return {std::nullopt, WalFault::level_past_end, level};
        }
        view.levels[static_cast<size_t>(level)] =
            bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(count));
    }
    return {view};
}

uint64_t wal_needed_bytes(const WalHeader& header) {
    uint64_t needed = kWalHeaderSize;
    for (int level = 0; level < kMipLevels; ++level) {
        // A level 0 past the size limit is refused whatever follows, so no more is needed.
        const uint64_t count = std::min(wal_level_pixels(header, level), kSizeLimit);
        // Levels may lie in any order, so the furthest end counts, not the last level's. For 64 x
        // 64 packed in order, level 3 starts at 5476 and ends at 5540.
        needed = std::max(needed, header.mip_offsets[static_cast<size_t>(level)] + count);
    }
    return needed;
}

}  // namespace walsmith
