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
