// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/perceptual/perceptual_grid.h"

#include <algorithm>
#include <cmath>

#include "core/perceptual/cie_lab.h"
#include "core/perceptual/portable_math.h"

namespace walsmith {

namespace {

// A closed interval of reals.
struct Span {
    double low = 0.0;
    double high = 0.0;
};

Span product(Span x, Span y) {
    const double p[] = {x.low * y.low, x.low * y.high, x.high * y.low, x.high * y.high};
    return {*std::min_element(p, p + 4), *std::max_element(p, p + 4)};
}

Span scaled(Span x, double k) {
    return k >= 0.0 ? Span{x.low * k, x.high * k} : Span{x.high * k, x.low * k};
}

// The least and greatest magnitude of a value of the span.
Span magnitude(Span x) {
    if (x.low <= 0.0 && x.high >= 0.0) {
        return {0.0, std::max(-x.low, x.high)};
    }
    return {std::min(std::fabs(x.low), std::fabs(x.high)),
            std::max(std::fabs(x.low), std::fabs(x.high))};
}

// A span divided by a span of positive numbers.
Span divided(Span x, Span positive) {
    return {x.low / (x.low >= 0.0 ? positive.high : positive.low),
            x.high / (x.high >= 0.0 ? positive.low : positive.high)};
}

// The nearest and farthest distance from the origin of a point of the box a x b.
Span norm_of_box(Span a, Span b) {
    const Span ma = magnitude(a);
    const Span mb = magnitude(b);
    return {std::sqrt(ma.low * ma.low + mb.low * mb.low),
            std::sqrt(ma.high * ma.high + mb.high * mb.high)};
}

// An arc of hue angles in degrees: from `start` through `width` (360: every hue).
struct Arc {
    double start = 0.0;
    double width = 360.0;
};

bool full(const Arc& arc) {
    return arc.width >= 360.0;
}

// The angle minus the nearest multiple of 360: in [-180, 180].
double wrapped(double degrees) {
    return degrees - 360.0 * std::floor(degrees / 360.0 + 0.5);
}

// The hues of the points of the box a x b; every hue when it holds the origin.
Arc hues_of_box(Span a, Span b) {
    if (a.low <= 0.0 && a.high >= 0.0 && b.low <= 0.0 && b.high >= 0.0) {
        return {};
    }
    // Seen from the origin the box spans less than a half turn: measure its corners from the
    // direction of its middle.
    const double middle = portable_atan2_degrees((b.low + b.high) / 2.0, (a.low + a.high) / 2.0);
    double least = 0.0;
    double most = 0.0;
    for (const double x : {a.low, a.high}) {
        for (const double y : {b.low, b.high}) {
            const double offset = wrapped(portable_atan2_degrees(y, x) - middle);
            least = std::min(least, offset);
            most = std::max(most, offset);
        }
    }
    return {middle + least, most - least};
}

// The differences y - x of hues x of `from` and y of `to`, taken the short way round, in
// (-180, 180]: their magnitudes, and whether they all have one sign.
struct HueDifferences {
    Span size;              // degrees, 0 to 180
    int sign = 0;           // +1 or -1 when every difference has that sign; 0 otherwise
    bool opposite = false;  // some pair of hues may be half a turn apart
};

HueDifferences hue_differences(const Arc& from, const Arc& to) {
    HueDifferences result;
    const double width = from.width + to.width;
    if (width >= 360.0) {
        result.size = {0.0, 180.0};
        result.opposite = true;
        return result;
    }
    const double low = wrapped(to.start - from.start - from.width);
    const double high = low + width;  // below 540
    result.opposite = low <= -180.0 || high >= 180.0;
    const bool crosses_zero = low <= 0.0 && high >= 0.0;
    const bool crosses_turn = high >= 360.0;
    const auto size_of = [](double d) { return std::fabs(wrapped(d)); };
    result.size.low = crosses_zero || crosses_turn ? 0.0 : std::min(size_of(low), size_of(high));
    result.size.high = result.opposite ? 180.0 : std::max(size_of(low), size_of(high));
    if (!crosses_zero && !crosses_turn && !result.opposite) {
        result.sign = low > 0.0 ? 1 : -1;
    }
    return result;
}

// The mean hues of the pairs: halfway along the short way round. Where two hues may be
// half a turn apart the mean jumps by half a turn, and every hue is taken.
Arc mean_hues(const Arc& from, const Arc& to, const HueDifferences& differences) {
    if (full(from) || full(to) || differences.opposite) {
        return {};
    }
    // `to` moved by whole turns to lie within half a turn of `from`.
    const double centre = from.start + from.width / 2.0;
    const double to_start = centre + wrapped(to.start + to.width / 2.0 - centre) - to.width / 2.0;
    return {(from.start + to_start) / 2.0, (from.width + to.width) / 2.0};
}

// The hue weighting T and the rotation angle of the blue region over each degree of mean hue
// [k, k + 1), from samples 1/16 degree apart widened by what the slope allows between them.
struct HueBounds {
    std::array<Span, 360> weighting;
    std::array<Span, 360> rotation;
    Span all_weighting{1e300, -1e300};  // over every hue
    Span all_rotation{1e300, -1e300};
};

double weighting_at(double h) {
    return 1.0 - 0.17 * portable_cos_degrees(h - 30.0) + 0.24 * portable_cos_degrees(2.0 * h) +
           0.32 * portable_cos_degrees(3.0 * h + 6.0) - 0.20 * portable_cos_degrees(4.0 * h - 63.0);
}

double rotation_at(double h) {
    const double offset = (h - 275.0) / 25.0;
    return 30.0 * portable_exp(-offset * offset);
}

const HueBounds& hue_bounds() {
    static const HueBounds bounds = [] {
        // |T'| <= (0.17 + 0.48 + 0.96 + 0.80) pi / 180 per degree; the rotation's slope is at
        // most 30 * 2 / 25 * max(x exp(-x^2)) < 1.03 degrees per degree.
        constexpr double kSteps = 16.0;
        constexpr double kWeightingSlack = 2.41 * 0.0174533 / kSteps / 2.0 + 1e-9;
        constexpr double kRotationSlack = 1.03 / kSteps / 2.0 + 1e-9;
        HueBounds result;
        for (int degree = 0; degree < 360; ++degree) {
            Span t{1e300, -1e300};
            Span r{1e300, -1e300};
            for (int step = 0; step <= kSteps; ++step) {
                const double h = degree + step / kSteps;
                t = {std::min(t.low, weighting_at(h)), std::max(t.high, weighting_at(h))};
                r = {std::min(r.low, rotation_at(h)), std::max(r.high, rotation_at(h))};
            }
            result.weighting[degree] = {t.low - kWeightingSlack, t.high + kWeightingSlack};
            result.rotation[degree] = {std::max(0.0, r.low - kRotationSlack),
                                       std::min(30.0, r.high + kRotationSlack)};
            result.all_weighting = {
                std::min(result.all_weighting.low, result.weighting[degree].low),
                std::max(result.all_weighting.high, result.weighting[degree].high)};
            result.all_rotation = {
                std::min(result.all_rotation.low, result.rotation[degree].low),
                std::max(result.all_rotation.high, result.rotation[degree].high)};
        }
        return result;
    }();
    return bounds;
}

// T and the rotation angle over the mean hues of an arc.
void hue_terms_over(const Arc& arc, Span& weighting, Span& rotation) {
    const HueBounds& bounds = hue_bounds();
    if (arc.width >= 359.0) {
        weighting = bounds.all_weighting;
        rotation = bounds.all_rotation;
        return;
    }
    const int first = static_cast<int>(std::floor(arc.start));
    const int last = static_cast<int>(std::floor(arc.start + arc.width));
    weighting = {1e300, -1e300};
    rotation = {1e300, -1e300};
    for (int degree = first; degree <= last; ++degree) {
        const int bucket = ((degree % 360) + 360) % 360;
        weighting = {std::min(weighting.low, bounds.weighting[bucket].low),
                     std::max(weighting.high, bounds.weighting[bucket].high)};
        rotation = {std::min(rotation.low, bounds.rotation[bucket].low),
                    std::max(rotation.high, bounds.rotation[bucket].high)};
    }
}

constexpr double kPow25To7 = 6103515625.0;

double chroma_weight(double c) {
    const double c2 = c * c;
    const double c7 = c2 * c2 * c2 * c;
    return std::sqrt(c7 / (c7 + kPow25To7));
}

double lightness_weight(double distance_from_50) {
    const double d2 = distance_from_50 * distance_from_50;
    return 1.0 + 0.015 * d2 / std::sqrt(20.0 + d2);
}

// The L*a*b* colours of a box of 8-bit sRGB colours lie in the box this gives, found from
// the box in linear light: L* grows with each channel, so its ends are two corners; a* and
// b* are followed channel by channel through the signs of their slopes over the box.
struct LabBox {
    Span l, a, b;
};

double f_slope(double t) {
    constexpr double kEdge = 216.0 / 24389.0;
    if (t <= kEdge) {
        return 841.0 / 108.0;
    }
    const double root = portable_cbrt(t);
    return 1.0 / (3.0 * root * root);
}

constexpr const auto& kToXyz = kSrgbToXyz;
constexpr const auto& kWhite = kSrgbWhite;

// The range of coordinate `which` (1: a*, 2: b*) of lab_from_linear over the box, given
// the spans of its slopes along each channel.
Span coordinate_range(const std::array<Span, 3>& box, const std::array<Span, 3>& slopes,
                      int which) {
    // A channel whose slope has one sign over the box reaches each end of the range at one
    // end of its own span; the others are tried at both ends, with what the slope can add
    // between them.
    double slack = 0.0;
    Span range{1e300, -1e300};
    for (int mask = 0; mask < 8; ++mask) {
        std::array<double, 3> lowest{};
        std::array<double, 3> highest{};
        bool repeated = false;
        for (int c = 0; c < 3; ++c) {
            const bool upper = (mask >> c) & 1;
            const Span s = slopes[static_cast<size_t>(c)];
            const Span x = box[static_cast<size_t>(c)];
            if (s.low >= 0.0 || s.high <= 0.0) {
                // Fixed ends: only the first of the masks that differ in this bit counts.
                repeated = repeated || upper;
                const bool rising = s.low >= 0.0;
                lowest[static_cast<size_t>(c)] = rising ? x.low : x.high;
                highest[static_cast<size_t>(c)] = rising ? x.high : x.low;
            } else {
                lowest[static_cast<size_t>(c)] = highest[static_cast<size_t>(c)] =
                    upper ? x.high : x.low;
            }
        }
        if (repeated) {
            continue;
        }
        const LabColour low = lab_from_linear(lowest[0], lowest[1], lowest[2]);
        const LabColour high = lab_from_linear(highest[0], highest[1], highest[2]);
        range.low = std::min(range.low, which == 1 ? low.a : low.b);
        range.high = std::max(range.high, which == 1 ? high.a : high.b);
    }
    for (int c = 0; c < 3; ++c) {
        const Span s = slopes[static_cast<size_t>(c)];
        if (s.low < 0.0 && s.high > 0.0) {
            const Span x = box[static_cast<size_t>(c)];
            slack += std::max(-s.low, s.high) * (x.high - x.low) / 2.0;
        }
    }
    return {range.low - slack, range.high + slack};
}

LabBox lab_box(const std::array<uint8_t, 3>& low, const std::array<uint8_t, 3>& high) {
    const std::array<Span, 3> box = {Span{kSrgbLinear[low[0]], kSrgbLinear[high[0]]},
                                     Span{kSrgbLinear[low[1]], kSrgbLinear[high[1]]},
                                     Span{kSrgbLinear[low[2]], kSrgbLinear[high[2]]}};
    // The spans of the slopes of f(X/Xn), f(Y/Yn), f(Z/Zn): f' falls as its argument grows.
    std::array<Span, 3> f_slopes;
    for (size_t i = 0; i < 3; ++i) {
        const double t_low =
            (kToXyz[i][0] * box[0].low + kToXyz[i][1] * box[1].low + kToXyz[i][2] * box[2].low) /
            kWhite[i];
        const double t_high =
            (kToXyz[i][0] * box[0].high + kToXyz[i][1] * box[1].high + kToXyz[i][2] * box[2].high) /
            kWhite[i];
        f_slopes[i] = {f_slope(t_high), f_slope(t_low)};
    }
    // a* = 500 (fx - fy), b* = 200 (fy - fz), along each channel c.
    std::array<Span, 3> a_slopes;
    std::array<Span, 3> b_slopes;
    for (size_t c = 0; c < 3; ++c) {
        const double kx = kToXyz[0][c] / kWhite[0];
        const double ky = kToXyz[1][c] / kWhite[1];
        const double kz = kToXyz[2][c] / kWhite[2];
        a_slopes[c] = {500.0 * (f_slopes[0].low * kx - f_slopes[1].high * ky),
                       500.0 * (f_slopes[0].high * kx - f_slopes[1].low * ky)};
        b_slopes[c] = {200.0 * (f_slopes[1].low * ky - f_slopes[2].high * kz),
                       200.0 * (f_slopes[1].high * ky - f_slopes[2].low * kz)};
    }
    constexpr double kMargin = 1e-9;
    LabBox result;
    const LabColour darkest = lab_from_linear(box[0].low, box[1].low, box[2].low);
    const LabColour lightest = lab_from_linear(box[0].high, box[1].high, box[2].high);
    result.l = {darkest.l - kMargin, lightest.l + kMargin};
    const Span a = coordinate_range(box, a_slopes, 1);
    const Span b = coordinate_range(box, b_slopes, 2);
    result.a = {a.low - kMargin, a.high + kMargin};
    result.b = {b.low - kMargin, b.high + kMargin};
    return result;
}

// The least and greatest of q = x^2 + y^2 + rho x y over the box x X y and rho in `rho`
// (|rho| < 2, so q is convex in (x, y)).
Span quadratic_range(Span x, Span y, Span rho) {
    const auto q = [](double x0, double y0, double r) { return x0 * x0 + y0 * y0 + r * x0 * y0; };
    double least = 1e300;
    double most = 0.0;
    for (const double r : {rho.low, rho.high}) {
        for (const double x0 : {x.low, x.high}) {
            for (const double y0 : {y.low, y.high}) {
                most = std::max(most, q(x0, y0, r));
            }
        }
        if (x.low <= 0.0 && x.high >= 0.0 && y.low <= 0.0 && y.high >= 0.0) {
            least = 0.0;
            continue;
        }
        // Otherwise on an edge, where q is a parabola in the other coordinate.
        for (const double x0 : {x.low, x.high}) {
            least = std::min(least, q(x0, std::clamp(-r * x0 / 2.0, y.low, y.high), r));
        }
        for (const double y0 : {y.low, y.high}) {
            least = std::min(least, q(std::clamp(-r * y0 / 2.0, x.low, x.high), y0, r));
        }
    }
    return {least, most};
}

// Bounds of ciede2000_squared(x, entry) over the colours x of the box, and the weights of
// the lower bound that a search for one colour of the box computes cheaply (see
// CellCandidate).
struct EntryBounds {
    Span difference;
    CellCandidate candidate;
};

// Floats on either side of a span, for the bounds of CellCandidate: 1e-6 out covers the
// conversion and the rounding of what the bounds leave out.
std::array<float, 2> floats_around(Span span) {
    return {static_cast<float>(span.low * (1.0 - 1e-6)),
            static_cast<float>(span.high * (1.0 + 1e-6))};
}

EntryBounds difference_bounds(const LabBox& box, Span box_chroma, const LabPoint& entry) {
    const LabColour& e = entry.lab;
    // G of the mean chroma falls as the chroma grows; a' = (1 + G) a.
    const Span c_mean = {(box_chroma.low + entry.chroma) / 2.0,
                         (box_chroma.high + entry.chroma) / 2.0};
    const Span stretch = {1.0 + 0.5 * (1.0 - chroma_weight(c_mean.high)),
                          1.0 + 0.5 * (1.0 - chroma_weight(c_mean.low))};
    const Span a1 = product(stretch, box.a);
    const Span a2 = scaled(stretch, e.a);
    const Span c1 = norm_of_box(a1, box.b);
    const Span c2 = norm_of_box(a2, {e.b, e.b});
    const Span dc = {c2.low - c1.high, c2.high - c1.low};

    // The hue difference and the mean hue. A colour without chroma has none of its own: the
    // mean is the other colour's hue and the difference is 0.
    const Arc hues1 = hues_of_box(a1, box.b);
    Span dh{0.0, 0.0};
    Arc means;
    if (e.a == 0.0 && e.b == 0.0) {
        means = hues1;
    } else {
        const Arc hues2 = hues_of_box(a2, {e.b, e.b});
        const HueDifferences differences = hue_differences(hues1, hues2);
        means = mean_hues(hues1, hues2, differences);
        const double low =
            2.0 * std::sqrt(c1.low * c2.low) * portable_sin_degrees(differences.size.low / 2.0);
        const double high =
            2.0 * std::sqrt(c1.high * c2.high) * portable_sin_degrees(differences.size.high / 2.0);
        dh = differences.sign > 0   ? Span{low, high}
             : differences.sign < 0 ? Span{-high, -low}
                                    : Span{-high, high};
    }
    Span weighting;
    Span rotation;
    hue_terms_over(means, weighting, rotation);

    const Span l_offset =
        magnitude({(box.l.low + e.l) / 2.0 - 50.0, (box.l.high + e.l) / 2.0 - 50.0});
    const Span sl = {lightness_weight(l_offset.low), lightness_weight(l_offset.high)};
    const Span cp_mean = {(c1.low + c2.low) / 2.0, (c1.high + c2.high) / 2.0};
    const Span sc = {1.0 + 0.045 * cp_mean.low, 1.0 + 0.045 * cp_mean.high};
    const Span weighted = product(cp_mean, weighting);
    const Span sh = {1.0 + 0.015 * weighted.low, 1.0 + 0.015 * weighted.high};
    const Span rc = {2.0 * chroma_weight(cp_mean.low), 2.0 * chroma_weight(cp_mean.high)};
    const Span turn = {portable_sin_degrees(2.0 * rotation.low),
                       portable_sin_degrees(2.0 * rotation.high)};
    const Span rt = {-turn.high * rc.high, -turn.low * rc.low};

    const Span dl = magnitude({e.l - box.l.high, e.l - box.l.low});
    const Span zl = {dl.low / sl.high, dl.high / sl.low};
    const Span q = quadratic_range(divided(dc, sc), divided(dh, sh), rt);
    // Far wider than any rounding of the terms above or of the exact difference.
    constexpr double kRelative = 1e-9;
    constexpr double kAbsolute = 1e-9;
    EntryBounds bounds;
    bounds.difference = {(zl.low * zl.low + q.low) * (1.0 - kRelative) - kAbsolute,
                         (zl.high * zl.high + q.high) * (1.0 + kRelative) + kAbsolute};
    const auto inverse_squares = [](Span s) {
        return floats_around({1.0 / (s.high * s.high), 1.0 / (s.low * s.low)});
    };
    bounds.candidate.lightness = inverse_squares(sl);
    bounds.candidate.chroma = inverse_squares(sc);
    bounds.candidate.hue = inverse_squares(sh);
    bounds.candidate.turn = floats_around({1.0 + rt.low / 2.0, 1.0 - rt.low / 2.0});
    bounds.candidate.stretch =
        floats_around({stretch.low * stretch.low, stretch.high * stretch.high});
    bounds.candidate.own_chroma = floats_around(c2);
    return bounds;
}

}  // namespace

PerceptualGrid::PerceptualGrid(const Palette& palette) : exact_(exact_cell_lists(palette)) {
    for (size_t entry = 0; entry < entries_.size(); ++entry) {
        entries_[entry] = lab_point(
            lab_from_srgb(palette[entry * 3], palette[entry * 3 + 1], palette[entry * 3 + 2]));
    }
    whole_[0] = kPaletteEntries - 1;
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
        whole_[static_cast<size_t>(entry) + 1] = static_cast<uint8_t>(entry);
    }
    for (int level = 0; level < kLevels; ++level) {
        const size_t side = size_t{2} << level;
        const size_t cells = side * side * side;
        if (level == kFinest) {
            finest_ = std::make_unique<std::atomic<const FinestCell*>[]>(cells);
        } else {
            levels_[static_cast<size_t>(level)] =
                std::make_unique<std::atomic<const uint8_t*>[]>(cells);
        }
    }
}

