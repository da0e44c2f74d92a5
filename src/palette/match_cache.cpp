#include "palette/match_cache.h"

MatchCache::MatchCache(const ColorMatcher& matcher) : matcher_(matcher) {
    // Every slot starts out holding white with its true match, so no slot is ever wrong.
    const uint32_t white = 0xFFFFFFu << 8 | matcher.nearest_in_grid(255, 255, 255);
    slots_.assign(size_t{1} << kSlotBits, white);
}
