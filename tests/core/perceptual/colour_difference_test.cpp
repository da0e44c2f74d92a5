// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "core/perceptual/cie_lab.h"
#include "core/perceptual/ciede2000.h"
#include "core/perceptual/portable_math.h"

using namespace walsmith;

namespace {

// Library calls made at run time, not folded by the compiler with its own arithmetic.
double call(double (*function)(double), double x) {
    volatile double argument = x;
    return function(argument);
}

// The distance of two doubles in units in the last place.
int64_t ulps_apart(double a, double b) {
    // Maps doubles to integers so that neighbouring values are neighbouring integers, across zero
    // as well. Negative doubles have bit patterns that grow with magnitude, so they are mirrored:
    // -0.0 becomes 0 like +0.0, and the smallest negative value becomes -1.
    const auto ordered = [](double v) {
        const auto bits = std::bit_cast<int64_t>(v);
        return bits < 0 ? std::numeric_limits<int64_t>::min() - bits : bits;
    };
    // The difference cannot overflow for two values of the same sign, which is what the callers
    // compare.
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

constexpr double kRadians = std::numbers::pi / 180.0;

TEST(PortableMath, StaysWithinAFewUnitsOfTheLibrary) {
    // The fixed seed repeats the engine's sequence, but the standard leaves the distributions'
    // arithmetic open, so another library may test other values.
    std::mt19937_64 random(7);
    // Keeps the results within normal doubles: exp(700) is about 1e304 and exp(-700) about 1e-304.
    std::uniform_real_distribution<double> exponent(-700.0, 700.0);
    std::uniform_real_distribution<double> angle(-2000.0, 2000.0);
    std::uniform_real_distribution<double> coordinate(-150.0, 150.0);
    std::uniform_real_distribution<double> magnitude(-300.0, 300.0);
    int64_t exp_worst = 0;
    int64_t cbrt_worst = 0;
    double trig_worst = 0.0;
    double atan_worst = 0.0;
    for (int i = 0; i < 200000; ++i) {
        const double x = exponent(random);
        exp_worst = std::max(exp_worst, ulps_apart(portable_exp(x), call(std::exp, x)));
        // Drawing the power of ten spreads the arguments evenly over magnitudes from 1e-300 to
        // 1e300; the sign alternates because a cube root also takes negative arguments.
        const double c = std::pow(10.0, magnitude(random)) * (i % 2 == 0 ? 1.0 : -1.0);
        cbrt_worst = std::max(cbrt_worst, ulps_apart(portable_cbrt(c), call(std::cbrt, c)));
        // Angles in degrees lose their last bits to the conversion to radians either way;
        // what counts is the absolute error of a value of magnitude at most 1.
        const double d = angle(random);
        trig_worst =
            std::max(trig_worst, std::fabs(portable_sin_degrees(d) - call(std::sin, d * kRadians)));
        trig_worst =
            std::max(trig_worst, std::fabs(portable_cos_degrees(d) - call(std::cos, d * kRadians)));
        const double y = coordinate(random);
        const double z = coordinate(random);
        atan_worst = std::max(
            atan_worst, std::fabs(portable_atan2_degrees(y, z) - std::atan2(y, z) / kRadians));
    }
    // The worst errors are checked once after the loop, so a bad function gives one failure and
    // not up to 200000.
    EXPECT_LE(exp_worst, 4);
    EXPECT_LE(cbrt_worst, 4);
    EXPECT_LT(trig_worst, 1e-14);
    // Looser than the limit for sine and cosine because this result is in degrees: near 180 a
    // single unit in the last place is already about 2.8e-14.
    EXPECT_LT(atan_worst, 1e-12);
}

TEST(PortableMath, ExactWhereExactnessMatters) {
    EXPECT_EQ(portable_exp(0.0), 1.0);
    EXPECT_EQ(portable_sin_degrees(0.0), 0.0);
    EXPECT_EQ(portable_cos_degrees(0.0), 1.0);
    EXPECT_EQ(portable_atan2_degrees(0.0, 0.0), 0.0);
    // The arguments are y, then x, so this is the negative x axis, and it has to give +180 and not
    // -180.
    EXPECT_EQ(portable_atan2_degrees(0.0, -1.0), 180.0);
    EXPECT_EQ(portable_atan2_degrees(1.0, 0.0), 90.0);
    EXPECT_EQ(portable_atan2_degrees(-1.0, 0.0), -90.0);
    EXPECT_EQ(portable_cbrt(0.0), 0.0);
    EXPECT_EQ(portable_cbrt(27.0), 3.0);
    EXPECT_EQ(portable_cbrt(-0.125), -0.5);
    // 5e-320 is subnormal, below the smallest normal double of about 2.2e-308, where fewer
    // significant bits are left.
    EXPECT_EQ(portable_cbrt(5e-320), std::cbrt(5e-320));
}

// The bound the header derives: linear steps of 2^-7 of their start or less leave 3.40e-6 of
// the inverse root, and one correction 2e-16 of that, within a few roundings. Checked where
// each step is worst (its middle, where the line strays furthest), at its ends, either side
// of the octaves and the CIE's edge, and at random.
TEST(PortableMath, QuickCubeRootsStayWithinTheirBound) {
    const QuickCubeRoots& roots = quick_cube_roots();
    std::vector<double> points = {0x1p-7, 216.0 / 24389.0, 0.5, 1.0, std::nextafter(2.0, 0.0)};
    for (int octave = -7; octave < 1; ++octave) {
        for (int step = 0; step < 128; ++step) {
            const double start = std::ldexp(1.0 + step / 128.0, octave);
            const double next = std::ldexp(1.0 + (step + 1) / 128.0, octave);
            points.insert(points.end(), {start, std::nextafter(start, 0.0),
                                         std::nextafter(start, 4.0), (start + next) / 2.0});
        }
    }
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> t(0x1p-7, 2.0);
    for (int i = 0; i < 200000; ++i) {
        points.push_back(t(random));
    }
    double worst = 0.0;
    for (const double p : points) {
        if (p >= 0x1p-7 && p < 2.0) {
            worst = std::max(worst, std::fabs(roots.of(p) / call(std::cbrt, p) - 1.0));
        }
    }
    EXPECT_LT(worst, 1e-15);
}

// The figures' L*a*b* against lab_from_linear, whose table leaves 2e-12 in a cube root, and
// against the same formula with the C library's cube root.
TEST(CieLab, QuickLabIsTheExactLabToItsLastDigits) {
    const QuickCubeRoots& roots = quick_cube_roots();
    const auto by_library = [](double r, double g, double b) {
        return lab_through(r, g, b, [](double t) { return call(std::cbrt, t); });
    };
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> channel(0.0, 1.0);
    double from_exact = 0.0;
    double from_library = 0.0;
    for (int i = 0; i < 200000; ++i) {
        // Dark colours, whose X, Y or Z fall either side of the CIE's edge, a fifth of them.
        const double scale = i % 5 == 0 ? 0.02 : 1.0;
        const double r = channel(random) * scale;
        const double g = channel(random) * scale;
        const double b = channel(random) * scale;
        const LabColour quick = quick_lab_from_linear(roots, r, g, b);
        for (const auto& [other, worst] : {std::pair{lab_from_linear(r, g, b), &from_exact},
                                           std::pair{by_library(r, g, b), &from_library}}) {
            *worst = std::max({*worst, std::fabs(quick.l - other.l), std::fabs(quick.a - other.a),
                               std::fabs(quick.b - other.b)});
        }
    }
    EXPECT_LT(from_exact, 1e-9);
    EXPECT_LT(from_library, 1e-12);
    for (int v = 0; v < 256; ++v) {
        const LabColour grey =
            quick_lab_from_linear(roots, kSrgbLinear[v], kSrgbLinear[v], kSrgbLinear[v]);
        EXPECT_EQ(grey.a, 0.0);
        EXPECT_EQ(grey.b, 0.0);
    }
}

// The committed table is glibc's pow, as tools/make_srgb_table.py writes it.
TEST(SrgbTable, IsTheTransferFunctionByThisPlatformsPow) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the committed table is glibc's pow";
#endif
    for (int code = 0; code < 256; ++code) {
        const double v = code / 255.0;
        volatile double base = (v + 0.055) / 1.055;
        // The linear part ends between two codes: 10 / 255 = 0.0392 is divided by 12.92, while 11
        // / 255 = 0.0431 goes through pow.
        const double expected = v <= 0.04045 ? v / 12.92 : std::pow(base, 2.4);
        // Comparing bit patterns catches a difference in the last bit and also tells 0.0 from
        // -0.0.
        EXPECT_EQ(std::bit_cast<uint64_t>(kSrgbLinear[code]), std::bit_cast<uint64_t>(expected))
            << code;
    }
}

TEST(CieLab, KnownColours) {
    struct Case {
        uint8_t r, g, b;
        double l, a, bb;
    };
    // sRGB primaries and white under D65, to the precision they are usually quoted.
    const Case cases[] = {
        {255, 255, 255, 100.0, 0.0, 0.0},         {0, 0, 0, 0.0, 0.0, 0.0},
        {255, 0, 0, 53.2408, 80.0925, 67.2032},   {0, 255, 0, 87.7347, -86.1827, 83.1793},
        {0, 0, 255, 32.2970, 79.1875, -107.8602}, {128, 128, 128, 53.5850, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.r} << "," << int{c.g} << "," << int{c.b});
        const LabColour lab = lab_from_srgb(c.r, c.g, c.b);
        EXPECT_NEAR(lab.l, c.l, 2e-3);
        EXPECT_NEAR(lab.a, c.a, 2e-3);
        EXPECT_NEAR(lab.b, c.bb, 2e-3);
    }
    // Greys have no chroma at all, so their hue never decides anything.
    for (int v = 0; v < 256; ++v) {
        const LabColour grey = lab_from_srgb(static_cast<uint8_t>(v), static_cast<uint8_t>(v),
                                             static_cast<uint8_t>(v));
        // Exact zeros, unlike the 2e-3 allowed above: even a tiny leftover would have a direction
        // and so a hue angle.
        EXPECT_EQ(grey.a, 0.0);
        EXPECT_EQ(grey.b, 0.0);
    }
}

