// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace walsmith {

// Resizes `buffer`, giving false instead of throwing when the memory cannot be had.
bool try_resize(std::vector<uint8_t>& buffer, uint64_t size);

// Gives the buffer's memory back at once, rather than when its owner goes.
inline void free_buffer(std::vector<uint8_t>& buffer) {
    std::vector<uint8_t>().swap(buffer);
}

// Reverses the order of `rows` rows of `row_bytes` bytes each, in place: a picture stored
// bottom row first becomes one stored top row first, and back.
void flip_rows(uint8_t* bytes, uint64_t row_bytes, uint32_t rows);

}  // namespace walsmith
