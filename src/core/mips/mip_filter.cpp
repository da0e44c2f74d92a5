// SPDX-License-Identifier: GPL-2.0-or-later
#include <bit>
#include <optional>

#include "common/byte_order.h"
#include "core/mips/gamma_steps.h"
#include "core/mips/mip_chain.h"
#include "core/mips/mip_filter.h"
#include "core/palette/match_cache.h"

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

// The 2x2 block of destination pixel x as one word: its four indices from the low byte up in
// the order of their additions (part of the result), upper left, upper right, lower left,
// lower right, and in the bits from kHoleBits up which of them are holes.
using Block = uint64_t;
constexpr unsigned kHoleBits = 32;

// Which pixels of a level are holes: none for the colour rule; with transparent255 those a
// mask marks, or without one those of index 255, which is the same where no opaque pixel has
// 255.
struct LevelHoles {
    MipAlpha alpha = MipAlpha::colour;
    const uint8_t* mask = nullptr;  // a byte per pixel, nonzero for a hole
};

uint32_t hole_bits_of_indices(uint32_t indices) {
    uint32_t bits = 0;
    for (unsigned at = 0; at < 4; ++at) {
        bits |= ((indices >> (8 * at)) & 0xFF) == kCutoutIndex ? 1u << at : 0u;
    }
    return bits;
}

Block source_block(const uint8_t* upper, const uint8_t* lower, uint64_t x, uint64_t upper_at,
                   uint64_t lower_at, const LevelHoles& holes) {
    const uint32_t indices = uint32_t{load_le16(std::span<const uint8_t>(upper + 2 * x, 2), 0)} |
                             uint32_t{load_le16(std::span<const uint8_t>(lower + 2 * x, 2), 0)}
                                 << 16;
    uint32_t bits = 0;
    if (holes.alpha == MipAlpha::transparent255) {
        if (holes.mask != nullptr) {
            const uint8_t* up = holes.mask + upper_at + 2 * x;
            const uint8_t* down = holes.mask + lower_at + 2 * x;
            bits = (up[0] != 0 ? 1u : 0u) | (up[1] != 0 ? 2u : 0u) | (down[0] != 0 ? 4u : 0u) |
                   (down[1] != 0 ? 8u : 0u);
        } else {
            bits = hole_bits_of_indices(indices);
        }
    }
    return uint64_t{indices} | uint64_t{bits} << kHoleBits;
}

uint8_t pixel_of(Block block, unsigned at) {
    return static_cast<uint8_t>(block >> (8 * at));
}

bool is_hole(Block block, unsigned at) {
    return ((block >> (kHoleBits + at)) & 1) != 0;
}

int transparent_pixels(Block block) {
    return std::popcount(static_cast<uint32_t>(block >> kHoleBits));
}

// The colour of a block: per channel the linear values of the pixels that count (all but its
// holes, at least one) summed in block order, averaged, and turned back into channel values
// and an index by `to_index`.
template <typename ToIndex>
auto block_colour(Block block, const LinearPalette& linear, ToIndex&& to_index) {
    double sums[3] = {0.0, 0.0, 0.0};
    int counted = 0;
    for (unsigned at = 0; at < 4; ++at) {
        if (is_hole(block, at)) {
            continue;
        }
        const uint8_t pixel = pixel_of(block, at);
        ++counted;
        for (size_t channel = 0; channel < 3; ++channel) {
            sums[channel] += linear[pixel][channel];
        }
    }
    // The multiplication by 0.25 of the definition, which is quicker than the division by
    // the count the other blocks need (and gives the same bits as dividing by 4).
    if (counted == 4) {
        return to_index(sums[0] * 0.25, sums[1] * 0.25, sums[2] * 0.25);
    }
    const double share = counted;
    return to_index(sums[0] / share, sums[1] / share, sums[2] / share);
}

// Whether the pixels of the block that count (see block_colour) are all one index.
bool uniform_block(Block block) {
    int first = -1;
    for (unsigned at = 0; at < 4; ++at) {
        if (is_hole(block, at)) {
            continue;
        }
        const uint8_t pixel = pixel_of(block, at);
        if (first >= 0 && pixel != first) {
            return false;
        }
        first = pixel;
    }
    return true;
}

