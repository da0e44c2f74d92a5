// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/quantise/error_diffusion.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/perceptual/cie_lab.h"

namespace walsmith {

namespace {

// Across a contrast this strong (the largest channel difference to a neighbour, in 8-bit
// steps) error passes on in full below the first value, not at all from the second on: so
// outlines stay clean, and so does fine detail and grain, where dots add more error to each
// pixel than they take from the whole (measured on real textures, bench/quality).
constexpr int kEdgeStart = 8;
constexpr int kEdgeEnd = 48;

// Linear light in fixed point, 0 to kOne: integer steps keep the walk's chain of dependent
// operations short, each pixel waiting on the error the one before it passed on.
constexpr int32_t kOne = 65535;

// The 8-bit code whose linear light is nearest: a table by the value's sixteenth gives the
// code at the bucket's start, and one comparison with the next midpoint finishes it (codes
// lie more than a bucket apart, so a bucket holds at most one midpoint).
class LinearCodes {
  public:
    explicit LinearCodes(const std::array<int32_t, 256>& linear) {
        for (size_t code = 0; code + 1 < 256; ++code) {
            midpoints_[code] = (linear[code] + linear[code + 1] + 1) / 2;
        }
        midpoints_[255] = kOne + 1;  // above every value
        uint8_t code = 0;
        for (int32_t bucket = 0; bucket < static_cast<int32_t>(starts_.size()); ++bucket) {
            while (bucket * 16 >= midpoints_[code]) {
                ++code;
            }
            starts_[static_cast<size_t>(bucket)] = code;
        }
    }
    // For a value from 0 to kOne.
    uint8_t code_of(int32_t linear) const {
        const uint8_t code = starts_[static_cast<size_t>(linear >> 4)];
        return static_cast<uint8_t>(code + (linear >= midpoints_[code] ? 1 : 0));
    }

  private:
    std::array<int32_t, 256> midpoints_{};
    std::array<uint8_t, kOne / 16 + 1> starts_{};
};

// The linear light of every 8-bit code, the codes of linear values, and the share of error
// that passes on across each contrast, in 4096ths.
struct DiffusionTables {
    std::array<int32_t, 256> linear{};
    LinearCodes codes;
    std::array<int32_t, 256> edge_share{};

