// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/mips/gamma_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace walsmith;

namespace {

// pow at run time: the compiler would fold a call with constant arguments with its own,
// correctly rounded pow, which is not the C library's.
double library_pow(double x, double y) {
    volatile double base = x;
    return std::pow(base, y);
}

double from_bits(uint64_t bits) {
    return std::bit_cast<double>(bits);
}

uint64_t to_bits(double value) {
    return std::bit_cast<uint64_t>(value);
}

// The definition of kGammaThresholds[k]: the least a in [0, 1] whose value by pow is at
// least k, by bisection over the bit patterns, which are ordered like the non-negative
// doubles they stand for.
double least_reaching(unsigned k) {
    uint64_t below = to_bits(0.0);    // value 0
    uint64_t reaches = to_bits(1.0);  // value 255
    while (reaches - below > 1) {
        const uint64_t middle = below + (reaches - below) / 2;
        if (gamma_value_by_pow(from_bits(middle)) >= k) {
            reaches = middle;
        } else {
            below = middle;
        }
    }
    return from_bits(reaches);
}

// The committed tables are glibc's pow; elsewhere the tests below would measure the local
// C library against them.
bool on_glibc() {
#ifdef __GLIBC__
    return true;
#else
    return false;
#endif
}

#define SKIP_UNLESS_GLIBC()                                         \
    do {                                                            \
        if (!on_glibc()) {                                          \
            GTEST_SKIP() << "the committed tables are glibc's pow"; \
        }                                                           \
    } while (false)

// The step function against the formula by pow, reporting the first miss.
class StepsAgainstPow {
  public:
    void check_average(double a) {
        const auto steps = gamma_value(a, steps_);
        const auto by_pow = gamma_value_by_pow(a);
        if (steps != by_pow && failures_++ == 0) {
            ADD_FAILURE() << "average " << a << " (" << std::hexfloat << a << std::defaultfloat
                          << "): steps " << int{steps} << ", pow " << int{by_pow};
        }
    }
    int failures() const { return failures_; }

  private:
    const GammaSteps& steps_ = gamma_steps();
    int failures_ = 0;
};

}  // namespace

TEST(GammaTables, AreTheirDefinitionByThisPlatformsPow) {
    SKIP_UNLESS_GLIBC();
    for (unsigned e = 0; e <= 255; ++e) {
        EXPECT_EQ(to_bits(kLinearValues[e]), to_bits(library_pow(e / 255.0, 2.2))) << e;
    }
    EXPECT_EQ(kGammaThresholds[0], 0.0);
    for (unsigned k = 1; k <= 255; ++k) {
        EXPECT_EQ(to_bits(kGammaThresholds[k]), to_bits(least_reaching(k))) << k;
    }
}

// Every double within 2^20 ULPs of each threshold, the thresholds in 15 groups of 17 so that
// the groups run side by side: on either side of that stretch pow is far from stepping.
class GammaStepsAroundThresholds : public testing::TestWithParam<unsigned> {};

TEST_P(GammaStepsAroundThresholds, EqualPowOnEveryDouble) {
    SKIP_UNLESS_GLIBC();
    constexpr int64_t kStretch = int64_t{1} << 20;
    StepsAgainstPow check;
    for (unsigned k = GetParam(); k < GetParam() + 17; ++k) {
        const auto centre = static_cast<int64_t>(to_bits(kGammaThresholds[k]));
        for (int64_t offset = -kStretch; offset <= kStretch; ++offset) {
            const double a = from_bits(static_cast<uint64_t>(centre + offset));
            if (a <= 1.0) {
                check.check_average(a);
            }
        }
    }
    EXPECT_EQ(check.failures(), 0);
}

INSTANTIATE_TEST_SUITE_P(Groups, GammaStepsAroundThresholds, testing::Range(1u, 256u, 17u));

TEST(GammaSteps, EqualPowOnBlockAverages) {
    SKIP_UNLESS_GLIBC();
    StepsAgainstPow check;
    // The average of a block's `count` opaque entries, summed in the filter's order.
    auto average = [](std::initializer_list<uint32_t> entries) {
        double sum = 0.0;
        for (const uint32_t e : entries) {
            sum += kLinearValues[e];
        }
        return sum / static_cast<double>(entries.size());
    };
    for (uint32_t e = 0; e < 256; ++e) {
        // Four equal entries average to the very value where the step to e is: often a miss
        // by one ULP either way.
        check.check_average(average({e, e, e, e}));
        check.check_average(average({e, e, e}));
        check.check_average(average({0, 0, 0, e}));
        check.check_average(average({255, 255, 255, e}));
    }
    std::mt19937 generator(17);
    for (int i = 0; i < 1000000; ++i) {
        const uint32_t bytes = generator();
        const uint32_t e0 = bytes & 0xFF, e1 = (bytes >> 8) & 0xFF, e2 = (bytes >> 16) & 0xFF;
        check.check_average(average({e0, e1, e2, bytes >> 24}));
        check.check_average(average({e0, e1, e2}));
        check.check_average(average({e0, e1}));
    }
    EXPECT_EQ(check.failures(), 0);
}

TEST(GammaSteps, EqualPowOnRandomAverages) {
    SKIP_UNLESS_GLIBC();
    StepsAgainstPow check;
    std::mt19937_64 generator(23);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::uniform_real_distribution<double> exponent(-20.0, 0.0);
    for (int i = 0; i < 1000000; ++i) {
        check.check_average(uniform(generator));
        check.check_average(std::exp2(exponent(generator)));
    }
    for (const double a : {0.0, 1.0, std::nextafter(1.0, 0.0), 1e-300, 5e-6}) {
        check.check_average(a);
    }
    EXPECT_EQ(check.failures(), 0);
}