// The published test pairs of the CIEDE2000 formula (Sharma, Wu and Dalal, 2005), which
// include the hue edge cases: opposite hues, a colour without chroma, mean hues either side
// of the wrap.
TEST(Ciede2000, PublishedTestPairs) {
    struct Pair {
        LabColour x, y;
        double difference;
    };
    // Some neighbouring pairs differ only in the last digit, to sit either side of a jump in the
    // mean hue. Against (50, 2.49, -0.001), moving b from 0.0010 to 0.0011 takes the difference
    // from 7.1792 to 7.2195.
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 3.1571, -77.2803}, {50.0, 0.0, -82.7485}, 2.8615},
        {{50.0, 2.8361, -74.0200}, {50.0, 0.0, -82.7485}, 3.4412},
        {{50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
        {{50.0, -1.1848, -84.8006}, {50.0, 0.0, -82.7485}, 1.0000},
        {{50.0, -0.9009, -85.5211}, {50.0, 0.0, -82.7485}, 1.0000},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, -1.0, 2.0}, {50.0, 0.0, 0.0}, 2.3669},
        {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0009}, 7.1792},
        {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0010}, 7.1792},
        {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0011}, 7.2195},
        {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0012}, 7.2195},
        {{50.0, -0.001, 2.49}, {50.0, 0.0009, -2.49}, 4.8045},
        {{50.0, -0.001, 2.49}, {50.0, 0.0010, -2.49}, 4.8045},
        {{50.0, -0.001, 2.49}, {50.0, 0.0011, -2.49}, 4.7461},
        {{50.0, 2.5, 0.0}, {50.0, 0.0, -2.5}, 4.3065},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{50.0, 2.5, 0.0}, {61.0, -5.0, 29.0}, 22.8977},
        {{50.0, 2.5, 0.0}, {56.0, -27.0, -3.0}, 31.9030},
        {{50.0, 2.5, 0.0}, {58.0, 24.0, 15.0}, 19.4535},
        {{50.0, 2.5, 0.0}, {50.0, 3.1736, 0.5854}, 1.0000},
        {{50.0, 2.5, 0.0}, {50.0, 3.2972, 0.0}, 1.0000},
        {{50.0, 2.5, 0.0}, {50.0, 1.8634, 0.5757}, 1.0000},
        {{50.0, 2.5, 0.0}, {50.0, 3.2592, 0.3350}, 1.0000},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
        {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
        {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
        {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
        {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
        {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    int number = 0;
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(testing::Message() << "pair " << ++number);
        // Half a unit of the fourth decimal, the precision of the expected values.
        EXPECT_NEAR(ciede2000(pair.x, pair.y), pair.difference, 5e-5);
        // The difference has to be the same with the colours swapped, although the signs of the
        // inner terms turn round.
        EXPECT_NEAR(ciede2000(pair.y, pair.x), pair.difference, 5e-5);
    }
}

// The formula as it is usually written, in angles, with the C library's functions.
double ciede2000_by_angles(const LabColour& x, const LabColour& y) {
    const double c_mean = (std::hypot(x.a, x.b) + std::hypot(y.a, y.b)) / 2.0;
    const double c7 = std::pow(c_mean, 7.0);
    // Stretches the a axis for weak colours: with a mean chroma of 0, g is 0.5 and a grows by
    // half, while for strong colours g approaches 0.
    const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * x.a;
    const double a2 = (1.0 + g) * y.a;
    const double c1 = std::hypot(a1, x.b);
    const double c2 = std::hypot(a2, y.b);
    // Turns the -180 to 180 of atan2 into 0 to 360. A colour without chroma gets hue 0, which the
    // sum in h_mean relies on.
    const auto hue = [](double b, double a) {
        if (a == 0.0 && b == 0.0) {
            return 0.0;
        }
        const double h = std::atan2(b, a) / kRadians;
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(x.b, a1);
    const double h2 = hue(y.b, a2);
    double dh = 0.0;
    // Stands when either chroma is zero: that colour's hue is 0, so the sum is simply the other
    // colour's hue.
    double h_mean = h1 + h2;
    if (c1 * c2 != 0.0) {
        dh = h2 - h1;
        // Takes the short way round the circle: from 350 to 20 the raw -330 becomes 30.
        if (dh > 180.0) {
            dh -= 360.0;
        } else if (dh < -180.0) {
            dh += 360.0;
        }
        if (std::fabs(h1 - h2) <= 180.0) {
            h_mean = (h1 + h2) / 2.0;
        } else {
            // The plain mean would lie on the far side of the circle. Hues 350 and 20 add up to
            // 370 and give 5; hues 10 and 300 add up to 310 and give 335.
            h_mean = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
        }
    }
    const double big_dh = 2.0 * std::sqrt(c1 * c2) * std::sin(dh / 2.0 * kRadians);
    const double l_mean = (x.l + y.l) / 2.0;
    const double cp_mean = (c1 + c2) / 2.0;
    const double t = 1.0 - 0.17 * std::cos((h_mean - 30.0) * kRadians) +
                     0.24 * std::cos(2.0 * h_mean * kRadians) +
                     0.32 * std::cos((3.0 * h_mean + 6.0) * kRadians) -
                     0.20 * std::cos((4.0 * h_mean - 63.0) * kRadians);
    // Largest at a mean hue of 275, with 30 degrees, and down to about 11 degrees at 250 and 300.
    const double rotation = 30.0 * std::exp(-std::pow((h_mean - 275.0) / 25.0, 2.0));
    const double cp7 = std::pow(cp_mean, 7.0);
    const double rc = 2.0 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7.0)));
    const double sl =
        1.0 + 0.015 * std::pow(l_mean - 50.0, 2.0) / std::sqrt(20.0 + std::pow(l_mean - 50.0, 2.0));
    const double sc = 1.0 + 0.045 * cp_mean;
    const double sh = 1.0 + 0.015 * cp_mean * t;
    const double rt = -std::sin(2.0 * rotation * kRadians) * rc;
    const double dl = (y.l - x.l) / sl;
    const double dc = (c2 - c1) / sc;
    const double dhs = big_dh / sh;
    // The last term can be negative, but the root stays real: the sine in rt is at most sin 60 =
    // 0.866 and rc is below 2, so rt stays within 1.74, short of the 2 at which the sum could drop
    // below zero.
    return std::sqrt(dl * dl + dc * dc + dhs * dhs + rt * dc * dhs);
}

TEST(Ciede2000, EqualsTheAngleFormOnRandomColours) {
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int> channel(0, 255);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i) {
        // The order in which the three arguments are evaluated is left to the compiler, so the
        // same draws may land in different channels elsewhere.
        const auto colour = [&] {
            return lab_from_srgb(static_cast<uint8_t>(channel(random)),
                                 static_cast<uint8_t>(channel(random)),
                                 static_cast<uint8_t>(channel(random)));
        };
        const LabColour x = colour();
        const LabColour y = colour();
        const double expected = ciede2000_by_angles(x, y);
        // Relative error above a difference of 1 and absolute error below it, so two equal colours
        // do not divide by zero. At a difference of 50 the limit allows 5e-8.
        worst = std::max(worst, std::fabs(ciede2000(x, y) - expected) / std::max(expected, 1.0));
    }
    // The rotation term comes from a table within 2e-10 of its formula, and both forms lose
    // digits on nearly opposite hues, where the mean hue is ill-conditioned.
    EXPECT_LT(worst, 1e-9);
}

