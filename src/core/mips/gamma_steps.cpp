// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/mips/gamma_steps.h"

#include <cmath>
#include <limits>

namespace walsmith {

namespace {

// Fills a table of starting values, one per bucket of averages, from the committed thresholds, so
// that gamma_value needs one comparison instead of pow. The pow version stands apart from the
// table.
constexpr double kInverseGamma = 0.45454545454545453;  // the double nearest to 1/2.2

GammaSteps make_gamma_steps() {
    GammaSteps steps{};
    for (unsigned k = 0; k <= 255; ++k) {
        steps.threshold[k] = kGammaThresholds[k];
    }
    // Ends the search loop below, and lets gamma_value read threshold[k + 1] when k is 255.
    steps.threshold[256] = std::numeric_limits<double>::infinity();
    const uint64_t last_bucket = std::bit_cast<uint64_t>(1.0) >> kGammaBucketShift;
    // 1.0 opens bucket 1023 << 8, so there are 18 * 256 + 1 = 4609 entries.
    steps.start.resize(last_bucket - kGammaFirstBucket + 1);
    for (size_t index = 0; index < steps.start.size(); ++index) {
        // Bucket 0 also takes every smaller average, so it starts from zero.
        const double lowest =
            index == 0 ? 0.0
                       : std::bit_cast<double>((kGammaFirstBucket + index) << kGammaBucketShift);
        unsigned k = 0;
        while (steps.threshold[k + 1] <= lowest) {
            ++k;
        }
        steps.start[index] = static_cast<uint8_t>(k);
    }
    return steps;
}

}  // namespace

uint8_t gamma_value_by_pow(double average) {
    const double value = std::pow(average, kInverseGamma) * 255.0;
    return static_cast<uint8_t>(static_cast<int>(value) & 0xFF);
}

const GammaSteps& gamma_steps() {
    static const GammaSteps steps = make_gamma_steps();
    return steps;
}

}  // namespace walsmith
