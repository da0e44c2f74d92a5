// SPDX-License-Identifier: GPL-2.0-or-later
#include "wal/error_diffusion.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "palette/cie_lab.h"

namespace walsmith {

namespace {

// Across an edge this strong (the largest channel difference to a neighbour, in 8-bit
// steps) error passes on in full below the first value, not at all from the second on.
constexpr int kEdgeStart = 24;
constexpr int kEdgeEnd = 96;

// The 8-bit code whose linear light is nearest: a table by the value's 4096th gives the code
// at the bucket's start, and one comparison with the next midpoint finishes it (codes lie
// more than a bucket apart in linear light, so a bucket holds at most one midpoint).
class LinearCodes {
  public:
    static constexpr int kBuckets = 4096;

    LinearCodes() {
        for (size_t code = 0; code + 1 < 256; ++code) {
            midpoints_[code] = static_cast<float>((kSrgbLinear[code] + kSrgbLinear[code + 1]) / 2.0);
        }
        midpoints_[255] = 2.0f;  // above every value
        uint8_t code = 0;
        for (int bucket = 0; bucket <= kBuckets; ++bucket) {
            const float start = static_cast<float>(bucket) / kBuckets;
            while (start >= midpoints_[code]) {
                ++code;
            }
            starts_[static_cast<size_t>(bucket)] = code;
        }
    }
    // For a value from 0 to 1.
    uint8_t code_of(float linear) const {
        const uint8_t code = starts_[static_cast<size_t>(linear * kBuckets)];
        return static_cast<uint8_t>(code + (linear >= midpoints_[code] ? 1 : 0));
    }

  private:
    std::array<float, 256> midpoints_{};
    std::array<uint8_t, kBuckets + 1> starts_{};
};

// The linear light of every 8-bit code, and the share of error that passes on across each
// contrast, in floats: the arithmetic of the walk.
struct DiffusionTables {
    LinearCodes codes;
    std::array<float, 256> linear{};
    std::array<float, 256> edge_share{};

    DiffusionTables() {
        for (size_t code = 0; code < 256; ++code) {
            linear[code] = static_cast<float>(kSrgbLinear[code]);
            const int contrast = static_cast<int>(code);
            edge_share[code] = contrast <= kEdgeStart ? 1.0f
                               : contrast >= kEdgeEnd
                                   ? 0.0f
                                   : static_cast<float>(kEdgeEnd - contrast) /
                                         static_cast<float>(kEdgeEnd - kEdgeStart);
        }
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
        const int d = std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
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
    const float strength = static_cast<float>(colours.dither()) / 100.0f;
    std::array<float, kPaletteEntries * 3> palette_linear;
    for (size_t i = 0; i < palette_linear.size(); ++i) {
        palette_linear[i] = tables.linear[colours.palette()[i]];
    }
    const std::vector<uint8_t> contrast = contrasts(targets, colours.holes());
    // The error carried to this row and to the next, three channels a pixel, with a pixel of
    // margin at either end. Decided pixels may be given error too; they never read it, so
    // they neither take nor pass it on.
    std::vector<float> here((size_t{width} + 2) * 3, 0.0f);
    std::vector<float> below((size_t{width} + 2) * 3, 0.0f);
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
            float* carried = &here[(size_t{x} + 1) * 3];
            const uint8_t* colour = &targets.colours[i * 3];
            std::array<float, 3> wanted;
            std::array<uint8_t, 3> code;
            for (size_t c = 0; c < 3; ++c) {
                wanted[c] = std::clamp(tables.linear[colour[c]] + carried[c], 0.0f, 1.0f);
                code[c] = tables.codes.code_of(wanted[c]);
            }
            const uint8_t index = colours.chosen(code[0], code[1], code[2]);
            targets.indices[i] = index;
            const float share = strength * tables.edge_share[contrast[i]];
            if (share == 0.0f) {
                continue;
            }
            // Floyd-Steinberg's shares: ahead 7/16, and on the next row behind 3/16, under
            // 5/16 and ahead 1/16.
            float* next = &below[(size_t{x} + 1) * 3];
            const float* chosen = &palette_linear[size_t{index} * 3];
            for (size_t c = 0; c < 3; ++c) {
                const float error = (wanted[c] - chosen[c]) * share;
                carried[ahead + static_cast<ptrdiff_t>(c)] += error * (7.0f / 16.0f);
                next[-ahead + static_cast<ptrdiff_t>(c)] += error * (3.0f / 16.0f);
                next[c] += error * (5.0f / 16.0f);
                next[ahead + static_cast<ptrdiff_t>(c)] += error * (1.0f / 16.0f);
            }
        }
        std::swap(here, below);
        std::fill(below.begin(), below.end(), 0.0f);
    }
    return std::move(targets.indices);
}

}  // namespace walsmith
