// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/perceptual/portable_math.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace walsmith {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr double kDegreesPerRadian = 180.0 / kPi;

// 2^k for a normal result.
double power_of_two(int k) {
    return std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
}

// Horner's rule over coefficients from the highest power down.
template <size_t N>
double polynomial(double x, const double (&coefficients)[N]) {
    double sum = coefficients[0];
    for (size_t i = 1; i < N; ++i) {
        sum = sum * x + coefficients[i];
    }
    return sum;
}

// Taylor coefficients 1/n!, highest first, for |r| <= ln 2 / 2.
constexpr double kExpTerms[] = {1.0 / 6227020800.0,
                                1.0 / 479001600.0,
                                1.0 / 39916800.0,
                                1.0 / 3628800.0,
                                1.0 / 362880.0,
                                1.0 / 40320.0,
                                1.0 / 5040.0,
                                1.0 / 720.0,
                                1.0 / 120.0,
                                1.0 / 24.0,
                                1.0 / 6.0,
                                0.5,
                                1.0,
                                1.0};

// sin r = r (1 - r^2/3! + r^4/5! - ...) and cos r, for |r| <= pi/4, in powers of r^2.
constexpr double kSinTerms[] = {1.0 / 355687428096000.0,
                                -1.0 / 1307674368000.0,
                                1.0 / 6227020800.0,
                                -1.0 / 39916800.0,
                                1.0 / 362880.0,
                                -1.0 / 5040.0,
                                1.0 / 120.0,
                                -1.0 / 6.0,
                                1.0};
constexpr double kCosTerms[] = {1.0 / 20922789888000.0,
                                -1.0 / 87178291200.0,
                                1.0 / 479001600.0,
                                -1.0 / 3628800.0,
                                1.0 / 40320.0,
                                -1.0 / 720.0,
                                1.0 / 24.0,
                                -0.5,
                                1.0};

// A least-squares fit of the cube root on [1/8, 1), highest power first.
constexpr double kCbrtGuess[] = {0.9941894021584259,  -3.424302628782184, 4.78622997289981,
                                 -3.6131948847831605, 1.952390972478923,  0.30526301540426637};

double sin_near_zero(double r) {
    return r * polynomial(r * r, kSinTerms);
}

double cos_near_zero(double r) {
    return polynomial(r * r, kCosTerms);
}

// atan u for |u| <= 2 - sqrt(3): u (1 - u^2/3 + u^4/5 - ...) to the term in u^27.
double atan_near_zero(double u) {
    const double u2 = u * u;
    double sum = 0.0;
    for (int n = 27; n >= 3; n -= 2) {
        sum = (sum + ((n / 2) % 2 == 0 ? 1.0 : -1.0) / n) * u2;
    }
    return u * (1.0 + sum);
}

// The angle, in degrees, reduced to a quarter turn `quadrant` (the nearest multiple of 90)
// and the rest in radians, within pi/4.
struct ReducedAngle {
    int64_t quadrant;
    double radians;
};

ReducedAngle reduce_degrees(double degrees) {
    const double quadrant = std::floor(degrees / 90.0 + 0.5);
    return {static_cast<int64_t>(quadrant), (degrees - quadrant * 90.0) * kRadiansPerDegree};
}

}  // namespace

QuickCubeRoots::QuickCubeRoots() {
    for (size_t j = 0; j <= kSteps; ++j) {
        inverse_[j] = 1.0 / portable_cbrt(std::bit_cast<double>((kFirst + j) << kShift));
    }
}

const QuickCubeRoots& quick_cube_roots() {
    static const QuickCubeRoots roots;
    return roots;
}

double portable_exp(double x) {
    // x = k ln 2 + r; ln 2 in two parts so that k ln2_high is exact.
    constexpr double kLog2E = 1.4426950408889634;
    constexpr double kLn2High = 6.93147180369123816490e-01;
    constexpr double kLn2Low = 1.90821492927058770002e-10;
    const double k = std::floor(x * kLog2E + 0.5);
    const double r = (x - k * kLn2High) - k * kLn2Low;
    return polynomial(r, kExpTerms) * power_of_two(static_cast<int>(k));
}

double portable_sin_degrees(double degrees) {
    const ReducedAngle angle = reduce_degrees(degrees);
    switch (angle.quadrant & 3) {
        case 0:
            return sin_near_zero(angle.radians);
        case 1:
            return cos_near_zero(angle.radians);
        case 2:
            return -sin_near_zero(angle.radians);
        default:
            return -cos_near_zero(angle.radians);
    }
}

double portable_cos_degrees(double degrees) {
    const ReducedAngle angle = reduce_degrees(degrees);
    switch (angle.quadrant & 3) {
        case 0:
            return cos_near_zero(angle.radians);
        case 1:
            return -sin_near_zero(angle.radians);
        case 2:
            return -cos_near_zero(angle.radians);
        default:
            return sin_near_zero(angle.radians);
    }
}

double portable_atan2_degrees(double y, double x) {
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    if (ax == 0.0 && ay == 0.0) {
        return 0.0;
    }
    // atan of a ratio in [0, 1]; above tan 15 degrees, shifted by 30 degrees.
    const bool steep = ay > ax;
    const double t = steep ? ax / ay : ay / ax;
    constexpr double kSqrt3 = 1.7320508075688772;
    constexpr double kTan15 = 0.2679491924311227;
    double radians = 0.0;
    if (t > kTan15) {
        radians = kPi / 6.0 + atan_near_zero((t * kSqrt3 - 1.0) / (t + kSqrt3));
    } else {
        radians = atan_near_zero(t);
    }
    if (steep) {
        radians = kPi / 2.0 - radians;
    }
    if (x < 0.0) {
        radians = kPi - radians;
    }
    const double degrees = radians * kDegreesPerRadian;
    return y < 0.0 ? -degrees : degrees;
}

double portable_cbrt(double x) {
    if (x == 0.0 || !std::isfinite(x)) {
        return x;
    }
    const bool negative = x < 0.0;
    double m = std::fabs(x);
    // m = f 2^(3q) with f in [1/8, 1): the root is cbrt(f) 2^q.
    int q = 0;
    constexpr double kTwo54 = 18014398509481984.0;
    if (m < 1e-300) {
        m *= kTwo54 * kTwo54 * kTwo54;  // 2^162: subnormals become normal
        q = -54;
    }
    const int exponent = static_cast<int>((std::bit_cast<uint64_t>(m) >> 52) & 0x7FF) - 1022;
    int shift = exponent >= 0 ? (exponent + 2) / 3 : -((-exponent) / 3);
    m *= power_of_two(-3 * shift);
    q += shift;
    // A guess within 0.3% on [1/8, 1), two of Halley's steps, each of which about triples
    // the correct digits, and a last one of Newton's by the residual, which rounds least.
    double y = polynomial(m, kCbrtGuess);
    for (int step = 0; step < 2; ++step) {
        const double cube = y * y * y;
        y *= (cube + 2.0 * m) / (2.0 * cube + m);
    }
    y -= (y * y * y - m) / (3.0 * y * y);
    y *= power_of_two(q);
    return negative ? -y : y;
}

}  // namespace walsmith
