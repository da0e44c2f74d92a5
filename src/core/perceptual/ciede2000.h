// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <span>

#include "core/perceptual/cie_lab.h"

namespace walsmith {

// A colour with what the difference needs of it alone: its chroma, sqrt(a*^2 + b*^2).
struct LabPoint {
    LabColour lab;
    double chroma = 0.0;
};

LabPoint lab_point(const LabColour& lab);

// The CIEDE2000 colour difference (kL = kC = kH = 1), squared: the square is what a search
// for the nearest colour compares, and it spares a root. Computed from additions,
// multiplications, divisions and roots, and the project's own exp, sine and arc tangent, so
// that every platform gives the same bits; the hue differences are taken from the a'b'
// vectors themselves (their dot and cross products), which is the same quantity as the
// usual angle form, without its arc tangents.
double ciede2000_squared(const LabPoint& x, const LabPoint& y);

double ciede2000(const LabColour& x, const LabColour& y);

// ciede2000 of x[i] against y[i] into out[i], for i below the shortest span's size: the same
// bits in about half the time, several pairs side by side, for figures that take one or two
// per pixel.
void ciede2000_of_pairs(std::span<const LabColour> x, std::span<const LabColour> y,
                        std::span<double> out);

}  // namespace walsmith
