// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace walsmith {

// Elementary functions built from additions, multiplications, divisions and square roots
// alone, which IEEE arithmetic rounds alike everywhere: the C libraries of Linux and Windows
// differ in the last bit of exp, sin or atan2, and a last bit can decide which palette entry
// is nearest. Each is within a few units in the last place of the library function over the
// range the colour difference uses (the unit tests compare them on Linux).

// e^x, for x from -700 to 700.
double portable_exp(double x);

// Sine and cosine of an angle in degrees, for angles of magnitude up to 10^6.
double portable_sin_degrees(double degrees);
double portable_cos_degrees(double degrees);

// The angle of (x, y) in degrees, in (-180, 180]; 0 for (0, 0).
double portable_atan2_degrees(double y, double x);

// The real cube root, for any finite x.
double portable_cbrt(double x);

// Cube roots of t from 2^-7 up to 2, within 1e-15 of them (relative), at a fraction of
// portable_cbrt's work and with no division: for code that takes a few per pixel, which holds
// the table (quick_cube_roots(), made once) and takes them inline.
class QuickCubeRoots {
  public:
    QuickCubeRoots();

    double of(double t) const {
        // z = t^(-1/3) (1 + e), |e| <= 3.40e-6 (see inverse_), and d = 1 - t z^3 =
        // -(3e + 3e^2 + e^3); the series (1 - d)^(-1/3) = 1 + d/3 + 2d^2/9 + 14d^3/81 + ...
        // to d^2 leaves z (14/81) |d|^3 < 2e-16, and t z^2 doubles that, within a few
        // roundings.
        const double z = inverse_root(t);
        const double d = 1.0 - t * (z * z * z);
        const double corrected = z + z * (d * (1.0 / 3.0 + d * (2.0 / 9.0)));
        return t * corrected * corrected;
    }

  private:
    static constexpr int kShift = 52 - 7;  // t's exponent and top seven bits pick the step
    static constexpr uint64_t kFirst = uint64_t{1023 - 7} << 7;  // 2^-7's bits >> kShift
    static constexpr size_t kSteps = size_t{8} << 7;

    double inverse_root(double t) const {
        const uint64_t bits = std::bit_cast<uint64_t>(t);
        const size_t j = std::min<size_t>((bits >> kShift) - kFirst, kSteps - 1);
        constexpr double kUnit = 1.0 / static_cast<double>(uint64_t{1} << kShift);
        const auto within = static_cast<int64_t>(bits & ((uint64_t{1} << kShift) - 1));
        return inverse_[j] + static_cast<double>(within) * kUnit * (inverse_[j + 1] - inverse_[j]);
    }

    // t^(-1/3) at the starts of the 1024 steps from 2^-7 to 2 (even within an octave, each
    // 2^-7 of its start or less), and at 2. Between them, linearly, it is within (1/18) 2^-14
    // (1 + 2^-7)^(1/3) = 3.40e-6 of the inverse root: h^2/8 max|z''| over a step h, over z.
    std::array<double, kSteps + 1> inverse_{};
};

const QuickCubeRoots& quick_cube_roots();

// The cubic through four values a step apart, p[0] to p[3], at u steps past p[1], u in [0, 1]:
// how the tables of smooth functions are read between their steps.
inline double cubic_between(const double* p, double u) {
    constexpr double kSixth = 1.0 / 6.0;
    const double a = u + 1.0;
    const double b = u - 1.0;
    const double c = u - 2.0;
    return (-u * b * c * kSixth) * p[0] + (a * b * c * 0.5) * p[1] - (a * u * c * 0.5) * p[2] +
           (a * u * b * kSixth) * p[3];
}

}  // namespace walsmith
