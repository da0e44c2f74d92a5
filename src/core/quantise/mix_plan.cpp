// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/quantise/mix_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/perceptual/cie_lab.h"
#include "core/perceptual/picture_difference.h"

namespace walsmith {

namespace {

using Vector = std::array<double, 3>;
using Matrix = std::array<double, 9>;  // row major

// Candidates are the entries nearest by eye within this much of the nearest: far enough to
// surround most colours, near enough that no dot stands out from its area (the dots of
// error diffusion over the whole palette lie about as far; measured with bench/quality).
constexpr double kReach = 8.0;
constexpr size_t kScreened = 48;  // the nearest in L*a*b* distance, measured by CIEDE2000
// The mix is searched among this many of them: enough that entries on every side of the colour
// take part, not only the cluster nearest it (a dark teal is surrounded by greys and olives
// nearest, and needs the blues beyond them).
constexpr size_t kSearched = 32;
// The weight of the mix's spread against its distance from the colour: a little, so that of
// mixes that reach the colour alike the most compact wins.
constexpr double kSpread = 0.05;
constexpr int kSteps = 40;
constexpr double kInMix = 1e-6;  // a weight above this puts the entry in the mix

Vector linear_of(uint8_t r, uint8_t g, uint8_t b) {
    return {kSrgbLinear[r], kSrgbLinear[g], kSrgbLinear[b]};
}

Vector times(const Matrix& m, const Vector& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

double dot(const Vector& a, const Vector& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The metric's quadratic form, G (xx, xy, xz, yy, yz, zz), of a difference.
double form(const std::array<double, 6>& g, const Vector& d) {
    return g[0] * d[0] * d[0] + g[3] * d[1] * d[1] + g[5] * d[2] * d[2] +
           2.0 * (g[1] * d[0] * d[1] + g[2] * d[0] * d[2] + g[4] * d[1] * d[2]);
}

// G times a vector.
Vector form_times(const std::array<double, 6>& g, const Vector& v) {
    return {g[0] * v[0] + g[1] * v[1] + g[2] * v[2], g[1] * v[0] + g[3] * v[1] + g[4] * v[2],
            g[2] * v[0] + g[4] * v[1] + g[5] * v[2]};
}

// The CIEDE2000 difference squared near `c`, as a quadratic form of linear differences, from
// small steps along each channel and pair of channels.
Matrix perceptual_form(const Vector& c) {
    constexpr double kStep = 1e-3;
    const LabColour base = lab_from_linear(c[0], c[1], c[2]);
    const auto squared = [&](const Vector& step) {
        const double d = ciede2000(
            base, lab_from_linear(std::max(0.0, c[0] + step[0]), std::max(0.0, c[1] + step[1]),
                                  std::max(0.0, c[2] + step[2])));
        return d * d / (kStep * kStep);
    };
    Matrix g{};
    std::array<double, 3> along{};
    for (size_t i = 0; i < 3; ++i) {
        Vector step{};
        step[i] = kStep;
        along[i] = squared(step);
        g[i * 4] = along[i];
    }
    for (const auto& [i, j] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
        Vector step{};
        step[static_cast<size_t>(i)] = kStep;
        step[static_cast<size_t>(j)] = kStep;
        const double both =
            (squared(step) - along[static_cast<size_t>(i)] - along[static_cast<size_t>(j)]) / 2.0;
        g[static_cast<size_t>(i * 3 + j)] = g[static_cast<size_t>(j * 3 + i)] = both;
    }
    return g;
}

// RGB distance near `c`, in linear light: per channel the square of the 8-bit steps per unit
// of light there, from the committed table of the codes' light.
Matrix rgb_form(uint8_t r, uint8_t g, uint8_t b) {
    Matrix form{};
    const uint8_t codes[3] = {r, g, b};
    for (size_t i = 0; i < 3; ++i) {
        const int code = codes[i];
        const int low = std::max(code - 1, 0);
        const int high = std::min(code + 1, 255);
        const double steps = (high - low) / (kSrgbLinear[static_cast<size_t>(high)] -
                                             kSrgbLinear[static_cast<size_t>(low)]);
        form[i * 4] = steps * steps;
    }
    return form;
}

// M with M^T M = G, the form's root, made positive where steps too small left it flat: the
// mix's search measures in M's coordinates. The form is rebuilt from it, so the two agree.
Matrix root_of(Matrix& g) {
    Matrix l{};
    for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j <= i; ++j) {
            double s = g[i * 3 + j];
            for (size_t k = 0; k < j; ++k) {
                s -= l[i * 3 + k] * l[j * 3 + k];
            }
            if (i == j) {
                l[i * 3 + i] = std::sqrt(std::max(s, 1e-12 + std::fabs(g[i * 4]) * 1e-6));
            } else {
                l[i * 3 + j] = s / l[j * 3 + j];
            }
        }
    }
    Matrix m{};
    for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j < 3; ++j) {
            m[i * 3 + j] = l[j * 3 + i];
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j < 3; ++j) {
            double s = 0.0;
            for (size_t k = 0; k < 3; ++k) {
                s += m[k * 3 + i] * m[k * 3 + j];
            }
            g[i * 3 + j] = s;
        }
    }
    return m;
}

