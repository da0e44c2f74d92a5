// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/perceptual/ciede2000.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <type_traits>

#include "core/perceptual/portable_math.h"

namespace walsmith {

namespace {

constexpr double kPow25To7 = 6103515625.0;  // 25^7

// The numbers of several pairs side by side, each operation lane by lane. The formula below
// is written once for one pair (double) and for lanes of them: one pair is a chain of roots
// and divisions, each waiting on the one before, which leaves the processor idle that the
// lanes' independent chains fill.
template <size_t kCount>
struct Lanes {
    std::array<double, kCount> at{};
};

template <typename T>
constexpr bool kIsLanes = false;
template <size_t kCount>
constexpr bool kIsLanes<Lanes<kCount>> = true;

template <size_t kCount>
double lane(const Lanes<kCount>& x, size_t i) {
    return x.at[i];
}
double lane(double x, size_t) {
    return x;
}

// op of a and b lane by lane, either of them one double for every lane.
template <typename A, typename B, typename Op>
auto lane_by_lane(const A& a, const B& b, Op op) {
    using Result = std::conditional_t<kIsLanes<A>, A, B>;
    Result result;
    for (size_t i = 0; i < result.at.size(); ++i) {
        result.at[i] = op(lane(a, i), lane(b, i));
    }
    return result;
}

template <typename A, typename B>
concept LaneOperands = kIsLanes<A> || kIsLanes<B>;

template <typename A, typename B>
requires LaneOperands<A, B>
auto operator+(const A& a, const B& b) {
    return lane_by_lane(a, b, [](double x, double y) { return x + y; });
}
template <typename A, typename B>
requires LaneOperands<A, B>
auto operator-(const A& a, const B& b) {
    return lane_by_lane(a, b, [](double x, double y) { return x - y; });
}
template <typename A, typename B>
requires LaneOperands<A, B>
auto operator*(const A& a, const B& b) {
    return lane_by_lane(a, b, [](double x, double y) { return x * y; });
}
template <typename A, typename B>
requires LaneOperands<A, B>
auto operator/(const A& a, const B& b) {
    return lane_by_lane(a, b, [](double x, double y) { return x / y; });
}
template <size_t kCount>
Lanes<kCount> operator-(const Lanes<kCount>& a) {
    return lane_by_lane(a, 0.0, [](double x, double) { return -x; });
}

double root(double x) {
    return std::sqrt(x);
}
template <size_t kCount>
Lanes<kCount> root(const Lanes<kCount>& x) {
    return lane_by_lane(x, 0.0, [](double v, double) { return std::sqrt(v); });
}

// `size` with the sign of `cross`, below 0 or not.
double signed_by(double cross, double size) {
    return cross < 0.0 ? -size : size;
}
template <size_t kCount>
Lanes<kCount> signed_by(const Lanes<kCount>& cross, const Lanes<kCount>& size) {
    return lane_by_lane(cross, size, [](double c, double s) { return signed_by(c, s); });
}

// The share c^7 / (c^7 + 25^7) of the chroma terms, rooted.
template <typename Real>
Real chroma_weight(const Real& c) {
    const Real c2 = c * c;
    const Real c7 = c2 * c2 * c2 * c;
    return root(c7 / (c7 + kPow25To7));
}

// The mean hue's cosine and sine, and the signed hue difference, of two a'b' vectors of
// chroma c1 and c2.
template <typename Real>
struct HueTerms {
    Real cos_mean{};
    Real sin_mean{};
    Real difference{};  // delta H'
};

// The terms of two hues neither of which is missing (no chroma) nor opposite the other.
template <typename Real>
HueTerms<Real> hue_terms_between(const Real& a1, const Real& b1, const Real& c1, const Real& a2,
                                 const Real& b2, const Real& c2, const Real& cross) {
    const Real inverse1 = 1.0 / c1;
    const Real inverse2 = 1.0 / c2;
    // The mean hue halves the shorter arc: it points along the sum of the unit vectors.
    const Real sx = a1 * inverse1 + a2 * inverse2;
    const Real sy = b1 * inverse1 + b2 * inverse2;
    const Real inverse_length = 1.0 / root(sx * sx + sy * sy);
    // delta H' = 2 sqrt(c1 c2) sin(dh / 2), and 2 sin(dh / 2) is the length of the
    // difference of the unit vectors; its sign is that of dh.
    const Real dx = a1 * inverse1 - a2 * inverse2;
    const Real dy = b1 * inverse1 - b2 * inverse2;
    return {sx * inverse_length, sy * inverse_length,
            signed_by(cross, root(c1 * c2 * (dx * dx + dy * dy)))};
}

double to_turn(double degrees) {
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

HueTerms<double> hue_terms(double a1, double b1, double c1, double a2, double b2, double c2) {
    HueTerms<double> hue{1.0, 0.0, 0.0};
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
    if (cross == 0.0 && a1 * a2 + b1 * b2 < 0.0) {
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
    return hue_terms_between(a1, b1, c1, a2, b2, c2, cross);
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
template <typename Real>
Real hue_weighting(const Real& c, const Real& s) {
    constexpr double kCos30 = 0.8660254037844387;
    constexpr double kCos6 = 0.9945218953682733;
    constexpr double kSin6 = 0.10452846326765347;
    constexpr double kCos63 = 0.45399049973954675;
    constexpr double kSin63 = 0.8910065241883679;
    const Real cos2 = c * c - s * s;
    const Real sin2 = 2.0 * s * c;
    const Real cos3 = c * (4.0 * c * c - 3.0);
    const Real sin3 = s * (3.0 - 4.0 * s * s);
    const Real cos4 = cos2 * cos2 - sin2 * sin2;
    const Real sin4 = 2.0 * sin2 * cos2;
    return 1.0 - 0.17 * (c * kCos30 + s * 0.5) + 0.24 * cos2 +
           0.32 * (cos3 * kCos6 - sin3 * kSin6) - 0.20 * (cos4 * kCos63 + sin4 * kSin63);
}

// A colour as the formula takes it, of one pair or of lanes of them.
template <typename Real>
struct PointOf {
    Real l, a, b, chroma;
};

// The formula, with the hue terms of the primed a'b' vectors from hue_of(a1, b1, c1, a2, b2,
// c2, cross) and the blue region's rotation from rotation_of(cos, sin) of the mean hue.
template <typename Real, typename HueOf, typename RotationOf>
Real difference_squared(const PointOf<Real>& x, const PointOf<Real>& y, HueOf hue_of,
                        RotationOf rotation_of) {
    const Real g = 0.5 * (1.0 - chroma_weight((x.chroma + y.chroma) / 2.0));
    const Real a1 = (1.0 + g) * x.a;
    const Real a2 = (1.0 + g) * y.a;
    const Real& b1 = x.b;
    const Real& b2 = y.b;
    const Real c1 = root(a1 * a1 + b1 * b1);
    const Real c2 = root(a2 * a2 + b2 * b2);
    const HueTerms<Real> hue = hue_of(a1, b1, c1, a2, b2, c2, a1 * b2 - b1 * a2);

    const Real l_offset = (x.l + y.l) / 2.0 - 50.0;
    const Real l_offset2 = l_offset * l_offset;
    const Real sl = 1.0 + 0.015 * l_offset2 / root(20.0 + l_offset2);
    const Real c_mean = (c1 + c2) / 2.0;
    const Real sc = 1.0 + 0.045 * c_mean;
    const Real sh = 1.0 + 0.015 * c_mean * hue_weighting(hue.cos_mean, hue.sin_mean);
    const Real rt = -rotation_of(hue.cos_mean, hue.sin_mean) * 2.0 * chroma_weight(c_mean);

    const Real dl = (y.l - x.l) / sl;
    const Real dc = (c2 - c1) / sc;
    const Real dh = hue.difference / sh;
    return dl * dl + dc * dc + dh * dh + rt * dc * dh;
}

PointOf<double> point_of(const LabPoint& p) {
    return {p.lab.l, p.lab.a, p.lab.b, p.chroma};
}

double difference_of(double squared) {
    return std::sqrt(std::max(0.0, squared));
}

constexpr size_t kLaneCount = 4;
using PairLanes = Lanes<kLaneCount>;

// Pairs `first` to `first + kLaneCount` side by side.
void difference_of_lanes(std::span<const LabColour> x, std::span<const LabColour> y, size_t first,
                         std::span<double> out) {
    PointOf<PairLanes> px;
    PointOf<PairLanes> py;
    for (size_t i = 0; i < kLaneCount; ++i) {
        px.l.at[i] = x[first + i].l;
        px.a.at[i] = x[first + i].a;
        px.b.at[i] = x[first + i].b;
        py.l.at[i] = y[first + i].l;
        py.a.at[i] = y[first + i].a;
        py.b.at[i] = y[first + i].b;
    }
    // lab_point's chroma.
    px.chroma = root(px.a * px.a + px.b * px.b);
    py.chroma = root(py.a * py.a + py.b * py.b);
    // A lane whose primed hues are missing (no chroma) or opposite takes the formula's own rules
    // for them, as do the others whose cross product is 0.
    const auto hue_of = [](const PairLanes& a1, const PairLanes& b1, const PairLanes& c1,
                           const PairLanes& a2, const PairLanes& b2, const PairLanes& c2,
                           const PairLanes& cross) {
        HueTerms<PairLanes> hue = hue_terms_between(a1, b1, c1, a2, b2, c2, cross);
        for (size_t i = 0; i < kLaneCount; ++i) {
            if (c1.at[i] == 0.0 || c2.at[i] == 0.0 || cross.at[i] == 0.0) {
                const HueTerms<double> one =
                    hue_terms(a1.at[i], b1.at[i], c1.at[i], a2.at[i], b2.at[i], c2.at[i]);
                hue.cos_mean.at[i] = one.cos_mean;
                hue.sin_mean.at[i] = one.sin_mean;
                hue.difference.at[i] = one.difference;
            }
        }
        return hue;
    };
    const auto rotation_of = [](const PairLanes& cos_mean, const PairLanes& sin_mean) {
        return lane_by_lane(cos_mean, sin_mean, rotation_sine);
    };
    const PairLanes difference =
        lane_by_lane(difference_squared(px, py, hue_of, rotation_of), 0.0,
                     [](double squared, double) { return difference_of(squared); });
    std::copy(difference.at.begin(), difference.at.end(), out.begin() + first);
}

}  // namespace

LabPoint lab_point(const LabColour& lab) {
    return {lab, std::sqrt(lab.a * lab.a + lab.b * lab.b)};
}

double ciede2000_squared(const LabPoint& x, const LabPoint& y) {
    return difference_squared(
        point_of(x), point_of(y),
        [](double a1, double b1, double c1, double a2, double b2, double c2, double) {
            return hue_terms(a1, b1, c1, a2, b2, c2);
        },
        rotation_sine);
}

double ciede2000(const LabColour& x, const LabColour& y) {
    return difference_of(ciede2000_squared(lab_point(x), lab_point(y)));
}

void ciede2000_of_pairs(std::span<const LabColour> x, std::span<const LabColour> y,
                        std::span<double> out) {
    const size_t count = std::min({x.size(), y.size(), out.size()});
    size_t i = 0;
    for (; i + kLaneCount <= count; i += kLaneCount) {
        difference_of_lanes(x, y, i, out);
    }
    for (; i < count; ++i) {
        out[i] = ciede2000(x[i], y[i]);
    }
}

}  // namespace walsmith
