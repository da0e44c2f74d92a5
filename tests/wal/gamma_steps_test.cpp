#include "wal/gamma_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The sum of four linear values in the filter's order of addition.
double block_sum(int e0, int e1, int e2, int e3) {
    double sum = 0.0;
    for (const int e : {e0, e1, e2, e3}) {
        sum += std::pow(e / 255.0, 2.2);
    }
    return sum;
}

class GammaStepsTest : public testing::Test {
  protected:
    // The fast value of the average `a` against the direct formula; reports the first miss.
    void check_average(double a) {
        const double sum = a * 4.0;  // exact: a power of two
        const auto fast = gamma_channel(sum, steps_);
        const auto direct = gamma_channel_direct(sum);
        if (fast != direct && failures_++ == 0) {
            ADD_FAILURE() << "average " << a << " (sum " << sum << "): fast " << int{fast}
                          << ", direct " << int{direct};
        }
    }
    void check_sum(double sum) { check_average(sum * 0.25); }

    const GammaSteps& steps_ = gamma_steps();
    int failures_ = 0;
};

TEST_F(GammaStepsTest, ThresholdsAreWhereTheDirectValueSteps) {
    for (unsigned k = 1; k <= 255; ++k) {
        SCOPED_TRACE(k);
        const double t = steps_.threshold[k];
        ASSERT_LT(steps_.threshold[k - 1], t);
        EXPECT_GE(gamma_channel_direct(t * 4.0), k);
        EXPECT_LT(gamma_channel_direct(std::nextafter(t, 0.0) * 4.0), k);
        // The bands where the direct formula is asked never overlap.
        EXPECT_LT(steps_.safe_low[k - 1], steps_.safe_high[k - 1]);
        EXPECT_LE(steps_.safe_high[k - 1], steps_.safe_low[k]);
    }
}

TEST_F(GammaStepsTest, EveryDoubleAroundEveryGuardBand) {
    // The fast path trusts the thresholds from just outside each guard band on: every double
    // in a stretch of 16384 ULPs on both sides of each band, and the band itself.
    constexpr int64_t kStretch = 16384;
    constexpr auto kGuard = static_cast<int64_t>(kGammaGuard);
    for (unsigned k = 1; k <= 255; ++k) {
        const auto centre = static_cast<int64_t>(std::bit_cast<uint64_t>(steps_.threshold[k]));
        for (int64_t offset = -kGuard - kStretch; offset <= kGuard + kStretch; ++offset) {
            const double a = std::bit_cast<double>(static_cast<uint64_t>(centre + offset));
            if (a <= 1.0) {
                check_average(a);
            }
        }
    }
    EXPECT_EQ(failures_, 0);
}

TEST_F(GammaStepsTest, FlatAndRandomBlocks) {
    for (int e = 0; e < 256; ++e) {
        check_sum(block_sum(e, e, e, e));
        check_sum(block_sum(0, 0, 0, e));
        check_sum(block_sum(255, 255, 255, e));
    }
    std::mt19937 generator(17);
    for (int i = 0; i < 1000000; ++i) {
        const uint32_t bytes = generator();
        check_sum(block_sum(bytes & 0xFF, (bytes >> 8) & 0xFF, (bytes >> 16) & 0xFF, bytes >> 24));
    }
    EXPECT_EQ(failures_, 0);
}

TEST_F(GammaStepsTest, RandomAverages) {
    std::mt19937_64 generator(23);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::uniform_real_distribution<double> exponent(-20.0, 0.0);
    for (int i = 0; i < 1000000; ++i) {
        check_average(uniform(generator));
        check_average(std::exp2(exponent(generator)));
    }
    for (const double a : {0.0, 1.0, std::nextafter(1.0, 0.0), 1e-300, 5e-6}) {
        check_average(a);
    }
    EXPECT_EQ(failures_, 0);
}

}  // namespace
