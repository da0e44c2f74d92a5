// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/byte_buffer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <new>

namespace walsmith {

bool try_resize(std::vector<uint8_t>& buffer, uint64_t size) {
    // A size past max_size would make resize throw std::length_error, which the catch below does
    // not take; the check also comes before the cast can narrow the value.
    if (size > buffer.max_size()) {
        return false;
    }
    try {
        buffer.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void flip_rows(uint8_t* bytes, uint64_t row_bytes, uint32_t rows) {
    if (rows <= 1 || row_bytes == 0) {
        return;
    }
    // Rows are swapped a piece at a time through a buffer: three block copies each.
    std::array<uint8_t, 4096> piece;
    // With an odd count the middle row stays where it is: of 5 rows, 0 swaps with 4 and 1 with 3.
    for (uint64_t y = 0; y < rows / 2; ++y) {
        uint8_t* top = bytes + y * row_bytes;
        uint8_t* bottom = bytes + (rows - 1 - y) * row_bytes;
        for (uint64_t at = 0; at < row_bytes; at += piece.size()) {
            // The last piece of a row may be shorter: 5000 bytes go as 4096 and then 904.
            const size_t length =
                static_cast<size_t>(std::min<uint64_t>(piece.size(), row_bytes - at));
            std::memcpy(piece.data(), top + at, length);
            std::memcpy(top + at, bottom + at, length);
            std::memcpy(bottom + at, piece.data(), length);
        }
    }
}

}  // namespace walsmith
