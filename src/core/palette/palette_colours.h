// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/palette/palette.h"

namespace walsmith {

// Which colours are the palette's own: the lowest index of each, found in one or two probes.
class PaletteColours {
  public:
    explicit PaletteColours(const Palette& palette);

    std::optional<uint8_t> index_of(uint8_t r, uint8_t g, uint8_t b) const {
        const uint32_t colour = uint32_t{r} << 16 | uint32_t{g} << 8 | b;
        for (size_t slot = slot_of(colour);; slot = (slot + 1) % kSlots) {
            if (slots_[slot] == kEmpty) {
                return std::nullopt;
            }
            if ((slots_[slot] >> 8) == colour) {
                return static_cast<uint8_t>(slots_[slot]);
            }
        }
    }

  private:
    static constexpr size_t kSlots = 1024;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // no colour has a top byte
    static size_t slot_of(uint32_t colour) { return (colour * 0x9E3779B1u) >> 22; }

    std::array<uint32_t, kSlots> slots_;  // colour << 8 | index
};

}  // namespace walsmith
