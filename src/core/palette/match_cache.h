// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "core/palette/nearest_color.h"

namespace walsmith {

// Remembers the matches of recent colours for one texture, its level 0 and then its mip
// levels: most pictures use a few thousand colours over and over. Built per texture (one
// allocation); `pixels` sizes it, so that small textures do not pay for a large table.
// `Match` is the search a miss falls back on: uint8_t(uint8_t r, uint8_t g, uint8_t b).
template <typename Match>
class ColourCache {
  public:
    ColourCache(Match search, uint64_t pixels) : search_(search) {
        // From 256 slots up to 16384 (64 KiB), about one slot per pixel.
        unsigned bits = 8;
        while (bits < 14 && (uint64_t{1} << bits) < pixels) {
            ++bits;
        }
        shift_ = 32 - bits;
        // Every slot starts out holding white with its true match, so no slot is ever wrong.
        const uint32_t white = 0xFFFFFFu << 8 | search_(255, 255, 255);
        slots_.assign(size_t{1} << bits, white);
    }

    uint8_t nearest(uint8_t r, uint8_t g, uint8_t b) {
        const uint32_t colour = uint32_t{r} << 16 | uint32_t{g} << 8 | b;
        // One load and one store of the slot: on this path, which the mip filter takes for
        // every new block, that is measurably quicker than look_up and match.
        uint32_t& slot = slots_[slot_of(colour)];
        if ((slot >> 8) != colour) {
            slot = colour << 8 | search_(r, g, b);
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
        const uint8_t index =
            search_(static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                    static_cast<uint8_t>(colour));
        slots_[slot_of(colour)] = colour << 8 | index;
        return index;
    }

  private:
    // A slot holds a colour (high 24 bits) and its index (low 8 bits).
    size_t slot_of(uint32_t colour) const { return (colour * 0x9E3779B1u) >> shift_; }

    Match search_;
    unsigned shift_ = 0;
    std::vector<uint32_t> slots_;
};

// The RGB matcher's search through its grid, made before the first search.
struct GridSearch {
    const ColorMatcher* matcher;
    uint8_t operator()(uint8_t r, uint8_t g, uint8_t b) const {
        return matcher->nearest_in_grid(r, g, b);
    }
};

// The cache of the RGB rule, for a matcher of the fast method, whose grid it makes first if
// no texture has yet.
class MatchCache : public ColourCache<GridSearch> {
  public:
    MatchCache(const ColorMatcher& matcher, uint64_t pixels)
        : ColourCache(made_grid(matcher), pixels) {}

  private:
    static GridSearch made_grid(const ColorMatcher& matcher) {
        matcher.make_grid();
        return {&matcher};
    }
};

}  // namespace walsmith