// Several pairs at a time give each pair's bits: every rule of the formula in any lane
// (missing hues, one or both; opposite hues, exactly; the blue region; the published pairs),
// and counts that leave pairs over after the lanes.
TEST(Ciede2000, PairsTakenTogetherGiveEachPairsBits) {
    std::vector<LabColour> x = {{50.0, 0.0, 0.0},   {50.0, 2.5, 0.0},     {50.0, 2.49, -0.001},
                                {50.0, 0.0, 0.0},   {30.0, 10.0, -40.0},  {50.0, -0.001, 2.49},
                                {60.0, 20.0, 30.0}, {22.7, 20.09, -46.69}};
    std::vector<LabColour> y = {{50.0, -1.0, 2.0}, {50.0, -2.5, 0.0},     {50.0, -2.49, 0.0009},
                                {70.0, 0.0, 0.0},  {30.0, -10.0, 40.0},   {50.0, 0.0009, -2.49},
                                {60.0, 0.0, 0.0},  {23.03, 14.97, -42.56}};
    std::mt19937_64 random(3);
    std::uniform_int_distribution<int> channel(0, 255);
    const auto colour = [&] {
        return lab_from_srgb(static_cast<uint8_t>(channel(random)),
                             static_cast<uint8_t>(channel(random)),
                             static_cast<uint8_t>(channel(random)));
    };
    for (int i = 0; i < 1000; ++i) {
        x.push_back(colour());
        // Some against a grey, some against a colour of nearly the same hue.
        const LabColour other = colour();
        y.push_back(i % 7 == 0   ? LabColour{other.l, 0.0, 0.0}
                    : i % 7 == 1 ? LabColour{x.back().l, x.back().a * 1.01, x.back().b}
                                 : other);
    }
    for (const size_t count : {size_t{0}, size_t{3}, size_t{8}, x.size() - 1, x.size()}) {
        SCOPED_TRACE(count);
        std::vector<double> out(count, -1.0);
        ciede2000_of_pairs(std::span(x).first(count), y, out);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(std::bit_cast<uint64_t>(out[i]),
                      std::bit_cast<uint64_t>(ciede2000(x[i], y[i])))
                << i;
        }
    }
}

}  // namespace
