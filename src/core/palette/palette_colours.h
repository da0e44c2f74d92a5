// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/palette/palette.h"

namespace walsmith {

// Which colours are the palette's own: the lowest index of each, found in one or two probes.
// Most colours asked about are none of them, and a filter of one bit per hash (about one in
// 250 set) says so before any probe, without a branch that goes either way.
class PaletteColours {
  public:
    explicit PaletteColours(const Palette& palette);

    // The index, or -1 when no entry has the colour (an int, which a loop keeps in a register
    // where an optional's two bytes went through memory).
    int index_of(uint8_t r, uint8_t g, uint8_t b) const {
        const uint32_t colour = uint32_t{r} << 16 | uint32_t{g} << 8 | b;
        const uint32_t hash = hash_of(colour);
        if ((filter_[hash >> 22] >> ((hash >> 16) & 63) & 1) == 0) {
            return -1;
        }
        for (size_t slot = hash >> 22;; slot = (slot + 1) % kSlots) {
            if (slots_[slot] == kEmpty) {
                return -1;
            }
            if ((slots_[slot] >> 8) == colour) {
                return static_cast<int>(slots_[slot] & 0xFF);
            }
        }
    }

  private:
    static constexpr size_t kSlots = 1024;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // no colour has a top byte
    // The top 10 bits pick a slot, the top 16 a bit of the filter.
    static uint32_t hash_of(uint32_t colour) { return colour * 0x9E3779B1u; }

    std::array<uint32_t, kSlots> slots_;  // colour << 8 | index
    std::array<uint64_t, 1024> filter_{};
};

}  // namespace walsmith