// Writes a level, a block at a time; `colour(block)` is a block's index when it is opaque.
//
// With transparent255, index 255 is transparent. A block's transparent share (0 to 4
// quarters) is diffused along a serpentine path, left to right on even rows and back on odd
// ones: the block is transparent when its share plus the remainder carried from the block
// before reaches two quarters, and what is left over carries on. So each level keeps its
// parent's transparent share to within half a pixel, a wholly transparent or wholly opaque
// block keeps its state, and half-transparent blocks alternate. Where the source's holes are
// a mask, the level's are written to `destination_mask`.
template <typename Colour>
void build_level(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination,
                 const LevelHoles& holes, uint8_t* destination_mask, Colour&& colour) {
    if (width <= 1 || height <= 1) {
        return;
    }
    const uint64_t source_row = width;
    const uint64_t half_width = width / 2;
    const uint64_t half_height = height / 2;
    int carried = 0;  // quarters of a pixel, -2 to 1
    for (uint64_t y = 0; y < half_height; ++y) {
        const uint64_t upper_at = 2 * y * source_row;
        const uint64_t lower_at = upper_at + source_row;
        const uint8_t* upper = source + upper_at;
        const uint8_t* lower = source + lower_at;
        uint8_t* out = destination + y * half_width;
        if (holes.alpha == MipAlpha::colour) {
            for (uint64_t x = 0; x < half_width; ++x) {
                out[x] = colour(source_block(upper, lower, x, upper_at, lower_at, holes));
            }
            continue;
        }
        for (uint64_t step = 0; step < half_width; ++step) {
            const uint64_t x = y % 2 == 0 ? step : half_width - 1 - step;
            const Block block = source_block(upper, lower, x, upper_at, lower_at, holes);
            const int share = transparent_pixels(block) + carried;
            const bool hole = share >= 2;
            if (hole) {
                out[x] = kCutoutIndex;
                carried = share - 4;
            } else {
                out[x] = colour(block);
                carried = share;
            }
            if (destination_mask != nullptr) {
                destination_mask[y * half_width + x] = hole ? 1 : 0;
            }
        }
    }
}

// Remembers what recent blocks gave by their four indices and holes, which alone decide it;
// textures repeat a block often, and the table stays in the processor's cache. A slot holds
// the block (low 36 bits), its result (next 24) and a mark that it is filled (bit 60).
class BlockCache {
  public:
    // From 64 slots up to 4096 (32 KiB), about four per block of the level, so that a small
    // level does not clear a large table.
    explicit BlockCache(uint64_t blocks) {
        while (bits_ < 12 && (uint64_t{1} << bits_) < 4 * blocks) {
            ++bits_;
        }
        slots_.assign(size_t{1} << bits_, 0);
    }

    // The block's result, below 2^24: remembered, or `compute(block)`.
    template <typename Compute>
    uint32_t result(Block block, Compute&& compute) {
        uint64_t& slot = slots_[(block * 0x9E3779B97F4A7C15u) >> (64 - bits_)];
        if ((slot & kFilled) == 0 || (slot & kBlockMask) != block) {
            slot = kFilled | uint64_t{compute(block)} << 36 | block;
        }
        return static_cast<uint32_t>(slot >> 36) & 0xFFFFFF;
    }

  private:
    static constexpr uint64_t kFilled = uint64_t{1} << 60;
    static constexpr uint64_t kBlockMask = (uint64_t{1} << 36) - 1;
    unsigned bits_ = 6;
    std::vector<uint64_t> slots_;
};

}  // namespace

void build_mip_level_reference(const uint8_t* source, uint32_t width, uint32_t height,
                               uint8_t* destination, const Palette& palette, MipAlpha alpha,
                               const uint8_t* source_mask, uint8_t* destination_mask) {
    const LinearPalette linear = make_linear_palette(palette);
    build_level(source, width, height, destination, LevelHoles{alpha, source_mask},
                destination_mask, [&](Block block) {
                    return block_colour(block, linear, [&](double r, double g, double b) {
                        return nearest_palette_index(gamma_value_by_pow(r), gamma_value_by_pow(g),
                                                     gamma_value_by_pow(b), palette);
                    });
                });
}

