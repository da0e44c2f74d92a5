// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/perceptual/ciede2000.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/perceptual/portable_math.h"

namespace walsmith {

namespace {

constexpr double kPow25To7 = 6103515625.0;  // 25^7

// The share c^7 / (c^7 + 25^7) of the chroma terms, rooted.
double chroma_weight(double c) {
    const double c2 = c * c;
    const double c7 = c2 * c2 * c2 * c;
    return std::sqrt(c7 / (c7 + kPow25To7));
}

// The mean hue's cosine and sine, and the signed hue difference, of two a'b' vectors of
// chroma c1 and c2.
struct HueTerms {
    double cos_mean = 1.0;
    double sin_mean = 0.0;
    double difference = 0.0;  // delta H'
};

double to_turn(double degrees) {
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

HueTerms hue_terms(double a1, double b1, double c1, double a2, double b2, double c2) {
    HueTerms hue;
    // A colour without chroma has hue 0 by convention, and the mean hue is then the sum:
    // the other colour's hue.
    if (c1 == 0.0 || c2 == 0.0) {
        const double a = c1 == 0.0 ? a2 : a1;
        const double b = c1 == 0.0 ? b2 : b1;
        const double c = c1 == 0.0 ? c2 : c1;
        if (c != 0.0) {
            hue.cos_mean = a / c;
            hue.sin_mean = b / c;
        }
        return hue;
    }
    const double cross = a1 * b2 - b1 * a2;
    const double dot = a1 * a2 + b1 * b2;
    const double inverse1 = 1.0 / c1;
    const double inverse2 = 1.0 / c2;
    if (cross == 0.0 && dot < 0.0) {
        // Opposite hues: the angle form's own rule, the mean of the two angles in [0, 360)
        // and the difference of 180 degrees signed by their order.
        const double h1 = to_turn(portable_atan2_degrees(b1, a1));
        const double h2 = to_turn(portable_atan2_degrees(b2, a2));
        const double mean = (h1 + h2) / 2.0;
        hue.cos_mean = portable_cos_degrees(mean);
        hue.sin_mean = portable_sin_degrees(mean);
        hue.difference = (h2 >= h1 ? 2.0 : -2.0) * std::sqrt(c1 * c2);
        return hue;
    }
    // The mean hue halves the shorter arc: it points along the sum of the unit vectors.
    const double sx = a1 * inverse1 + a2 * inverse2;
    const double sy = b1 * inverse1 + b2 * inverse2;
    const double inverse_length = 1.0 / std::sqrt(sx * sx + sy * sy);
    hue.cos_mean = sx * inverse_length;
    hue.sin_mean = sy * inverse_length;
    // delta H' = 2 sqrt(c1 c2) sin(dh / 2), and 2 sin(dh / 2) is the length of the
    // difference of the unit vectors; its sign is that of dh.
    const double dx = a1 * inverse1 - a2 * inverse2;
    const double dy = b1 * inverse1 - b2 * inverse2;
    const double size = std::sqrt(c1 * c2 * (dx * dx + dy * dy));
    hue.difference = cross < 0.0 ? -size : size;
    return hue;
}

// sin(2 delta theta) of the blue region's rotation term, delta theta = 30 exp(-(d / 25)^2)
// degrees for a mean hue d degrees from 275. It is even in d, and a smooth function of d^2,
// which is a smooth function of cos d; so it is read from a table by cos d, the dot product
// of the mean hue's direction with 275 degrees', without an angle: 4096 steps from cos 157
// degrees to 1, interpolated by the cubic through four neighbours, within 2e-10 of the
// formula. The formula takes mean hues in [0, 360), so below 119 degrees d is under -156 and
// the term under 1e-16; it is taken as 0 there.
class RotationTable {
  public:
    static constexpr double kFirst = -0.92;  // below cos 156 degrees
    static constexpr double kIntervals = 4096.0;
    static constexpr double kStep = (1.0 - kFirst) / kIntervals;

    RotationTable() {
        constexpr double kDegrees = 57.29577951308232;
        for (size_t i = 0; i < values_.size(); ++i) {
            const double c = kFirst + (static_cast<double>(i) - 1.0) * kStep;
            double d2 = 0.0;  // d^2 in square degrees
            if (c <= 1.0) {
                const double d = portable_atan2_degrees(std::sqrt(std::max(0.0, 1.0 - c * c)), c);
                d2 = d * d;
            } else {
                // Past cos 0 the table goes on as the same smooth function: d = i acosh(c),
                // acosh(1 + x) = sqrt(2x) (1 - x/12 + 3x^2/160 - 5x^3/896).
                const double x = c - 1.0;
                const double a = std::sqrt(2.0 * x) *
                                 (1.0 - x / 12.0 + 3.0 * x * x / 160.0 - 5.0 * x * x * x / 896.0);
                d2 = -(a * kDegrees) * (a * kDegrees);
            }
            values_[i] = portable_sin_degrees(60.0 * portable_exp(-d2 / 625.0));
        }
    }
    double at(double c) const {
        const double position = (c - kFirst) * (kIntervals / (1.0 - kFirst));
        const double whole = std::min(std::floor(position), kIntervals - 1.0);
        const double u = position - whole;
        const double* p = &values_[static_cast<size_t>(whole)];  // p[1] is at `whole`
        return cubic_between(p, u);
    }

  private:
    std::array<double, static_cast<size_t>(kIntervals) + 3> values_{};
};

double rotation_sine(double cos_mean, double sin_mean) {
    constexpr double kCos119 = -0.48480962024633706;
    if (sin_mean >= 0.0 && cos_mean > kCos119) {
        return 0.0;
    }
    constexpr double kCos275 = 0.08715574274765814;
    constexpr double kSin275 = -0.9961946980917455;
    static const RotationTable table;
    return table.at(std::max(RotationTable::kFirst, cos_mean * kCos275 + sin_mean * kSin275));
}

// T of the hue weighting, from the cosine and sine of the mean hue by the multiple-angle
// identities: 1 - 0.17 cos(h - 30) + 0.24 cos 2h + 0.32 cos(3h + 6) - 0.20 cos(4h - 63).
double hue_weighting(double c, double s) {
    constexpr double kCos30 = 0.8660254037844387;
    constexpr double kCos6 = 0.9945218953682733;
    constexpr double kSin6 = 0.10452846326765347;
    constexpr double kCos63 = 0.45399049973954675;
    constexpr double kSin63 = 0.8910065241883679;
    const double cos2 = c * c - s * s;
    const double sin2 = 2.0 * s * c;
    const double cos3 = c * (4.0 * c * c - 3.0);
    const double sin3 = s * (3.0 - 4.0 * s * s);
    const double cos4 = cos2 * cos2 - sin2 * sin2;
    const double sin4 = 2.0 * sin2 * cos2;
    return 1.0 - 0.17 * (c * kCos30 + s * 0.5) + 0.24 * cos2 +
           0.32 * (cos3 * kCos6 - sin3 * kSin6) - 0.20 * (cos4 * kCos63 + sin4 * kSin63);
}

}  // namespace

LabPoint lab_point(const LabColour& lab) {
    return {lab, std::sqrt(lab.a * lab.a + lab.b * lab.b)};
}

double ciede2000_squared(const LabPoint& x, const LabPoint& y) {
    const double g = 0.5 * (1.0 - chroma_weight((x.chroma + y.chroma) / 2.0));
    const double a1 = (1.0 + g) * x.lab.a;
    const double a2 = (1.0 + g) * y.lab.a;
    const double b1 = x.lab.b;
    const double b2 = y.lab.b;
    const double c1 = std::sqrt(a1 * a1 + b1 * b1);
    const double c2 = std::sqrt(a2 * a2 + b2 * b2);
    const HueTerms hue = hue_terms(a1, b1, c1, a2, b2, c2);

    const double l_offset = (x.lab.l + y.lab.l) / 2.0 - 50.0;
    const double l_offset2 = l_offset * l_offset;
    const double sl = 1.0 + 0.015 * l_offset2 / std::sqrt(20.0 + l_offset2);
    const double c_mean = (c1 + c2) / 2.0;
    const double sc = 1.0 + 0.045 * c_mean;
    const double sh = 1.0 + 0.015 * c_mean * hue_weighting(hue.cos_mean, hue.sin_mean);
    const double rt = -rotation_sine(hue.cos_mean, hue.sin_mean) * 2.0 * chroma_weight(c_mean);

    const double dl = (y.lab.l - x.lab.l) / sl;
    const double dc = (c2 - c1) / sc;
    const double dh = hue.difference / sh;
    return dl * dl + dc * dc + dh * dh + rt * dc * dh;
}

double ciede2000(const LabColour& x, const LabColour& y) {
    return std::sqrt(std::max(0.0, ciede2000_squared(lab_point(x), lab_point(y))));
}

}  // namespace walsmith