std::array<double, 6> packed(const Matrix& g) {
    return {g[0], g[1], g[2], g[4], g[5], g[8]};
}

struct Candidates {
    std::vector<uint8_t> entries;  // by difference, the nearest first
    double nearest = 0.0;          // its difference
};

// The entries nearest the colour by eye, within reach, entry 255 never.
Candidates candidates_of(const MixPalette& palette, const LabColour& colour) {
    std::array<std::pair<double, uint8_t>, kPaletteEntries - 1> by_lab;
    for (size_t e = 0; e < by_lab.size(); ++e) {
        const LabColour& lab = palette.lab[e].lab;
        const double dl = lab.l - colour.l;
        const double da = lab.a - colour.a;
        const double db = lab.b - colour.b;
        by_lab[e] = {dl * dl + da * da + db * db, static_cast<uint8_t>(e)};
    }
    std::nth_element(by_lab.begin(), by_lab.begin() + kScreened, by_lab.end());
    std::array<std::pair<double, uint8_t>, kScreened> by_eye;
    for (size_t i = 0; i < kScreened; ++i) {
        by_eye[i] = {ciede2000(colour, palette.lab[by_lab[i].second].lab), by_lab[i].second};
    }
    std::sort(by_eye.begin(), by_eye.end());
    Candidates found;
    found.nearest = by_eye[0].first;
    const double reach = found.nearest + kReach;
    for (const auto& [difference, entry] : by_eye) {
        if (difference > reach || found.entries.size() == kSearched) {
            break;
        }
        found.entries.push_back(entry);
    }
    return found;
}

