// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "core/mips/gamma_tables.h"

namespace walsmith {

// The last step of the mip filter turns a linear average a in [0, 1] back into a channel
// value: trunc(pow(a, 0.45454545454545453) * 255.0), low 8 bits. This is that formula with
// the C library's pow, for the reference filter and the tests; its last bit differs between
// platforms.
uint8_t gamma_value_by_pow(double average);

// The filter itself takes the value as a step function of the committed thresholds: the
// largest k with kGammaThresholds[k] <= a, which on Linux is the formula above for every a
// (the tests check every double near each threshold) and elsewhere keeps the Linux bytes.
struct GammaSteps {
    // kGammaThresholds, then infinity.
    std::array<double, 257> threshold;
    // Buckets by the top bits of a (exponent and 8 mantissa bits): the value at the bucket's
    // lowest a. No bucket holds more than one threshold above its lowest a (the thresholds
    // are far enough apart), so one comparison finishes the search.
    std::vector<uint8_t> start;
};

inline constexpr uint64_t kGammaBucketShift = 44;
// Below 2^-18 (under the first threshold, about 5.1e-6) every a falls into bucket 0.
inline constexpr uint64_t kGammaFirstBucket = uint64_t{1023 - 18} << 8;

// Built once, on first use.
const GammaSteps& gamma_steps();

inline uint8_t gamma_value(double average, const GammaSteps& steps) {
    const uint64_t bucket = std::bit_cast<uint64_t>(average) >> kGammaBucketShift;
    const uint64_t index = bucket < kGammaFirstBucket ? 0 : bucket - kGammaFirstBucket;
    if (index >= steps.start.size()) {
        return 255;  // past 1.0, which no average of values up to 1.0 exceeds
    }
    const unsigned k = steps.start[index];
    return static_cast<uint8_t>(k + (average >= steps.threshold[k + 1] ? 1 : 0));
}

}  // namespace walsmith
