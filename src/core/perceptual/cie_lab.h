// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "core/perceptual/portable_math.h"

namespace walsmith {

// A colour in CIE L*a*b* (D65 white), the space in which colour differences are measured.
struct LabColour {
    double l = 0.0;
    double a = 0.0;
    double b = 0.0;
};

// Linear sRGB to XYZ (IEC 61966-2-1), and the white point, each row's sum, so that sRGB white
// is L* = 100 with no a* or b*.
inline constexpr double kSrgbToXyz[3][3] = {{0.4124564, 0.3575761, 0.1804375},
                                            {0.2126729, 0.7151522, 0.0721750},
                                            {0.0193339, 0.1191920, 0.9503041}};
inline constexpr double kSrgbWhite[3] = {kSrgbToXyz[0][0] + kSrgbToXyz[0][1] + kSrgbToXyz[0][2],
                                         kSrgbToXyz[1][0] + kSrgbToXyz[1][1] + kSrgbToXyz[1][2],
                                         kSrgbToXyz[2][0] + kSrgbToXyz[2][1] + kSrgbToXyz[2][2]};

// kSrgbLinear[c]: the linear light of the 8-bit sRGB value c, 0 to 1. Committed as data
// (tools/make_srgb_table.py, glibc's pow), so that every platform uses the same values.
extern const std::array<double, 256> kSrgbLinear;

// L*a*b* of a colour in linear sRGB (each channel 0 to 1), through CIE XYZ; a grey (three
// equal channels) has a* = b* = 0 exactly.
LabColour lab_from_linear(double r, double g, double b);

inline LabColour lab_from_srgb(uint8_t r, uint8_t g, uint8_t b) {
    return lab_from_linear(kSrgbLinear[r], kSrgbLinear[g], kSrgbLinear[b]);
}

// The L*a*b* of lab_from_linear through the cube root `root`, which the CIE's f takes above
// (6/29)^3, below which it is a straight line.
template <typename CubeRoot>
LabColour lab_through(double r, double g, double b, const CubeRoot& root) {
    constexpr double kEdge = 216.0 / 24389.0;
    const auto f = [&](double t) { return t > kEdge ? root(t) : t * (841.0 / 108.0) + 4.0 / 29.0; };
    const auto& m = kSrgbToXyz;
    const double fy = f((m[1][0] * r + m[1][1] * g + m[1][2] * b) * (1.0 / kSrgbWhite[1]));
    if (r == g && g == b) {
        return {116.0 * fy - 16.0, 0.0, 0.0};
    }
    const double fx = f((m[0][0] * r + m[0][1] * g + m[0][2] * b) * (1.0 / kSrgbWhite[0]));
    const double fz = f((m[2][0] * r + m[2][1] * g + m[2][2] * b) * (1.0 / kSrgbWhite[2]));
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// The same L*a*b* through quick cube roots: within 1e-12 of the exact coordinates, where
// lab_from_linear's table leaves 1e-9, at a third of its work, for the figures of a picture,
// which take a few colours per pixel. The converter's choice of palette entries keeps
// lab_from_linear, whose last bits can decide a tie. f takes its root above (6/29)^3 > 2^-7,
// and no channel of 1 or less takes t to 2.
inline LabColour quick_lab_from_linear(const QuickCubeRoots& roots, double r, double g, double b) {
    return lab_through(r, g, b, [&roots](double t) { return roots.of(t); });
}

// A colour in linear sRGB: red, green and blue, each 0 to 1.
using LinearColour = std::array<double, 3>;

}  // namespace walsmith