// The same filter: the same sums in the same order, the channel values through the gamma
// steps, the match through the grid and a cache, and a block met before reuses its result.
void build_mip_level(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination,
                     const ColorMatcher& matcher, MipAlpha alpha, MatchCache* matches,
                     const uint8_t* source_mask, uint8_t* destination_mask) {
    if (matcher.method() == MatchMethod::reference) {
        build_mip_level_reference(source, width, height, destination, matcher.palette(), alpha,
                                  source_mask, destination_mask);
        return;
    }
    if (width <= 1 || height <= 1) {
        return;
    }
    const GammaSteps& steps = gamma_steps();
    const LinearPalette linear = make_linear_palette(matcher.palette());
    std::optional<MatchCache> own;
    MatchCache& cache =
        matches != nullptr ? *matches : own.emplace(matcher, uint64_t{width / 2} * (height / 2));
    BlockCache blocks(uint64_t{width / 2} * (height / 2));
    const auto to_index = [&](double r, double g, double b) {
        return cache.nearest(gamma_value(r, steps), gamma_value(g, steps), gamma_value(b, steps));
    };
    build_level(source, width, height, destination, LevelHoles{alpha, source_mask},
                destination_mask, [&](Block block) {
                    return static_cast<uint8_t>(blocks.result(block, [&](Block missed) {
                        return block_colour(missed, linear, to_index);
                    }));
                });
}

}  // namespace walsmith

namespace walsmith {

LevelTargets mip_level_targets(const uint8_t* source, uint32_t width, uint32_t height,
                               const Palette& palette, MipAlpha alpha, MatchCache& defaults) {
    LevelTargets targets;
    if (width <= 1 || height <= 1) {
        return targets;
    }
    targets.width = width / 2;
    targets.height = height / 2;
    const size_t count = size_t{targets.width} * targets.height;
    targets.colours.assign(count, 0);
    targets.indices.assign(count, 0);
    targets.free.assign(count, 0);
    const LevelHoles holes{alpha, nullptr};
    // The holes where the default's serpentine path puts them; every other block marked 0.
    if (alpha == MipAlpha::transparent255) {
        build_level(source, width, height, targets.indices.data(), holes, nullptr,
                    [](Block) -> uint8_t { return 0; });
    }
    const GammaSteps& steps = gamma_steps();
    const LinearPalette linear = make_linear_palette(palette);
    BlockCache blocks(count);
    const auto colour_of = [&](Block block) {
        return block_colour(block, linear, [&](double r, double g, double b) {
            return uint32_t{gamma_value(r, steps)} | uint32_t{gamma_value(g, steps)} << 8 |
                   uint32_t{gamma_value(b, steps)} << 16;
        });
    };
    for (uint32_t y = 0; y < targets.height; ++y) {
        const uint64_t upper_at = 2 * uint64_t{y} * width;
        const uint8_t* upper = source + upper_at;
        const uint8_t* lower = upper + width;
        for (uint32_t x = 0; x < targets.width; ++x) {
            const size_t i = size_t{y} * targets.width + x;
            if (alpha == MipAlpha::transparent255 && targets.indices[i] == kCutoutIndex) {
                continue;
            }
            const Block block = source_block(upper, lower, x, upper_at, upper_at + width, holes);
            const uint32_t colour = blocks.result(block, colour_of);
            targets.colours[i] = colour;
            // A block of one index (its counted pixels) keeps the default's index.
            if (uniform_block(block)) {
                targets.indices[i] = defaults.nearest(static_cast<uint8_t>(colour),
                                                      static_cast<uint8_t>(colour >> 8),
                                                      static_cast<uint8_t>(colour >> 16));
            } else {
                targets.free[i] = 1;
            }
        }
    }
    return targets;
}

void build_mip_level(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination,
                     const Palette& palette, MipAlpha alpha, MatchCache& defaults,
                     PerceptualCache& chosen) {
    if (width <= 1 || height <= 1) {
        return;
    }
    const GammaSteps& steps = gamma_steps();
    const LinearPalette linear = make_linear_palette(palette);
    BlockCache blocks(uint64_t{width / 2} * (height / 2));
    build_level(source, width, height, destination, LevelHoles{alpha, nullptr}, nullptr,
                [&](Block block) {
                    return static_cast<uint8_t>(blocks.result(block, [&](Block missed) {
                        const bool uniform = uniform_block(missed);
                        return block_colour(missed, linear, [&](double r, double g, double b) {
                            const uint8_t red = gamma_value(r, steps);
                            const uint8_t green = gamma_value(g, steps);
                            const uint8_t blue = gamma_value(b, steps);
                            return uniform ? defaults.nearest(red, green, blue)
                                           : chosen.nearest(red, green, blue);
                        });
                    }));
                });
}

}  // namespace walsmith