    DiffusionTables() : linear(fixed_linear()), codes(linear) {
        for (int contrast = 0; contrast < 256; ++contrast) {
            edge_share[static_cast<size_t>(contrast)] =
                contrast <= kEdgeStart ? 4096
                : contrast >= kEdgeEnd ? 0
                                       : (kEdgeEnd - contrast) * 4096 / (kEdgeEnd - kEdgeStart);
        }
    }
    static std::array<int32_t, 256> fixed_linear() {
        std::array<int32_t, 256> values{};
        for (size_t code = 0; code < 256; ++code) {
            values[code] = static_cast<int32_t>(kSrgbLinear[code] * kOne + 0.5);
        }
        return values;
    }
};

const DiffusionTables& diffusion_tables() {
    static const DiffusionTables tables;
    return tables;
}

// Each pixel's contrast: the largest channel difference to a neighbour (left, right, above,
// below), a hole counting as 255.
std::vector<uint8_t> contrasts(const LevelTargets& t, bool holes) {
    const size_t count = t.indices.size();
    std::vector<uint8_t> result(count, 0);
    const auto is_hole = [&](size_t n) {
        return holes && t.free[n] == 0 && t.indices[n] == kCutoutIndex;
    };
    const auto difference = [&](size_t i, size_t n) {
        const uint8_t* a = &t.colours[i * 3];
        const uint8_t* b = &t.colours[n * 3];
        const int d =
            std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
        return static_cast<uint8_t>(is_hole(i) || is_hole(n) ? 255 : d);
    };
    // Each pair of neighbours once, raising both.
    for (uint32_t y = 0; y < t.height; ++y) {
        for (uint32_t x = 0; x < t.width; ++x) {
            const size_t i = size_t{y} * t.width + x;
            if (x + 1 < t.width) {
                const uint8_t d = difference(i, i + 1);
                result[i] = std::max(result[i], d);
                result[i + 1] = std::max(result[i + 1], d);
            }
            if (y + 1 < t.height) {
                const uint8_t d = difference(i, i + t.width);
                result[i] = std::max(result[i], d);
                result[i + t.width] = std::max(result[i + t.width], d);
            }
        }
    }
    return result;
}

}  // namespace

std::vector<uint8_t> choose_level(LevelTargets targets, TextureColours& colours) {
    const size_t count = targets.indices.size();
    if (colours.dither() == 0) {
        for (size_t i = 0; i < count; ++i) {
            if (targets.free[i] != 0) {
                const uint8_t* c = &targets.colours[i * 3];
                targets.indices[i] = colours.chosen(c[0], c[1], c[2]);
            }
        }
        return std::move(targets.indices);
    }
    const DiffusionTables& tables = diffusion_tables();
    const uint32_t width = targets.width;
    std::array<int32_t, kPaletteEntries * 3> palette_linear;
    for (size_t i = 0; i < palette_linear.size(); ++i) {
        palette_linear[i] = tables.linear[colours.palette()[i]];
    }
    // The texture's strength times the edge's share, in 4096ths.
    std::array<int32_t, 256> shares;
    for (size_t contrast = 0; contrast < shares.size(); ++contrast) {
        shares[contrast] = tables.edge_share[contrast] * colours.dither() / 100;
    }
    const std::vector<uint8_t> contrast = contrasts(targets, colours.holes());
    // The error carried to this row and to the next, in sixteenths of the fixed point, three
    // channels a pixel, with a pixel of margin at either end. Decided pixels may be given
    // error too; they never read it, so they neither take nor pass it on.
    std::vector<int32_t> here((size_t{width} + 2) * 3, 0);
    std::vector<int32_t> below((size_t{width} + 2) * 3, 0);
    for (uint32_t y = 0; y < targets.height; ++y) {
        const bool forward = y % 2 == 0;
        const ptrdiff_t ahead = forward ? 3 : -3;
        const size_t row = size_t{y} * width;
        for (uint32_t step = 0; step < width; ++step) {
            const uint32_t x = forward ? step : width - 1 - step;
            const size_t i = row + x;
            if (targets.free[i] == 0) {
                continue;
            }
            int32_t* carried = &here[(size_t{x} + 1) * 3];
            const uint8_t* colour = &targets.colours[i * 3];
            std::array<int32_t, 3> wanted;
            std::array<uint8_t, 3> code;
            for (size_t c = 0; c < 3; ++c) {
                wanted[c] =
                    std::min(std::max(tables.linear[colour[c]] + (carried[c] >> 4), 0), kOne);
                code[c] = tables.codes.code_of(wanted[c]);
            }
            const uint8_t index = colours.chosen(code[0], code[1], code[2]);
            targets.indices[i] = index;
            const int32_t share = shares[contrast[i]];
            if (share == 0) {
                continue;
            }
            // Floyd-Steinberg's shares: ahead 7/16, and on the next row behind 3/16, under
            // 5/16 and ahead 1/16.
            int32_t* next = &below[(size_t{x} + 1) * 3];
            const int32_t* chosen = &palette_linear[size_t{index} * 3];
            for (size_t c = 0; c < 3; ++c) {
                const int32_t error = (wanted[c] - chosen[c]) * share >> 12;
                const auto at = static_cast<ptrdiff_t>(c);
                carried[ahead + at] += error * 7;
                next[-ahead + at] += error * 3;
                next[at] += error * 5;
                next[ahead + at] += error;
            }
        }
        std::swap(here, below);
        std::fill(below.begin(), below.end(), 0);
    }
    return std::move(targets.indices);
}

}  // namespace walsmith
