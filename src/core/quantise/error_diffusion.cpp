// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/quantise/error_diffusion.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/palette/cell_search.h"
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

// Set in the top byte of a hole's colour while its level is walked, so that any neighbour's
// difference to it is 255 (see contrasts).
constexpr uint32_t kHoleMark = 0xFF000000u;

// The 8-bit code whose linear light is nearest to a wanted value, clamped to 0..kOne, in one
// table load. The walk gives the value in sixteenths and unclamped, so that neither the
// shift nor the clamp waits in its chain: a colour's light plus at most sixteen sixteenths of
// errors each less than kOne in size, so from -kOne to 2 kOne.
//
// By the value's sixteenth (a bucket) the table holds 16 times the code at the bucket's
// start, plus 16 less the offset in the bucket of the next midpoint (codes lie more than a
// bucket apart, so a bucket holds at most one): adding the value's own offset carries into
// the code exactly from that midpoint on.
class LinearCodes {
  public:
    explicit LinearCodes(const std::array<int32_t, 256>& linear) {
        std::array<int32_t, 256> midpoints{};
        for (size_t code = 0; code + 1 < 256; ++code) {
            midpoints[code] = (linear[code] + linear[code + 1] + 1) / 2;
        }
        midpoints[255] = kOne + 16;  // past every bucket
        int32_t code = 0;
        for (size_t bucket = 0; bucket < buckets_.size(); ++bucket) {
            const int32_t start = static_cast<int32_t>(bucket) * 16 - kBelow;
            if (start < 0 || start > kOne) {
                buckets_[bucket] = start < 0 ? 0 : 255 * 16;  // no midpoint
                continue;
            }
            while (start >= midpoints[static_cast<size_t>(code)]) {
                ++code;
            }
            const int32_t offset = std::min(midpoints[static_cast<size_t>(code)] - start, 16);
            buckets_[bucket] = static_cast<uint16_t>(code * 16 + 16 - offset);
        }
    }
    // The code of the value `sixteenths` / 16, rounded down.
    uint8_t code_of(int32_t sixteenths) const {
        const auto bucket = static_cast<size_t>((sixteenths >> 8) + kBelow / 16);
        return static_cast<uint8_t>((buckets_[bucket] + ((sixteenths >> 4) & 15)) >> 4);
    }

  private:
    static constexpr int32_t kBelow = kOne + 1;  // the buckets below 0, in linear light
    std::array<uint16_t, (kBelow + 2 * kOne + 16) / 16> buckets_{};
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

// The largest difference of the four bytes of two colours: their channels' and, where one
// is a hole, 255.
uint8_t difference(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                             static_cast<int>((b >> shift) & 0xFF)));
    }
    return static_cast<uint8_t>(largest);
}