// The weights of the candidates (points `points`, in the metric's coordinates) whose mix is
// nearest `target`, a little compactness counting too: f(w) = |t - b|^2 + s^2 (sum w_i |a_i|^2 -
// |t|^2) with t = sum w_i a_i, minimised over the simplex by Frank and Wolfe's steps with away
// steps (which drop a vertex the mix no longer needs), each an exact line search. `start`
// holds the weights to begin from.
std::vector<double> mix_weights(const std::vector<Vector>& points, const Vector& target,
                                std::vector<double> weights) {
    const size_t n = points.size();
    constexpr double kSpread2 = kSpread * kSpread;
    std::vector<double> squares(n);
    for (size_t i = 0; i < n; ++i) {
        squares[i] = dot(points[i], points[i]);
    }
    Vector mix{};
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < 3; ++k) {
            mix[k] += weights[i] * points[i][k];
        }
    }
    std::vector<double> slopes(n);
    for (int step = 0; step < kSteps; ++step) {
        // The gradient: 2 (1 - s^2) a_i . t - 2 a_i . b + s^2 |a_i|^2.
        size_t toward = 0;
        size_t away = n;
        for (size_t i = 0; i < n; ++i) {
            slopes[i] = 2.0 * (1.0 - kSpread2) * dot(points[i], mix) -
                        2.0 * dot(points[i], target) + kSpread2 * squares[i];
            if (slopes[i] < slopes[toward]) {
                toward = i;
            }
            if (weights[i] > 0.0 && (away == n || slopes[i] > slopes[away])) {
                away = i;
            }
        }
        double at_mix = 0.0;
        for (size_t i = 0; i < n; ++i) {
            at_mix += weights[i] * slopes[i];
        }
        const double toward_gap = at_mix - slopes[toward];
        const double away_gap = slopes[away] - at_mix;
        if (std::max(toward_gap, away_gap) <= 1e-13) {
            break;
        }
        // Along d: toward vertex s (d = e_s - w, steps up to 1) or away from vertex v (d = w -
        // e_v, steps up to w_v / (1 - w_v)).
        const bool forward = toward_gap >= away_gap;
        const size_t vertex = forward ? toward : away;
        const double sign = forward ? 1.0 : -1.0;
        Vector direction;
        for (size_t k = 0; k < 3; ++k) {
            direction[k] = sign * (points[vertex][k] - mix[k]);
        }
        const double limit = forward                 ? 1.0
                             : weights[vertex] < 1.0 ? weights[vertex] / (1.0 - weights[vertex])
                                                     : 1e300;
        const double curve = (1.0 - kSpread2) * dot(direction, direction);
        const double slope = forward ? -toward_gap : -away_gap;
        const double g = curve > 0.0 ? std::clamp(-slope / (2.0 * curve), 0.0, limit) : limit;
        if (g <= 0.0) {
            break;
        }
        for (size_t i = 0; i < n; ++i) {
            weights[i] *= forward ? 1.0 - g : 1.0 + g;
        }
        weights[vertex] += forward ? g : -g;
        if (weights[vertex] < 1e-15) {
            weights[vertex] = 0.0;
        }
        for (size_t k = 0; k < 3; ++k) {
            mix[k] += g * direction[k];
        }
    }
    return weights;
}

}  // namespace

MixPalette::MixPalette(const Palette& colours) : palette(colours) {
    for (size_t e = 0; e < kPaletteEntries; ++e) {
        linear[e] = linear_of(colours[e * 3], colours[e * 3 + 1], colours[e * 3 + 2]);
        lab[e] = lab_point(lab_from_srgb(colours[e * 3], colours[e * 3 + 1], colours[e * 3 + 2]));
    }
}

double rule_distance(const MixPalette& palette, MixRule rule, uint8_t r, uint8_t g, uint8_t b,
                     uint8_t entry) {
    if (rule == MixRule::rgb) {
        const int dr = r - palette.palette[size_t{entry} * 3];
        const int dg = g - palette.palette[size_t{entry} * 3 + 1];
        const int db = b - palette.palette[size_t{entry} * 3 + 2];
        return dr * dr + dg * dg + db * db;
    }
    const double d = ciede2000(lab_from_srgb(r, g, b), palette.lab[entry].lab);
    return d * d;
}

