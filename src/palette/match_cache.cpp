// SPDX-License-Identifier: GPL-2.0-or-later
#include "palette/match_cache.h"

namespace walsmith {

MatchCache::MatchCache(const ColorMatcher& matcher, uint64_t pixels) : matcher_(matcher) {
    matcher.make_grid();
    // From 256 slots up to 16384 (64 KiB), about one slot per pixel.
    unsigned bits = 8;
    while (bits < 14 && (uint64_t{1} << bits) < pixels) {
        ++bits;
    }
    shift_ = 32 - bits;
    // Every slot starts out holding white with its true match, so no slot is ever wrong.
    const uint32_t white = 0xFFFFFFu << 8 | matcher.nearest_in_grid(255, 255, 255);
    slots_.assign(size_t{1} << bits, white);
}

}  // namespace walsmith
