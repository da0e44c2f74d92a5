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

// The 8-bit code whose linear light is nearest: the code below the first midpoint above.
class LinearCodes {
  public:
    LinearCodes() {
        for (size_t code = 0; code + 1 < 256; ++code) {
            midpoints_[code] = static_cast<float>((kSrgbLinear[code] + kSrgbLinear[code + 1]) / 2.0);
        }
    }
    uint8_t code_of(float linear) const {
        size_t low = 0;
        size_t high = 255;  // midpoints_[low..high) are searched
        while (low < high) {
            const size_t middle = (low + high) / 2;
            if (linear < midpoints_[middle]) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        return static_cast<uint8_t>(low);
    }

  private:
    std::array<float, 255> midpoints_{};
};

const LinearCodes& linear_codes() {
    static const LinearCodes codes;
    return codes;
}

float linear_of(uint8_t code) {
    return static_cast<float>(kSrgbLinear[code]);
}

// How much of a pixel's error passes on: less across strong edges, a hole being the
// strongest.
float edge_share(const LevelTargets& t, bool holes, uint32_t x, uint32_t y) {
    const size_t i = size_t{y} * t.width + x;
    const uint8_t* own = &t.colours[i * 3];
    int contrast = 0;
    const auto compare = [&](size_t n) {
        if (holes && t.free[n] == 0 && t.indices[n] == kCutoutIndex) {
            contrast = 255;
            return;
        }
        const uint8_t* other = &t.colours[n * 3];
        for (int c = 0; c < 3; ++c) {
            contrast = std::max(contrast, std::abs(own[c] - other[c]));
        }
    };
    if (x > 0) compare(i - 1);
    if (x + 1 < t.width) compare(i + 1);
    if (y > 0) compare(i - t.width);
    if (y + 1 < t.height) compare(i + t.width);
    if (contrast <= kEdgeStart) {
        return 1.0f;
    }
    if (contrast >= kEdgeEnd) {
        return 0.0f;
    }
    return static_cast<float>(kEdgeEnd - contrast) / static_cast<float>(kEdgeEnd - kEdgeStart);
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
    const uint32_t width = targets.width;
    const float strength = static_cast<float>(colours.dither()) / 100.0f;
    const Palette& palette = colours.palette();
    const LinearCodes& codes = linear_codes();
    // The error carried to this row and to the next, three channels a pixel, with a pixel
    // of margin at either end.
    std::vector<float> here((size_t{width} + 2) * 3, 0.0f);
    std::vector<float> below((size_t{width} + 2) * 3, 0.0f);
    for (uint32_t y = 0; y < targets.height; ++y) {
        const bool forward = y % 2 == 0;
        const size_t row = size_t{y} * width;
        for (uint32_t step = 0; step < width; ++step) {
            const uint32_t x = forward ? step : width - 1 - step;
            const size_t i = row + x;
            float* carried = &here[(size_t{x} + 1) * 3];
            if (targets.free[i] == 0) {
                continue;
            }
            const uint8_t* colour = &targets.colours[i * 3];
            std::array<float, 3> wanted;
            std::array<uint8_t, 3> code;
            for (size_t c = 0; c < 3; ++c) {
                wanted[c] = std::clamp(linear_of(colour[c]) + carried[c], 0.0f, 1.0f);
                code[c] = codes.code_of(wanted[c]);
            }
            const uint8_t index = colours.chosen(code[0], code[1], code[2]);
            targets.indices[i] = index;
            const float share = strength * edge_share(targets, colours.holes(), x, y);
            if (share == 0.0f) {
                continue;
            }
            // Floyd-Steinberg's shares: ahead 7/16, and on the next row behind 3/16, under
            // 5/16 and ahead 1/16; only free pixels take them.
            const long ahead = forward ? 1 : -1;
            const auto give = [&](std::vector<float>& to, long dx, bool next_row, float part) {
                const long nx = static_cast<long>(x) + dx;
                if (nx < 0 || nx >= static_cast<long>(width) ||
                    (next_row && y + 1 >= targets.height)) {
                    return;
                }
                const size_t n = (next_row ? row + width : row) + static_cast<size_t>(nx);
                if (targets.free[n] == 0) {
                    return;
                }
                float* slot = &to[(static_cast<size_t>(nx) + 1) * 3];
                for (size_t c = 0; c < 3; ++c) {
                    const float error = wanted[c] - linear_of(palette[size_t{index} * 3 + c]);
                    slot[c] += error * share * part;
                }
            };
            give(here, ahead, false, 7.0f / 16.0f);
            give(below, -ahead, true, 3.0f / 16.0f);
            give(below, 0, true, 5.0f / 16.0f);
            give(below, ahead, true, 1.0f / 16.0f);
        }
        std::swap(here, below);
        std::fill(below.begin(), below.end(), 0.0f);
    }
    return std::move(targets.indices);
}

}  // namespace walsmith
