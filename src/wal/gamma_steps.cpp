#include "wal/gamma_steps.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kInverseGamma = 0.45454545454545453;  // the double nearest to 1/2.2

double from_bits(uint64_t bits) {
    return std::bit_cast<double>(bits);
}

uint64_t to_bits(double value) {
    return std::bit_cast<uint64_t>(value);
}

unsigned value_at(double a) {
    return static_cast<unsigned>(static_cast<int>(std::pow(a, kInverseGamma) * 255.0) & 0xFF);
}

// The least a in [0, 1] whose value is at least k, by bisection over the bit patterns,
// which are ordered like the non-negative doubles they stand for.
double least_reaching(unsigned k) {
    uint64_t below = to_bits(0.0);    // value 0
    uint64_t reaches = to_bits(1.0);  // value 255
    while (reaches - below > 1) {
        const uint64_t middle = below + (reaches - below) / 2;
        if (value_at(from_bits(middle)) >= k) {
            reaches = middle;
        } else {
            below = middle;
        }
    }
    return from_bits(reaches);
}

GammaSteps make_gamma_steps() {
    GammaSteps steps{};
    steps.threshold[0] = 0.0;
    for (unsigned k = 1; k <= 255; ++k) {
        steps.threshold[k] = least_reaching(k);
    }
    steps.threshold[256] = std::numeric_limits<double>::infinity();
    for (unsigned k = 0; k <= 255; ++k) {
        steps.safe_low[k] = k == 0 ? 0.0 : from_bits(to_bits(steps.threshold[k]) + kGammaGuard);
        // Past 1.0 (never reached by an average of values up to 1.0) the direct formula rules.
        steps.safe_high[k] = k == 255 ? std::nextafter(1.0, 2.0)
                                      : from_bits(to_bits(steps.threshold[k + 1]) - kGammaGuard);
    }
    for (unsigned e = 0; e <= 255; ++e) {
        // Summed like the filter sums a block: from 0.0, in four additions.
        const double linear = std::pow(static_cast<double>(e) / 255.0, 2.2);
        double sum = 0.0;
        for (int i = 0; i < 4; ++i) {
            sum += linear;
        }
        steps.flat_average[e] = sum * 0.25;
        steps.flat_value[e] = gamma_channel_direct(sum);
    }
    const uint64_t last_bucket = to_bits(1.0) >> kGammaBucketShift;
    steps.start.resize(last_bucket - kGammaFirstBucket + 1);
    for (size_t index = 0; index < steps.start.size(); ++index) {
        const double lowest =
            index == 0 ? 0.0 : from_bits((kGammaFirstBucket + index) << kGammaBucketShift);
        unsigned k = 0;
        while (steps.threshold[k + 1] <= lowest) {
            ++k;
        }
        steps.start[index] = static_cast<uint8_t>(k);
    }
    return steps;
}

}  // namespace

uint8_t gamma_channel_direct(double sum) {
    const double average = sum * 0.25;
    const double value = std::pow(average, kInverseGamma) * 255.0;
    return static_cast<uint8_t>(static_cast<int>(value) & 0xFF);
}

const GammaSteps& gamma_steps() {
    static const GammaSteps steps = make_gamma_steps();
    return steps;
}
