// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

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