// Each free pixel's contrast: the largest channel difference to a neighbour (left, right,
// above, below), a hole counting as 255; a side without a neighbour counts as the pixel
// itself. The holes are marked in the colours' top byte (see choose_level), so the contrast
// of a pixel that is no hole is the largest difference of all four bytes; other pixels'
// contrasts are never read.
std::vector<uint8_t> contrasts(const LevelTargets& t) {
    const size_t width = t.width;
    std::vector<uint8_t> result(t.colours.size());
    for (size_t y = 0; y < t.height; ++y) {
        const uint32_t* row = t.colours.data() + y * width;
        const uint32_t* above = y > 0 ? row - width : row;
        const uint32_t* below = y + 1 < t.height ? row + width : row;
        uint8_t* out = result.data() + y * width;
        const auto at = [&](size_t x) {
            const uint32_t c = row[x];
            return std::max({difference(c, row[x > 0 ? x - 1 : x]),
                             difference(c, row[x + 1 < width ? x + 1 : x]), difference(c, above[x]),
                             difference(c, below[x])});
        };
        size_t x = 0;
#ifdef __SSE2__
        // Four pixels at a time between the first and last: the bytes' differences to each
        // neighbour, their largest, then the largest of each pixel's four bytes.
        if (width > 1) {
            out[0] = at(0);
            x = 1;
        }
        const auto load = [](const uint32_t* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        const auto distance = [](__m128i a, __m128i b) {
            return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
        };
        for (; x + 4 < width; x += 4) {
            const __m128i c = load(row + x);
            __m128i d = _mm_max_epu8(
                _mm_max_epu8(distance(c, load(row + x - 1)), distance(c, load(row + x + 1))),
                _mm_max_epu8(distance(c, load(above + x)), distance(c, load(below + x))));
            d = _mm_max_epu8(d, _mm_srli_epi32(d, 8));
            d = _mm_max_epu8(d, _mm_srli_epi32(d, 16));
            d = _mm_and_si128(d, _mm_set1_epi32(0xFF));
            d = _mm_packus_epi16(_mm_packs_epi32(d, d), d);
            const auto four = static_cast<uint32_t>(_mm_cvtsi128_si32(d));
            std::memcpy(out + x, &four, sizeof four);
        }
#endif
        for (; x < width; ++x) {
            out[x] = at(x);
        }
    }
    return result;
}

// The wanted linear value of a channel, from its colour's light and the error carried to it
// in sixteenths.
int32_t wanted(int32_t sixteenths) {
    return std::clamp(sixteenths >> 4, 0, kOne);
}

// Walks the level (see choose_level), `match(r, g, b)` giving a colour's index.
template <typename Match>
void diffuse(LevelTargets& targets, const TextureColours& colours, Match&& match) {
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
    const std::vector<uint8_t> contrast = contrasts(targets);
    // The error carried to this row and to the next, in sixteenths of the fixed point, three
    // channels a pixel, with a pixel of margin at either end. Decided pixels may be given
    // error too; they never read it, so they neither take nor pass it on.
    std::vector<int32_t> here((size_t{width} + 2) * 3, 0);
    std::vector<int32_t> below((size_t{width} + 2) * 3, 0);
    for (uint32_t y = 0; y < targets.height; ++y) {
        const bool forward = y % 2 == 0;
        const ptrdiff_t ahead = forward ? 3 : -3;
        const size_t row = size_t{y} * width;
        // The error the pixel before passes to this one, apart from `here`: the chain of
        // dependent steps from pixel to pixel then runs through registers, not memory.
        int32_t passed_red = 0;
        int32_t passed_green = 0;
        int32_t passed_blue = 0;
        for (uint32_t step = 0; step < width; ++step) {
            const uint32_t x = forward ? step : width - 1 - step;
            const size_t i = row + x;
            if (targets.free[i] == 0) {
                passed_red = passed_green = passed_blue = 0;
                continue;
            }
            const uint32_t colour = targets.colours[i];
            const int32_t* carried = &here[(size_t{x} + 1) * 3];
            // The colour's light in sixteenths, plus the error: shifting the sum equals
            // adding the shifted error.
            const int32_t red = tables.linear[colour & 0xFF] * 16 + carried[0] + passed_red;
            const int32_t green =
                tables.linear[(colour >> 8) & 0xFF] * 16 + carried[1] + passed_green;
            const int32_t blue =
                tables.linear[(colour >> 16) & 0xFF] * 16 + carried[2] + passed_blue;
            const uint8_t index = match(tables.codes.code_of(red), tables.codes.code_of(green),
                                        tables.codes.code_of(blue));
            targets.indices[i] = index;
            const int32_t share = shares[contrast[i]];
            if (share == 0) {
                passed_red = passed_green = passed_blue = 0;
                continue;
            }
            const int32_t* chosen = &palette_linear[size_t{index} * 3];
            const int32_t error_red = (wanted(red) - chosen[0]) * share >> 12;
            const int32_t error_green = (wanted(green) - chosen[1]) * share >> 12;
            const int32_t error_blue = (wanted(blue) - chosen[2]) * share >> 12;
            // Floyd-Steinberg's shares: ahead 7/16, and on the next row behind 3/16, under
            // 5/16 and ahead 1/16.
            passed_red = error_red * 7;
            passed_green = error_green * 7;
            passed_blue = error_blue * 7;
            int32_t* next = &below[(size_t{x} + 1) * 3];
            const std::array<int32_t, 3> errors{error_red, error_green, error_blue};
            for (size_t c = 0; c < 3; ++c) {
                const auto channel = static_cast<ptrdiff_t>(c);
                next[-ahead + channel] += errors[c] * 3;
                next[channel] += errors[c] * 5;
                next[ahead + channel] += errors[c];
            }
        }
        std::swap(here, below);
        std::fill(below.begin(), below.end(), 0);
    }
}

}  // namespace

std::vector<uint8_t> choose_level(LevelTargets targets, TextureColours& colours) {
    const size_t count = targets.indices.size();
    if (colours.dither() == 0) {
        for (size_t i = 0; i < count; ++i) {
            if (targets.free[i] != 0) {
                const uint32_t c = targets.colours[i];
                targets.indices[i] =
                    colours.chosen(static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                   static_cast<uint8_t>(c >> 16));
            }
        }
        return std::move(targets.indices);
    }
    if (colours.holes()) {
        for (size_t i = 0; i < count; ++i) {
            if (targets.free[i] == 0 && targets.indices[i] == kCutoutIndex) {
                targets.colours[i] |= kHoleMark;
            }
        }
    }
    // The rule decided once for the level, so that the walk inlines its search.
    if (colours.perceptual()) {
        PerceptualCache& matches = colours.perceptual_matches();
        diffuse(targets, colours,
                [&](uint8_t r, uint8_t g, uint8_t b) { return matches.nearest(r, g, b); });
    } else {
        const CellSearch& search = colours.cell_search();
        diffuse(targets, colours,
                [&](uint8_t r, uint8_t g, uint8_t b) { return search.nearest(r, g, b); });
    }
    return std::move(targets.indices);
}

}  // namespace walsmith
