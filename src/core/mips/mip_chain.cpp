// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/mips/mip_chain.h"
#include "core/mips/mip_filter.h"
#include "formats/wal/wal_header.h"

#include <algorithm>
#include <cstring>

#include "common/byte_buffer.h"

namespace walsmith {

std::optional<MipChain> build_mip_chain(std::vector<uint8_t> level0, uint32_t width,
                                        uint32_t height, const ColorMatcher& matcher,
                                        MipAlpha alpha, MatchCache* matches,
                                        std::vector<uint8_t> holes) {
    const auto sizes = mip_level_sizes(width, height);
    if (level0.size() != sizes[0]) {
        return std::nullopt;
    }
    MipChain chain;
    chain[0] = std::move(level0);
    for (size_t level = 1; level < chain.size(); ++level) {
        // Zero-filled, so the surplus bytes of an area that the filter leaves are zero.
        if (!try_resize(chain[level], sizes[level])) {
            return std::nullopt;
        }
    }
    // Filter on the bottom-up rows first, flip every level afterwards. Each level's holes, where
    // they are a mask, come from the serpentine path of the level above.
    const bool masked = alpha == MipAlpha::transparent255 && !holes.empty();
    std::vector<uint8_t> below_holes;
    for (size_t level = 1; level < chain.size(); ++level) {
        const uint32_t shift = static_cast<uint32_t>(level - 1);
        if (masked && !try_resize(below_holes, chain[level].size())) {
            return std::nullopt;
        }
        build_mip_level(chain[level - 1].data(), width >> shift, height >> shift,
                        chain[level].data(), matcher, alpha, matches,
                        masked ? holes.data() : nullptr, masked ? below_holes.data() : nullptr);
        if (masked) {
            std::swap(holes, below_holes);
        }
    }
    for (size_t level = 0; level < chain.size(); ++level) {
        const uint32_t shift = static_cast<uint32_t>(level);
        flip_rows(chain[level].data(), width >> shift, height >> shift);
    }
    return chain;
}

}  // namespace walsmith
