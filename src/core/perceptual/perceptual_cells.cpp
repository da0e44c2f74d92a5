// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/perceptual/perceptual_cells.h"

#include <string_view>

namespace walsmith {

namespace {

// Turns the base 64 text of a built-in palette's cell lists back into bytes, then walks them once
// to record where each cell's list starts, since the lists vary in length.
constexpr size_t kCells = 32 * 32 * 32;

uint32_t digit_value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return static_cast<uint32_t>(c - 'A');
    }
    if (c >= 'a' && c <= 'z') {
        return static_cast<uint32_t>(c - 'a' + 26);
    }
    if (c >= '0' && c <= '9') {
        return static_cast<uint32_t>(c - '0' + 52);
    }
    // Not only '/' but any character left over, '=' included, reads as 63 and raises no error.
    return c == '+' ? 62 : 63;
}

CellLists decode(const PerceptualCells& cells) {
    CellLists lists;
    lists.bytes.reserve(cells.size + 2);
    for (const char* line : cells.lines) {
        const std::string_view text(line);
        for (size_t at = 0; at + 4 <= text.size(); at += 4) {
            uint32_t group = 0;
            for (size_t k = 0; k < 4; ++k) {
                group = group << 6 | digit_value(text[at + k]);
            }
            for (int shift = 16; shift >= 0; shift -= 8) {
                lists.bytes.push_back(static_cast<uint8_t>(group >> shift));
            }
        }
    }
    // Each group of four characters gives three bytes, so the last may add up to two beyond the
    // data.
    lists.bytes.resize(cells.size);
    lists.starts.reserve(kCells);
    // The leading byte is the count less one: a 2 means three entries, and the next list starts 4
    // bytes on.
    for (size_t at = 0; lists.starts.size() < kCells; at += size_t{lists.bytes[at]} + 2) {
        lists.starts.push_back(static_cast<uint32_t>(at));
    }
    return lists;
}

}  // namespace

std::optional<CellLists> exact_cell_lists(const Palette& palette) {
    if (palette == builtin_q2_palette) {
        return decode(kQuake2PerceptualCells);
    }
    if (palette == builtin_kp_palette) {
        return decode(kKingpinPerceptualCells);
    }
    return std::nullopt;
}

}  // namespace walsmith