MixPlan plan_mix(const MixPalette& palette, uint8_t r, uint8_t g, uint8_t b, MixRule rule,
                 uint8_t own) {
    MixPlan plan;
    const Vector centre = linear_of(r, g, b);
    plan.centre = centre;
    const LabColour lab = lab_from_srgb(r, g, b);
    const Candidates candidates = candidates_of(palette, lab);
    const double own_difference = ciede2000(lab, palette.lab[own].lab);
    if (candidates.entries.size() < 2) {
        return plan;
    }
    // The mix is chosen by eye in both rules.
    Matrix eye = perceptual_form(centre);
    const Matrix root = root_of(eye);
    std::vector<Vector> points;
    for (const uint8_t entry : candidates.entries) {
        points.push_back(times(root, palette.linear[entry]));
    }
    std::vector<double> start(points.size(), 0.0);
    start[0] = 1.0;
    const std::vector<double> weights = mix_weights(points, times(root, centre), start);
    Vector reached{};
    for (size_t i = 0; i < points.size(); ++i) {
        for (size_t k = 0; k < 3; ++k) {
            reached[k] += weights[i] * palette.linear[candidates.entries[i]][k];
        }
    }
    if (ciede2000(lab, lab_from_linear(reached[0], reached[1], reached[2])) > own_difference) {
        return plan;
    }
    for (size_t k = 0; k < 3; ++k) {
        plan.offset[k] = reached[k] - centre[k];
    }
    // The entries of the mix, the nearest first.
    for (size_t i = 0; i < points.size() && plan.count < kMixCandidates; ++i) {
        if (i == 0 || weights[i] > kInMix) {
            plan.entries[static_cast<size_t>(plan.count++)] = candidates.entries[i];
        }
    }
    // The RGB rule's nearest is always a candidate.
    Matrix measure = eye;
    if (rule == MixRule::rgb) {
        if (std::find(plan.entries.begin(), plan.entries.begin() + plan.count, own) ==
                plan.entries.begin() + plan.count &&
            plan.count < kMixCandidates) {
            plan.entries[static_cast<size_t>(plan.count++)] = own;
        }
        measure = rgb_form(r, g, b);
    }
    plan.metric = packed(measure);
    for (MixGroup& four : plan.groups) {
        four.distance.fill(std::numeric_limits<float>::infinity());
    }
    for (size_t i = 0; i < static_cast<size_t>(plan.count); ++i) {
        const uint8_t entry = plan.entries[i];
        const Vector& e = palette.linear[entry];
        const Vector slope =
            form_times(plan.metric, {centre[0] - e[0], centre[1] - e[1], centre[2] - e[2]});
        MixGroup& four = plan.groups[i / 4];
        const size_t lane = i % 4;
        four.distance[lane] = static_cast<float>(rule_distance(palette, rule, r, g, b, entry));
        four.slope_red[lane] = static_cast<float>(2.0 * slope[0]);
        four.slope_green[lane] = static_cast<float>(2.0 * slope[1]);
        four.slope_blue[lane] = static_cast<float>(2.0 * slope[2]);
    }
    plan.mixes = true;
    return plan;
}

OwnScore own_score(const MixPalette& palette, const MixPlan& plan, const Vector& linear,
                   uint8_t own, double own_distance) {
    const Vector& o = palette.linear[own];
    const Vector q = form_times(
        plan.metric, {plan.centre[0] - o[0], plan.centre[1] - o[1], plan.centre[2] - o[2]});
    const Vector from{linear[0] - plan.centre[0], linear[1] - plan.centre[1],
                      linear[2] - plan.centre[2]};
    OwnScore score;
    score.own = own;
    for (size_t k = 0; k < 3; ++k) {
        score.slope[k] = 2.0 * q[k];
    }
    score.base = own_distance - form(plan.metric, from) - dot(score.slope, from);
    return score;
}

double simulate_mix(const MixPalette& palette, const MixPlan& plan, MixRule rule, uint8_t r,
                    uint8_t g, uint8_t b, uint8_t own, int strength, uint32_t side) {
    const Vector colour = linear_of(r, g, b);
    const double share = strength / 100.0;
    const OwnScore own_terms =
        own_score(palette, plan, colour, own, rule_distance(palette, rule, r, g, b, own));
    std::vector<uint8_t> source(side * side * 3);
    std::vector<uint8_t> result(side * side * 3);
    std::vector<Vector> here(side + 2, Vector{});
    std::vector<Vector> below(side + 2, Vector{});
    for (uint32_t y = 0; y < side; ++y) {
        const bool forward = y % 2 == 0;
        const int ahead = forward ? 1 : -1;
        for (uint32_t step = 0; step < side; ++step) {
            const uint32_t x = forward ? step : side - 1 - step;
            const Vector& carried = here[x + 1];
            Vector wanted;
            for (size_t k = 0; k < 3; ++k) {
                wanted[k] = colour[k] + share * plan.offset[k] + carried[k];
            }
            const uint8_t entry = mix_choice(plan, own_terms, wanted);
            const size_t at = (size_t{y} * side + x) * 3;
            source[at] = r;
            source[at + 1] = g;
            source[at + 2] = b;
            std::copy_n(&palette.palette[size_t{entry} * 3], 3, &result[at]);
            spread_error(here.data(), below.data(), static_cast<ptrdiff_t>(x) + 1, ahead, wanted,
                         palette.linear[entry], share);
        }
        std::swap(here, below);
        std::fill(below.begin(), below.end(), Vector{});
    }
    const std::vector<uint8_t> compared(side * side, 1);
    return picture_difference(source, result, compared, side, side).blurred_delta_e;
}

}  // namespace walsmith
