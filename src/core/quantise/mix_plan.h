// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/palette/palette.h"
#include "core/perceptual/ciede2000.h"

namespace walsmith {

// How dithering mixes palette entries for a colour. Error diffusion makes an area look, from a
// distance, like the average of the entries its pixels take, in linear light; it goes wrong
// where the average it aims at cannot be reached (the error runs away into far colours), where
// the entry a pixel takes is chosen in another measure than the error is carried in, and where
// a pixel may take any entry near the colour it is given (dots of far colours, worms). So each
// colour gets a plan: the few entries whose mix reaches it (or the nearest point such a mix
// can reach), chosen by eye; the error carried in linear light; each pixel's entry chosen
// among the plan's by the same measure the error is carried in; and no mix where it would
// look worse from a distance than the colour's own nearest entry.

// The palette as dithering measures it. Index 255 is never mixed: GL renderers draw it as a
// hole.
struct MixPalette {
    explicit MixPalette(const Palette& palette);
    Palette palette;
    std::array<std::array<double, 3>, kPaletteEntries> linear;
    std::array<LabPoint, kPaletteEntries> lab;
};

// How a pixel's entry is chosen among a plan's: by CIEDE2000 (-perceptual), or by RGB
// distance.
enum class MixRule { perceptual, rgb };

inline constexpr int kMixCandidates = 16;

// A pixel's error, from the colour `wanted` to its entry's `taken` (linear light) by `share`,
// carried on as Floyd-Steinberg shares it: ahead 7/16, and on the next row behind 3/16, under
// 5/16 and ahead 1/16. The rows are padded by a pixel at each end: `column` is the pixel's
// place in them and `ahead` +1 or -1, the way its row is walked.
inline void spread_error(std::array<double, 3>* here, std::array<double, 3>* below,
                         ptrdiff_t column, ptrdiff_t ahead, const std::array<double, 3>& wanted,
                         const std::array<double, 3>& taken, double share) {
    for (size_t k = 0; k < 3; ++k) {
        const double error = (wanted[k] - taken[k]) * share;
        here[column + ahead][k] += error * (7.0 / 16.0);
        below[column - ahead][k] += error * (3.0 / 16.0);
        below[column][k] += error * (5.0 / 16.0);
        below[column + ahead][k] += error * (1.0 / 16.0);
    }
}

// A plan, made for a colour (the centre of a cell of colours, or a colour of its own). A
// pixel that wants the linear colour w (its own, moved towards what the mix can reach, plus
// the error carried to it) takes the candidate of least score: for a candidate e, its squared
// distance by the rule from the plan's colour c0 plus the change the error makes to it, which
// is affine in w: distance + slope . (w - c0); for the pixel's own nearest entry the same with
// its own distance (OwnScore). Without error a pixel takes its own nearest entry. The
// candidates' terms are kept a lane each, four to a group, unused lanes never least.
// Four candidates' terms, in one cache line: a pixel's choice reads a line a group.
struct alignas(64) MixGroup {
    std::array<float, 4> distance{};
    std::array<float, 4> slope_red{};
    std::array<float, 4> slope_green{};
    std::array<float, 4> slope_blue{};
};

struct MixPlan {
    std::array<MixGroup, kMixCandidates / 4> groups{};
    bool mixes = false;  // some mix of the entries comes nearer than the nearest entry alone
    int count = 0;
    std::array<uint8_t, kMixCandidates> entries{};
    // The rule's squared distance near the plan's colour, in linear light: xx, xy, xz, yy, yz,
    // zz.
    std::array<double, 6> metric{};
    std::array<double, 3> centre{};  // the plan's colour, linear
    // From the plan's colour to the nearest point the mix can reach: a pixel aims at its own
    // colour plus this, scaled by its share of dithering.
    std::array<double, 3> offset{};
};

// The plan of the colour (r, g, b). `own` is its nearest entry by the rule, below 255.
MixPlan plan_mix(const MixPalette& palette, uint8_t r, uint8_t g, uint8_t b, MixRule rule,
                 uint8_t own);

// A pixel's score of its own nearest entry, affine in what it wants as the candidates' are:
// base + slope . (w - c0). `linear` is its colour and `own_distance` its squared distance from
// the entry by the rule.
struct OwnScore {
    uint8_t own = 0;
    std::array<double, 3> slope{};
    double base = 0.0;
};
OwnScore own_score(const MixPalette& palette, const MixPlan& plan,
                   const std::array<double, 3>& linear, uint8_t own, double own_distance);

// The entry a pixel that wants `wanted` takes: the least score, its own nearest entry on ties.
// In the header, for the walk of a level to inline it: it runs for every pixel.
inline uint8_t mix_choice(const MixPlan& plan, const OwnScore& own,
                          const std::array<double, 3>& wanted) {
    const double dr = wanted[0] - plan.centre[0];
    const double dg = wanted[1] - plan.centre[1];
    const double db = wanted[2] - plan.centre[2];
    const double own_value = own.base + own.slope[0] * dr + own.slope[1] * dg + own.slope[2] * db;
    // The candidates' scores, a lane each, in the same order of operations with or without SSE.
    alignas(16) std::array<float, kMixCandidates> scores;
    const auto red = static_cast<float>(dr);
    const auto green = static_cast<float>(dg);
    const auto blue = static_cast<float>(db);
    const size_t groups = (static_cast<size_t>(plan.count) + 3) / 4;
#ifdef __SSE2__
    const __m128 r4 = _mm_set1_ps(red);
    const __m128 g4 = _mm_set1_ps(green);
    const __m128 b4 = _mm_set1_ps(blue);
    for (size_t group = 0; group < groups; ++group) {
        const MixGroup& four = plan.groups[group];
        __m128 score = _mm_add_ps(_mm_load_ps(four.distance.data()),
                                  _mm_mul_ps(_mm_load_ps(four.slope_red.data()), r4));
        score = _mm_add_ps(score, _mm_mul_ps(_mm_load_ps(four.slope_green.data()), g4));
        score = _mm_add_ps(score, _mm_mul_ps(_mm_load_ps(four.slope_blue.data()), b4));
        _mm_store_ps(&scores[group * 4], score);
    }
#else
    for (size_t i = 0; i < groups * 4; ++i) {
        const MixGroup& four = plan.groups[i / 4];
        const size_t lane = i % 4;
        scores[i] = four.distance[lane] + four.slope_red[lane] * red +
                    four.slope_green[lane] * green + four.slope_blue[lane] * blue;
    }
#endif
    // The least of the others without a branch on the scores, which no predictor can follow.
    float least = std::numeric_limits<float>::infinity();
    int at = 0;
    for (int i = 0; i < plan.count; ++i) {
        const float score = plan.entries[static_cast<size_t>(i)] == own.own
                                ? std::numeric_limits<float>::infinity()
                                : scores[static_cast<size_t>(i)];
        const bool less = score < least;
        least = less ? score : least;
        at = less ? i : at;
    }
    return least < own_value ? plan.entries[static_cast<size_t>(at)] : own.own;
}

// The squared distance of two colours by the rule: CIEDE2000 squared, or RGB.
double rule_distance(const MixPalette& palette, MixRule rule, uint8_t r, uint8_t g, uint8_t b,
                     uint8_t entry);

// How far from (r, g, b) an area of it dithered by the plan at `strength` percent looks from a
// distance: the mean CIEDE2000 of a `side` x `side` patch blurred as the preview blurs (its
// blur wraps round, as a tiled texture's), against the colour. `own` is the colour's nearest
// entry by the rule.
double simulate_mix(const MixPalette& palette, const MixPlan& plan, MixRule rule, uint8_t r,
                    uint8_t g, uint8_t b, uint8_t own, int strength, uint32_t side);

// The least and the largest patch a plan of a colour of its own is tried on (the side follows
// the colour's area), and a cell's patch, whose verdict is a guess for its other colours
// anyway.
inline constexpr uint32_t kColourTrial = 16;
inline constexpr uint32_t kLargestColourTrial = 64;
inline constexpr uint32_t kCellTrial = 8;

}  // namespace walsmith
