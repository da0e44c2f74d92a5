// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/perceptual/cie_lab.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/perceptual/portable_math.h"

namespace walsmith {

namespace {

// Cube roots from a table: t = m 8^k with m in [1/8, 1), cbrt(t) = cbrt(m) 2^k, and cbrt(m)
// by the cubic through the four nearest of 2048 steps (within 2e-12), which costs a few
// multiplications where the iterated root costs several divisions; every colour's L*a*b*
// goes through three of them.
class CubeRoots {
  public:
    static constexpr double kFirst = 0.125;
    static constexpr double kIntervals = 2048.0;
    static constexpr double kStep = (1.0 - kFirst) / kIntervals;

    CubeRoots() {
        for (size_t i = 0; i < values_.size(); ++i) {
            values_[i] = portable_cbrt(kFirst + (static_cast<double>(i) - 1.0) * kStep);
        }
    }
    // For t from 1e-300 up.
    double of(double t) const {
        const int exponent = static_cast<int>((std::bit_cast<uint64_t>(t) >> 52) & 0x7FF) - 1022;
        const int k = exponent >= 0 ? (exponent + 2) / 3 : -((-exponent) / 3);
        const double m = t * power_of_two(-3 * k);
        const double position = (m - kFirst) * (kIntervals / (1.0 - kFirst));
        const double whole = std::floor(position);
        const double u = position - whole;
        const double* p = &values_[static_cast<size_t>(whole)];  // p[1] is at `whole`
        return cubic_between(p, u) * power_of_two(k);
    }

  private:
    static double power_of_two(int k) {
        return std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
    }
    std::array<double, static_cast<size_t>(kIntervals) + 3> values_{};
};

}  // namespace

LabColour lab_from_linear(double r, double g, double b) {
    static const CubeRoots roots;
    return lab_through(r, g, b, [](double t) { return roots.of(t); });
}

}  // namespace walsmith
