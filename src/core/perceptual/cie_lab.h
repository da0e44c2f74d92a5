// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>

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

}  // namespace walsmith
