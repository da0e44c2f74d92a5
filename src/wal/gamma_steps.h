#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

// The last step of the mip filter turns a linear average back into a channel value:
// trunc(pow(a, 0.45454545454545453) * 255.0), low 8 bits, for a = sum * 0.25 in [0, 1].
uint8_t gamma_channel_direct(double sum);

// That value only changes at 255 places in [0, 1], so it can mostly be found by comparing a
// with those places instead of calling pow. Each threshold is found with the real pow, and
// pow is still called within kGammaGuard ULPs of any of them.
//
// Why that is exact: the true 255 * a^(1/2.2) is strictly increasing, and the computed value
// stays within about a ULP of it (pow is accurate to under one ULP, the product adds half
// of one). So the computed value can fall on the other side of an integer k than the true
// one only where the true value is within a few ULPs of k, which holds for a within a few
// ULPs of the true crossing, and the threshold found for k (a place where the computed value
// reaches k) lies there too. Outside the guard bands the computed value is thus the step
// function of the thresholds. The band of 4096 ULPs is a thousandfold margin; tests check
// every double near each band and millions of sums against the direct formula.
inline constexpr uint64_t kGammaGuard = 4096;

struct GammaSteps {
    // threshold[k]: the least a at which the value reaches k (k = 1..255); threshold[0] = 0
    // and threshold[256] = infinity. Within [safe_low[k], safe_high[k]) the value is k.
    std::array<double, 257> threshold;
    std::array<double, 256> safe_low;
    std::array<double, 256> safe_high;
    // Buckets by the top bits of a (exponent and 8 mantissa bits): the value at the bucket's
    // lowest a; the search then steps past any threshold inside the bucket (rarely one).
    std::vector<uint8_t> start;
    // A block of four equal entries e averages to almost exactly pow(e / 255.0, 2.2), which
    // is where the value steps to e: inside a guard band, and common. Those averages, and
    // their values by the direct formula, are kept for the band around threshold e.
    std::array<double, 256> flat_average;
    std::array<uint8_t, 256> flat_value;
};

inline constexpr uint64_t kGammaBucketShift = 44;
// Below 2^-18 (under the first threshold, about 5.1e-6) every a falls into bucket 0.
inline constexpr uint64_t kGammaFirstBucket = uint64_t{1023 - 18} << 8;

// Built once, on first use.
const GammaSteps& gamma_steps();

inline uint8_t gamma_channel(double sum, const GammaSteps& steps) {
    const double a = sum * 0.25;
    const uint64_t bucket = std::bit_cast<uint64_t>(a) >> kGammaBucketShift;
    const uint64_t index = bucket < kGammaFirstBucket ? 0 : bucket - kGammaFirstBucket;
    if (index >= steps.start.size()) {
        return gamma_channel_direct(sum);
    }
    unsigned k = steps.start[index];
    while (a >= steps.threshold[k + 1]) {
        ++k;
    }
    if (a < steps.safe_low[k] || a >= steps.safe_high[k]) {
        const unsigned band = a < steps.safe_low[k] ? k : k + 1;
        if (band <= 255 && a == steps.flat_average[band]) {
            return steps.flat_value[band];
        }
        return gamma_channel_direct(sum);
    }
    return static_cast<uint8_t>(k);
}