PerceptualGrid::~PerceptualGrid() {
    for (int level = 0; level < kLevels; ++level) {
        const size_t side = size_t{2} << level;
        for (size_t cell = 0; cell < side * side * side; ++cell) {
            if (level == kFinest) {
                delete finest_[cell].load(std::memory_order_relaxed);
            } else {
                delete[] levels_[static_cast<size_t>(level)][cell].load(std::memory_order_relaxed);
            }
        }
    }
}

const uint8_t* PerceptualGrid::coarse(int level, int r, int g, int b) const {
    if (level < 0) {
        return whole_.data();
    }
    const uint8_t* list = levels_[static_cast<size_t>(level)][cell_index(level, r, g, b)].load(
        std::memory_order_acquire);
    return list != nullptr ? list : make_coarse(level, r, g, b);
}

FinestCell PerceptualGrid::winners(int level, int r, int g, int b) const {
    std::span<const uint8_t> candidates;
    const bool exact = exact_ && level == kFinest;
    if (exact) {
        candidates = exact_->cell(cell_index(level, r, g, b));
    } else {
        const uint8_t* parent = coarse(level - 1, r / 2, g / 2, b / 2);
        candidates = {parent + 1, size_t{parent[0]} + 1};
    }
    const size_t count = candidates.size();

    const int width = 128 >> level;
    const std::array<uint8_t, 3> low = {static_cast<uint8_t>(r * width),
                                        static_cast<uint8_t>(g * width),
                                        static_cast<uint8_t>(b * width)};
    const std::array<uint8_t, 3> high = {static_cast<uint8_t>(r * width + width - 1),
                                         static_cast<uint8_t>(g * width + width - 1),
                                         static_cast<uint8_t>(b * width + width - 1)};
    const LabBox box = lab_box(low, high);
    const Span chroma = norm_of_box(box.a, box.b);

    // An entry is kept while its least difference is no more than the greatest of some
    // entry: of any entry for the cutout index itself, of one below it for every other.
    std::array<EntryBounds, kPaletteEntries> bounds;
    double best = 1e300;
    double best_below_cutout = 1e300;
    for (size_t i = 0; i < count; ++i) {
        bounds[i] = difference_bounds(box, chroma, entries_[candidates[i]]);
        best = std::min(best, bounds[i].difference.high);
        if (candidates[i] != kCutoutIndex) {
            best_below_cutout = std::min(best_below_cutout, bounds[i].difference.high);
        }
    }
    FinestCell kept{{1e30f, 0.0f}, {}, nullptr};
    for (size_t i = 0; i < count; ++i) {
        const double limit = candidates[i] == kCutoutIndex ? best : best_below_cutout;
        if (exact || bounds[i].difference.low <= limit) {
            CellCandidate candidate = bounds[i].candidate;
            candidate.entry = candidates[i];
            const auto root = [](float square, double outwards) {
                return static_cast<float>(std::sqrt(double{square}) * outwards);
            };
            kept.stretch = {std::min(kept.stretch[0], root(candidate.stretch[0], 1.0 - 1e-6)),
                            std::max(kept.stretch[1], root(candidate.stretch[1], 1.0 + 1e-6))};
            kept.candidates.push_back(candidate);
        }
    }
    return kept;
}

