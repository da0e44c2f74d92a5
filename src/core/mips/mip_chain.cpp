// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/mips/mip_chain.h"
#include "core/mips/mip_filter.h"
#include "formats/wal/wal_header.h"

#include <algorithm>
#include <cstring>

#include "common/input_file.h"

namespace walsmith {

void flip_rows(uint8_t* pixels, uint32_t width, uint32_t height) {
    if (height <= 1 || width == 0) {
        return;
    }
    const uint64_t row = width;
    // Rows are swapped a piece at a time through a buffer: three block copies each.
    std::array<uint8_t, 4096> piece;
    for (uint64_t y = 0; y < height / 2; ++y) {
        uint8_t* top = pixels + y * row;
        uint8_t* bottom = pixels + (height - 1 - y) * row;
        for (uint64_t at = 0; at < row; at += piece.size()) {
            const size_t length = static_cast<size_t>(std::min<uint64_t>(piece.size(), row - at));
            std::memcpy(piece.data(), top + at, length);
            std::memcpy(top + at, bottom + at, length);
            std::memcpy(bottom + at, piece.data(), length);
        }
    }
}

std::optional<MipChain> build_mip_chain(std::vector<uint8_t> level0, uint32_t width,
                                        uint32_t height, const ColorMatcher& matcher,
                                        MipAlpha alpha, MatchCache* matches) {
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
    // Filter on the bottom-up rows first, flip every level afterwards.
    for (size_t level = 1; level < chain.size(); ++level) {
        const uint32_t shift = static_cast<uint32_t>(level - 1);
        build_mip_level(chain[level - 1].data(), width >> shift, height >> shift,
                        chain[level].data(), matcher, alpha, matches);
    }
    for (size_t level = 0; level < chain.size(); ++level) {
        const uint32_t shift = static_cast<uint32_t>(level);
        flip_rows(chain[level].data(), width >> shift, height >> shift);
    }
    return chain;
}

}  // namespace walsmith
