// SPDX-License-Identifier: GPL-2.0-or-later
#include "palette/match_cache.h"
#include "wal/gamma_steps.h"
#include "wal/wal_texture.h"

namespace walsmith {

namespace {

// The linear values of every palette entry, channel by channel.
using LinearPalette = std::array<std::array<double, 3>, kPaletteEntries>;

LinearPalette make_linear_palette(const Palette& palette) {
    LinearPalette entries{};
    for (size_t entry = 0; entry < entries.size(); ++entry) {
        for (size_t channel = 0; channel < 3; ++channel) {
            entries[entry][channel] = kLinearValues[palette[entry * 3 + channel]];
        }
    }
    return entries;
}

// The 2x2 block of destination pixel x, in the order of its additions (part of the result).
std::array<uint8_t, 4> source_block(const uint8_t* upper, const uint8_t* lower, uint64_t x) {
    return {upper[2 * x], upper[2 * x + 1], lower[2 * x], lower[2 * x + 1]};
}

// A level of a cutout or mask texture, where index 255 is transparent. A block's transparent
// share (0 to 4 quarters) is diffused along a serpentine path, left to right on even rows and
// back on odd ones: the block is transparent when its share plus the remainder carried from
// the block before reaches two quarters, and what is left over carries on. So each level keeps
// its parent's transparent share to within half a pixel, a wholly transparent or wholly opaque
// block keeps its state, and half-transparent blocks alternate. An opaque pixel's colour is
// the gamma-correct average of the opaque pixels of its block alone: `match(sums, opaque)`
// turns their summed linear values into an index.
template <typename Match>
void build_cutout_level(const uint8_t* source, uint32_t width, uint32_t height,
                        uint8_t* destination, const LinearPalette& linear, Match&& match) {
    if (width <= 1 || height <= 1) {
        return;
    }
    const uint64_t source_row = width;
    const uint64_t half_width = width / 2;
    const uint64_t half_height = height / 2;
    int carried = 0;  // quarters of a pixel, -2 to 1
    for (uint64_t y = 0; y < half_height; ++y) {
        const uint8_t* upper = source + 2 * y * source_row;
        const uint8_t* lower = upper + source_row;
        uint8_t* out = destination + y * half_width;
        for (uint64_t step = 0; step < half_width; ++step) {
            const uint64_t x = y % 2 == 0 ? step : half_width - 1 - step;
            int transparent = 0;
            double sums[3] = {0.0, 0.0, 0.0};
            for (const uint8_t pixel : source_block(upper, lower, x)) {
                if (pixel == kCutoutIndex) {
                    ++transparent;
                    continue;
                }
                for (size_t channel = 0; channel < 3; ++channel) {
                    sums[channel] += linear[pixel][channel];
                }
            }
            const int share = transparent + carried;
            if (share >= 2) {
                out[x] = kCutoutIndex;
                carried = share - 4;
            } else {
                out[x] = match(sums, 4 - transparent);
                carried = share;
            }
        }
    }
}

}  // namespace

void build_mip_level_reference(const uint8_t* source, uint32_t width, uint32_t height,
                               uint8_t* destination, const Palette& palette, MipAlpha alpha) {
    const LinearPalette linear = make_linear_palette(palette);
    if (alpha == MipAlpha::transparent255) {
        build_cutout_level(
            source, width, height, destination, linear, [&](const double* sums, int opaque) {
                return nearest_palette_index(gamma_value_by_pow(sums[0] / opaque),
                                             gamma_value_by_pow(sums[1] / opaque),
                                             gamma_value_by_pow(sums[2] / opaque), palette);
            });
        return;
    }
    if (width <= 1 || height <= 1) {
        return;
    }
    const uint64_t source_row = width;
    const uint64_t half_width = width / 2;
    const uint64_t half_height = height / 2;
    for (uint64_t y = 0; y < half_height; ++y) {
        const uint8_t* upper = source + 2 * y * source_row;
        const uint8_t* lower = upper + source_row;
        uint8_t* out = destination + y * half_width;
        for (uint64_t x = 0; x < half_width; ++x) {
            double sums[3] = {0.0, 0.0, 0.0};
            for (const uint8_t pixel : source_block(upper, lower, x)) {
                for (size_t channel = 0; channel < 3; ++channel) {
                    sums[channel] += linear[pixel][channel];
                }
            }
            out[x] = nearest_palette_index(gamma_value_by_pow(sums[0] * 0.25),
                                           gamma_value_by_pow(sums[1] * 0.25),
                                           gamma_value_by_pow(sums[2] * 0.25), palette);
        }
    }
}

// The same filter: the same sums in the same order, the channel values through the gamma
// steps, the match through the grid and a cache, and a block equal to the one before it
// reuses its result.
void build_mip_level(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination,
                     const ColorMatcher& matcher, MipAlpha alpha) {
    if (matcher.method() == MatchMethod::reference) {
        build_mip_level_reference(source, width, height, destination, matcher.palette(), alpha);
        return;
    }
    if (width <= 1 || height <= 1) {
        return;
    }
    const GammaSteps& steps = gamma_steps();
    const LinearPalette linear = make_linear_palette(matcher.palette());
    const uint64_t source_row = width;
    const uint64_t half_width = width / 2;
    const uint64_t half_height = height / 2;
    MatchCache cache(matcher, half_width * half_height);
    if (alpha == MipAlpha::transparent255) {
        build_cutout_level(source, width, height, destination, linear,
                           [&](const double* sums, int opaque) {
                               return cache.nearest(gamma_value(sums[0] / opaque, steps),
                                                    gamma_value(sums[1] / opaque, steps),
                                                    gamma_value(sums[2] / opaque, steps));
                           });
        return;
    }
    // The result depends on the four indices alone, and textures repeat a block often: recent
    // blocks are remembered by their indices, in a table that stays in the cache. A slot holds
    // the block (low 32 bits), its result (next 8) and a mark that it is filled (bit 40).
    constexpr unsigned kBlockBits = 12;
    constexpr uint64_t kFilled = uint64_t{1} << 40;
    std::vector<uint64_t> blocks(size_t{1} << kBlockBits, 0);
    for (uint64_t y = 0; y < half_height; ++y) {
        const uint8_t* upper = source + 2 * y * source_row;
        const uint8_t* lower = upper + source_row;
        uint8_t* out = destination + y * half_width;
        for (uint64_t x = 0; x < half_width; ++x) {
            const std::array<uint8_t, 4> block = source_block(upper, lower, x);
            const uint32_t key = uint32_t{block[0]} | uint32_t{block[1]} << 8 |
                                 uint32_t{block[2]} << 16 | uint32_t{block[3]} << 24;
            uint64_t& slot = blocks[(key * 0x9E3779B1u) >> (32 - kBlockBits)];
            if ((slot & kFilled) != 0 && static_cast<uint32_t>(slot) == key) {
                out[x] = static_cast<uint8_t>(slot >> 32);
                continue;
            }
            double sums[3] = {0.0, 0.0, 0.0};
            for (const uint8_t pixel : block) {
                for (size_t channel = 0; channel < 3; ++channel) {
                    sums[channel] += linear[pixel][channel];
                }
            }
            out[x] = cache.nearest(gamma_value(sums[0] * 0.25, steps),
                                   gamma_value(sums[1] * 0.25, steps),
                                   gamma_value(sums[2] * 0.25, steps));
            slot = kFilled | uint64_t{out[x]} << 32 | key;
        }
    }
}

}  // namespace walsmith