const uint8_t* PerceptualGrid::make_coarse(int level, int r, int g, int b) const {
    const std::vector<CellCandidate> kept = winners(level, r, g, b).candidates;
    auto list = std::make_unique<uint8_t[]>(kept.size() + 1);
    list[0] = static_cast<uint8_t>(kept.size() - 1);
    for (size_t i = 0; i < kept.size(); ++i) {
        list[i + 1] = kept[i].entry;
    }
    std::atomic<const uint8_t*>& slot =
        levels_[static_cast<size_t>(level)][cell_index(level, r, g, b)];
    const uint8_t* expected = nullptr;
    if (slot.compare_exchange_strong(expected, list.get(), std::memory_order_acq_rel)) {
        return list.release();
    }
    return expected;  // another thread's, the same list
}

const FinestCell* PerceptualGrid::make_finest(int r, int g, int b) const {
    auto made = std::make_unique<FinestCell>(winners(kFinest, r, g, b));
    if (made->candidates.size() > 1) {
        made->found = std::make_unique<std::array<CellWinners, 2>>();
    }
    std::unique_ptr<const FinestCell> cell = std::move(made);
    std::atomic<const FinestCell*>& slot = finest_[cell_index(kFinest, r, g, b)];
    const FinestCell* expected = nullptr;
    if (slot.compare_exchange_strong(expected, cell.get(), std::memory_order_acq_rel)) {
        return cell.release();
    }
    return expected;
}

}  // namespace walsmith
