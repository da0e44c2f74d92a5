// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace walsmith {

// The bound on everything the tool holds in memory: WAL offsets are 32-bit, so no image, pixel
// buffer or loaded file reaches 2^31 bytes (or pixels); larger ones are refused before any
// allocation.
inline constexpr uint64_t kSizeLimit = uint64_t{1} << 31;

// A picture as the limit measures it: its sides and the bytes its pixels take held whole, in
// the form the mode that reads it holds them. A pixel of no bytes (a depth below 8) counts as
// one, as every mode holds at least a byte of each.
struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t bytes = 0;
};

inline PictureSize picture_size(uint32_t width, uint32_t height, unsigned pixel_bytes) {
    return {width, height, uint64_t{width} * height * std::max(pixel_bytes, 1u)};
}

// The one size limit of a picture, which every mode and program applies alike: its bytes
// stay below 2 GiB (and so its pixels below 2^31).
inline bool within_size_limit(const PictureSize& size) {
    return size.bytes < kSizeLimit;
}

// Why a picture past the limit is refused, for each mode's own line: "26755x26755 pixels take
// 2147490075 bytes, 2 GiB or more".
std::string size_limit_reason(const PictureSize& size);

}  // namespace walsmith
