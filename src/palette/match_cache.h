// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "palette/nearest_color.h"

namespace walsmith {

// Remembers the matches of recent colours for one image: most pictures use a few thousand
// colours over and over. Built per image (one allocation), for a matcher of the fast method,
// whose grid it makes first if no image has yet; `pixels` sizes it, so that small images do
// not pay for a large table.
class MatchCache {
  public:
    MatchCache(const ColorMatcher& matcher, uint64_t pixels);

    uint8_t nearest(uint8_t r, uint8_t g, uint8_t b) {
        const uint32_t colour = uint32_t{r} << 16 | uint32_t{g} << 8 | b;
        uint32_t& slot = slots_[(colour * 0x9E3779B1u) >> shift_];
        // A slot holds a colour (high 24 bits) and its index (low 8 bits).
        if ((slot >> 8) != colour) {
            slot = colour << 8 | matcher_.nearest_in_grid(r, g, b);
        }
        return static_cast<uint8_t>(slot);
    }

  private:
    const ColorMatcher& matcher_;
    unsigned shift_ = 0;
    std::vector<uint32_t> slots_;
};

}  // namespace walsmith
