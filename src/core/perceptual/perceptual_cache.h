// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "core/palette/match_cache.h"
#include "core/perceptual/perceptual_matcher.h"

namespace walsmith {

// The perceptual rule's search, over all entries or those below the cutout index.
struct PerceptualSearch {
    const PerceptualMatcher* matcher;
    EntryRange range;
    uint8_t operator()(uint8_t r, uint8_t g, uint8_t b) const {
        return matcher->nearest(r, g, b, range);
    }
};
using PerceptualCache = ColourCache<PerceptualSearch>;

}  // namespace walsmith
