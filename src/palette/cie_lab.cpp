// SPDX-License-Identifier: GPL-2.0-or-later
#include "palette/cie_lab.h"

#include "palette/portable_math.h"

namespace walsmith {

namespace {

// Linear sRGB to XYZ (IEC 61966-2-1); the white point is each row's sum, so that sRGB white
// is L* = 100 with no a* or b*.
constexpr double kToXyz[3][3] = {{0.4124564, 0.3575761, 0.1804375},
                                 {0.2126729, 0.7151522, 0.0721750},
                                 {0.0193339, 0.1191920, 0.9503041}};
constexpr double kWhite[3] = {kToXyz[0][0] + kToXyz[0][1] + kToXyz[0][2],
                              kToXyz[1][0] + kToXyz[1][1] + kToXyz[1][2],
                              kToXyz[2][0] + kToXyz[2][1] + kToXyz[2][2]};

// The CIE's f: a cube root above (6/29)^3, a straight line below it.
double lab_f(double t) {
    constexpr double kEdge = 216.0 / 24389.0;
    return t > kEdge ? portable_cbrt(t) : t * (841.0 / 108.0) + 4.0 / 29.0;
}

}  // namespace

LabColour lab_from_linear(double r, double g, double b) {
    const double fy = lab_f((kToXyz[1][0] * r + kToXyz[1][1] * g + kToXyz[1][2] * b) / kWhite[1]);
    if (r == g && g == b) {
        return {116.0 * fy - 16.0, 0.0, 0.0};
    }
    const double fx = lab_f((kToXyz[0][0] * r + kToXyz[0][1] * g + kToXyz[0][2] * b) / kWhite[0]);
    const double fz = lab_f((kToXyz[2][0] * r + kToXyz[2][1] * g + kToXyz[2][2] * b) / kWhite[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

}  // namespace walsmith
