// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "palette/nearest_color.h"

namespace walsmith {

// Remembers the matches of recent colours for one texture, its level 0 and then its mip
// levels: most pictures use a few thousand colours over and over. Built per texture (one
// allocation), for a matcher of the fast method, whose grid it makes first if no texture has
// yet; `pixels` sizes it, so that small textures do not pay for a large table.
class MatchCache {
  public:
    MatchCache(const ColorMatcher& matcher, uint64_t pixels);

    uint8_t nearest(uint8_t r, uint8_t g, uint8_t b) {
        const uint32_t colour = uint32_t{r} << 16 | uint32_t{g} << 8 | b;
        // One load and one store of the slot: on this path, which the mip filter takes for
        // every new block, that is measurably quicker than look_up and match.
        uint32_t& slot = slots_[slot_of(colour)];
        if ((slot >> 8) != colour) {
            slot = colour << 8 | matcher_.nearest_in_grid(r, g, b);
        }
        return static_cast<uint8_t>(slot);
    }

    // The remembered match of a colour (red << 16 | green << 8 | blue), without changing the
    // table: its index in the low 8 bits, and kMissed set when the table does not hold the
    // colour. Lookups of this kind do not wait on one another's outcome, so a loop over many
    // overlaps them.
    static constexpr uint32_t kMissed = 0x100;
    uint32_t look_up(uint32_t colour) const {
        const uint32_t slot = slots_[slot_of(colour)];
        return (slot & 0xFF) | ((slot >> 8) != colour ? kMissed : 0);
    }
    // Matches a colour that look_up did not find and remembers it.
    uint8_t match(uint32_t colour) {
        const uint8_t index = matcher_.nearest_in_grid(static_cast<uint8_t>(colour >> 16),
                                                       static_cast<uint8_t>(colour >> 8),
                                                       static_cast<uint8_t>(colour));
        slots_[slot_of(colour)] = colour << 8 | index;
        return index;
    }

  private:
    // A slot holds a colour (high 24 bits) and its index (low 8 bits).
    size_t slot_of(uint32_t colour) const { return (colour * 0x9E3779B1u) >> shift_; }

    const ColorMatcher& matcher_;
    unsigned shift_ = 0;
    std::vector<uint32_t> slots_;
};

}  // namespace walsmith
