// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/perceptual/picture_difference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/perceptual/cie_lab.h"
#include "core/perceptual/ciede2000.h"

using namespace walsmith;

namespace {

// Checks the mean CIEDE2000 difference of two pictures, the same mean after a blur, and the SSIM
// of their luma, against a slow reference and against properties the figures must have. Pictures
// come from seeded generators or from per-pixel functions, and carry a mask of the pixels that
// take part. figures_of takes the figures from the code under test and straightforward_figures
// works them out by definition, both as Figures, so that expect_figures_near can compare them. The
// later tests compare the ways of supplying pixels, whole, by rows or several results at once, bit
// for bit. The reference divides by the number of compared pixels, so a picture given to it needs
// at least one.
struct Pictures {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> source;
    std::vector<uint8_t> result;
    std::vector<uint8_t> compared;
};

// A random source, a result near it (some pixels equal, most a little off, a few far), and
// every pixel compared but about `left_out` of them.
Pictures random_pictures(uint32_t width, uint32_t height, double left_out, unsigned seed) {
    // The seed alone fixes the draws, so a failure repeats. A left_out of 0.0 leaves no pixel out,
    // since chance draws from [0, 1) and is never below 0.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> offset(-24, 24);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    Pictures p{width, height, {}, {}, {}};
    const size_t pixels = size_t{width} * height;
    for (size_t i = 0; i < pixels; ++i) {
        // Drawn once for a pixel, not for each channel, so an equal pixel is equal in all three.
        // About 20% are equal, 70% lie within 24 of the source in each channel, and 10% are drawn
        // afresh.
        const double kind = chance(random);
        for (int c = 0; c < 3; ++c) {
            const int s = byte(random);
            p.source.push_back(static_cast<uint8_t>(s));
            const int r = kind < 0.2   ? s
                          : kind < 0.9 ? std::clamp(s + offset(random), 0, 255)
                                       : byte(random);
            p.result.push_back(static_cast<uint8_t>(r));
        }
        p.compared.push_back(chance(random) < left_out ? 0 : 1);
    }
    return p;
}

// The sRGB transfer function worked out from its formula rather than read from kSrgbLinear, so the
// blur reference does not lean on that table. Code 10 (0.0392) still takes the straight part and
// code 11 (0.0431) the power.
double linear(uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Weighted on the encoded bytes, not on linear light. The weights add up to 1, so a grey of value
// v has luma v and the range stays 0 to 255, which the SSIM constants below count on.
double luma(const std::vector<uint8_t>& rgb, size_t pixel) {
    return 0.299 * rgb[3 * pixel] + 0.587 * rgb[3 * pixel + 1] + 0.114 * rgb[3 * pixel + 2];
}

struct Figures {
    uint64_t compared = 0;
    double delta_e = 0.0;
    double blurred_delta_e = 0.0;
    double ssim = 0.0;
};

// The definitions, straight: every window in two dimensions, wrapped by a modulo, weighted by
// std::exp, and the SSIM variances from deviations about the mean.
Figures straightforward_figures(const Pictures& p) {
    // The remainder in C++ keeps the sign of the dividend, hence the second addition and modulo.
    // In a picture 2 wide, x = 0 with dx = -3 gives -3 % 2 = -1, then -1 + 2 = 1, which is column
    // 1. Signed 64-bit values keep the negative offsets from wrapping as unsigned ones would.
    const auto at = [&](int64_t x, int64_t y, int dx, int dy) {
        const int64_t w = p.width;
        const int64_t h = p.height;
        return static_cast<size_t>(((y + dy) % h + h) % h * w + ((x + dx) % w + w) % w);
    };
    Figures f;
    double ssim_sum = 0.0;
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const size_t i = size_t{y} * p.width + x;
            // A left-out pixel is no centre of a window, and the loops below also skip it as a
            // neighbour. A compared centre lies in its own window with weight exp(0) = 1, so
            // neither weight nor total can be zero where they divide.
            if (p.compared[i] == 0) {
                continue;
            }
            ++f.compared;
            const auto lab = [](const std::vector<uint8_t>& rgb, size_t j) {
                return lab_from_srgb(rgb[3 * j], rgb[3 * j + 1], rgb[3 * j + 2]);
            };
            // Taken pixel by pixel with the exact colour functions, with no memory of pairs
            // already met.
            f.delta_e += ciede2000(lab(p.source, i), lab(p.result, i));

            double s[3] = {};
            double r[3] = {};
            double weight = 0.0;
            // A Gaussian of sigma 1 cut off at 3 pixels, 7 x 7 in all, applied to linear light. In
            // a picture narrower than 7 the same pixel comes up at several offsets, and each time
            // adds the weight of that offset.
            for (int dy = -3; dy <= 3; ++dy) {
                for (int dx = -3; dx <= 3; ++dx) {
                    const size_t j = at(x, y, dx, dy);
                    if (p.compared[j] != 0) {
                        const double w = std::exp(-(dx * dx + dy * dy) / 2.0);
                        for (int c = 0; c < 3; ++c) {
                            s[c] += w * linear(p.source[3 * j + c]);
                            r[c] += w * linear(p.result[3 * j + c]);
                        }
                        weight += w;
                    }
                }
            }
            // Dividing by the weight gathered, rather than by that of a full window, keeps holes
            // from darkening the mean: a flat area stays flat beside left-out pixels. Source and
            // result share one mask, and so one weight.
            f.blurred_delta_e +=
                ciede2000(lab_from_linear(s[0] / weight, s[1] / weight, s[2] / weight),
                          lab_from_linear(r[0] / weight, r[1] / weight, r[2] / weight));

            struct Sample {
                double weight, a, b;
            };
            // The samples are kept because the variances need the finished means, which takes a
            // second pass over the window.
            std::vector<Sample> window;
            double total = 0.0;
            double mean_a = 0.0;
            double mean_b = 0.0;
            // The SSIM window is wider than the blur's: 11 x 11 with sigma 1.5, so the divisor in
            // the exponent is 2 * 1.5 * 1.5 = 4.5.
            for (int dy = -5; dy <= 5; ++dy) {
                for (int dx = -5; dx <= 5; ++dx) {
                    const size_t j = at(x, y, dx, dy);
                    if (p.compared[j] != 0) {
                        const double w = std::exp(-(dx * dx + dy * dy) / (2.0 * 1.5 * 1.5));
                        window.push_back({w, luma(p.source, j), luma(p.result, j)});
                        total += w;
                        mean_a += w * window.back().a;
                        mean_b += w * window.back().b;
                    }
                }
            }
            mean_a /= total;
            mean_b /= total;
            double var_a = 0.0;
            double var_b = 0.0;
            double cov = 0.0;
            // Sums of squared deviations cannot go negative, and they avoid taking the difference
            // of two large, nearly equal numbers, as the mean of squares less the square of the
            // mean would.
            for (const Sample& s : window) {
                var_a += s.weight * (s.a - mean_a) * (s.a - mean_a) / total;
                var_b += s.weight * (s.b - mean_b) * (s.b - mean_b) / total;
                cov += s.weight * (s.a - mean_a) * (s.b - mean_b) / total;
            }
            // For a range of 255 these come to 6.5025 and 58.5225. They keep the quotient defined
            // where both windows are black or flat: with means and variances of zero it is C1 * C2
            // / (C1 * C2) = 1.
            const double c1 = 0.01 * 255 * 0.01 * 255;
            const double c2 = 0.03 * 255 * 0.03 * 255;
            ssim_sum += (2 * mean_a * mean_b + c1) * (2 * cov + c2) /
                        ((mean_a * mean_a + mean_b * mean_b + c1) * (var_a + var_b + c2));
        }
    }
    // With no pixel compared this is 0 / 0 and gives NaN. Tests that draw a random mask for very
    // small pictures therefore set compared[0] to 1 first.
    f.delta_e /= static_cast<double>(f.compared);
    f.blurred_delta_e /= static_cast<double>(f.compared);
    f.ssim = ssim_sum / static_cast<double>(f.compared);
    return f;
}

Figures figures_of(const Pictures& p) {
    const PictureDifference d =
        picture_difference(p.source, p.result, p.compared, p.width, p.height);
    return {d.compared, d.delta_e, d.blurred_delta_e,
            luminance_ssim(p.source, p.result, p.compared, p.width, p.height)};
}

// Within `tolerance` of each other; 0 asks for the same bits.
void expect_figures_near(const Figures& f, const Figures& expected, double tolerance) {
    // The count has to match exactly whatever the tolerance, since one pixel more or less could
    // move the means by too little to notice. A NaN in either of the other figures fails its
    // check, as it is within no tolerance.
    EXPECT_EQ(f.compared, expected.compared);
    EXPECT_NEAR(f.delta_e, expected.delta_e, tolerance);
    EXPECT_NEAR(f.blurred_delta_e, expected.blurred_delta_e, tolerance);
    EXPECT_NEAR(f.ssim, expected.ssim, tolerance);
}

// Serves for picture sizes and, in the wrapping test, for the step by which a picture is moved.
struct Size {
    uint32_t width;
    uint32_t height;
};

// Pictures narrower or lower than a window take some pixels into it more than once.
constexpr Size kSizes[] = {{1, 1}, {2, 3}, {7, 5}, {16, 9}, {3, 20}, {12, 12}};

TEST(PictureDifference, EqualPicturesDifferByNothing) {
    for (const Size size : kSizes) {
        for (const double left_out : {0.0, 0.3}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " " << left_out);
            Pictures p = random_pictures(size.width, size.height, left_out, 11);
            // A 1 x 1 picture with 0.3 left out could otherwise have no pixel to compare.
            p.compared[0] = 1;
            p.result = p.source;
            const Figures f = figures_of(p);
            EXPECT_EQ(f.compared, std::count(p.compared.begin(), p.compared.end(), 1));
            // Exact on purpose: equal inputs go through the same arithmetic on both sides, so even
            // the last bit has to agree, and the SSIM quotient has to come out as 1 itself.
            EXPECT_EQ(f.delta_e, 0.0);
            EXPECT_EQ(f.blurred_delta_e, 0.0);
            EXPECT_EQ(f.ssim, 1.0);
        }
    }
}

TEST(PictureDifference, AgreesWithTheDefinitionsComputedStraight) {
    unsigned seed = 1;
    for (const Size size : kSizes) {
        for (const double left_out : {0.0, 0.25}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " " << left_out);
            // The increment gives each of the twelve pictures its own seed, 2 to 13, so the two
            // mask densities are not tried on the same colours.
            Pictures p = random_pictures(size.width, size.height, left_out, ++seed);
            p.compared[0] = 1;
            expect_figures_near(figures_of(p), straightforward_figures(p), 1e-9);
        }
    }
}

// A picture of `width` x `height` whose pixel i is source(i) against result(i), compared
// unless left_out(i).
template <typename Source, typename Result, typename LeftOut>
Pictures pictures_of(uint32_t width, uint32_t height, Source source, Result result,
                     LeftOut left_out) {
    Pictures p{width, height, {}, {}, {}};
    for (uint32_t i = 0; i < width * height; ++i) {
        // The functions are called in ascending i, source before result. Those that draw from a
        // shared generator depend on it: another order would make other pictures.
        const std::array<uint8_t, 3> s = source(i);
        const std::array<uint8_t, 3> r = result(i);
        p.source.insert(p.source.end(), s.begin(), s.end());
        p.result.insert(p.result.end(), r.begin(), r.end());
        p.compared.push_back(left_out(i) ? 0 : 1);
    }
    return p;
}

// Clamps so that callers can step past the ends of the range. A bare cast would turn 256 into 0,
// making white into black.
std::array<uint8_t, 3> rgb(int r, int g, int b) {
    return {static_cast<uint8_t>(std::clamp(r, 0, 255)),
            static_cast<uint8_t>(std::clamp(g, 0, 255)),
            static_cast<uint8_t>(std::clamp(b, 0, 255))};
}

// The figures are taken fast (cube roots from a table, corrected; differences several at a
// time; rows read once) and must be the figures of the definitions with the exact colour
// functions to a tolerance far below the 0.005 of their printed digits: 1e-9, within which a
// figure can print either way only when it lies that close to a rounding boundary. The hard
// cases: colours on every path of the L*a*b* and of the difference, pictures lower or
// narrower than the window, holes, and more pairs than the table of pairs holds.
TEST(PictureDifference, FastFiguresAreTheExactOnesOnHardPictures) {
    // One generator feeds the cases that draw at random, and they are built in the order of the
    // list, so a case added or changed in the middle alters the later ones that use it. Those made
    // by random_pictures have seeds of their own. The checks hold for whatever picture results,
    // because the expected figures are worked out from that same picture.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> nudge(-2, 2);
    const auto none = [](uint32_t) { return false; };
    const auto grey = [](int v) { return rgb(v, v, v); };
    const struct {
        const char* name;
        Pictures pictures;
    } cases[] = {
        {"greys against greys a step off, and against near greys",
         pictures_of(
             32, 8, [&](uint32_t i) { return grey(static_cast<int>(i)); },
             [&](uint32_t i) {
                 const int v = static_cast<int>(i);
                 // By i % 3: a grey one step lighter, the grey with its green raised by one, and
                 // the very same grey. At i = 255 the lighter grey is clamped back to 255, so that
                 // pair is equal too.
                 return i % 3 == 0 ? grey(v + 1) : rgb(v, v + (i % 3 == 1 ? 1 : 0), v);
             },
             none)},
        {"dark colours, either side of the CIE's edge",
         pictures_of(
             16, 16,
             [&](uint32_t) { return rgb(byte(random) % 40, byte(random) % 40, byte(random) % 40); },
             [&](uint32_t i) { return rgb(static_cast<int>(i % 37), 2, static_cast<int>(i % 29)); },
             none)},
        {"near white",
         pictures_of(
             9, 7,
             [&](uint32_t) { return rgb(250 + byte(random) % 6, 255, 248 + byte(random) % 8); },
             [&](uint32_t) { return rgb(255, 250 + byte(random) % 6, 255); }, none)},
        {"saturated colours, the blue region among them",
         pictures_of(
             12, 10,
             [&](uint32_t i) {
                 const std::array<uint8_t, 3> corners[] = {
                     rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(0, 0, 255),  rgb(255, 255, 0),
                     rgb(0, 255, 255), rgb(255, 0, 255), rgb(60, 40, 200)};
                 return corners[i % 7];
             },
             [&](uint32_t i) {
                 // The red alternates with a period of 2 against the 7 source colours, so each
                 // source colour meets both a low and a high red, while the green runs on and the
                 // blue stays within 2 of 200.
                 return rgb(i % 2 == 0 ? 10 : 240, static_cast<int>(i * 7 % 256),
                            200 + nudge(random));
             },
             none)},
        {"hues nearly opposite, near grey",
         pictures_of(
             10, 10, [&](uint32_t) { return rgb(130 + nudge(random), 120, 130 + nudge(random)); },
             [&](uint32_t) { return rgb(120, 130 + nudge(random), 120); }, none)},
        {"a two-pixel-high strip with holes",
         pictures_of(
             21, 2, [&](uint32_t) { return rgb(byte(random), byte(random), byte(random)); },
             [&](uint32_t) { return rgb(byte(random), byte(random), byte(random)); },
             [](uint32_t i) { return i % 4 == 1; })},
        {"one column",
         pictures_of(
             1, 8, [&](uint32_t i) { return rgb(static_cast<int>(i) * 30, 90, 200); },
             [&](uint32_t i) { return rgb(static_cast<int>(i) * 30 + 4, 80, 210); }, none)},
        {"heights about the window's", random_pictures(5, 6, 0.1, 23)},
        {"", random_pictures(6, 7, 0.1, 24)},
        {"", random_pictures(7, 4, 0.0, 25)},
        {"rows of more new pairs than are taken together", random_pictures(600, 5, 0.05, 31)},
        {"the same 300 pairs over and over, more than are taken together",
         [&] {
             // A row of 600 holds the 300 pairs twice, so repeats occur within a row as well as
             // between rows. The lists need to live only until pictures_of returns, since it
             // copies the pixels.
             std::vector<std::array<uint8_t, 3>> sources;
             std::vector<std::array<uint8_t, 3>> results;
             for (int i = 0; i < 300; ++i) {
                 sources.push_back(rgb(byte(random), byte(random), byte(random)));
                 results.push_back(rgb(byte(random), byte(random), byte(random)));
             }
             return pictures_of(
                 600, 3, [&](uint32_t i) { return sources[i % 300]; },
                 [&](uint32_t i) { return results[i % 300]; }, none);
         }()},
        {"more pairs than the table holds, few results",
         pictures_of(
             160, 120, [&](uint32_t) { return rgb(byte(random), byte(random), byte(random)); },
             [&](uint32_t i) { return rgb(static_cast<int>(i * 37 % 8) * 32, 64, 128); },
             [](uint32_t i) { return i % 97 == 0; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_figures_near(figures_of(c.pictures), straightforward_figures(c.pictures), 1e-9);
    }
}

TEST(PictureDifference, FlatPicturesGiveTheirColoursDifference) {
    // Grey 100 against grey 50: the blur leaves flat pictures as they are, and their SSIM is
    // the luminance term alone, (2 * 100 * 50 + C1) / (100^2 + 50^2 + C1).
    Pictures p{5, 4, {}, {}, std::vector<uint8_t>(20, 1)};
    // 20 pixels of 3 bytes each.
    p.source.assign(60, 100);
    p.result.assign(60, 50);
    const Figures f = figures_of(p);
    const double difference = ciede2000(lab_from_srgb(100, 100, 100), lab_from_srgb(50, 50, 50));
    // L* 42.3746 and 20.7878; S_L = 1 + 0.015 (L - 50)^2 / sqrt(20 + (L - 50)^2) at their mean.
    EXPECT_NEAR(difference, 17.0178, 0.0001);
    EXPECT_NEAR(f.delta_e, difference, 1e-9);
    EXPECT_NEAR(f.blurred_delta_e, difference, 1e-9);
    // Luma is 100 and 50, C1 is 6.5025, and the variances and covariance are zero, which makes the
    // second factor C2 / C2 = 1. What remains is about 0.8001.
    EXPECT_NEAR(f.ssim, 10006.5025 / 12506.5025, 1e-12);
}

TEST(PictureDifference, ALeftOutPixelTakesNoPart) {
    Pictures p = random_pictures(9, 7, 0.0, 5);
    // Pixel 30 is column 3 of row 3, and its bytes are 90 to 92. The SSIM window of every other
    // pixel in this 9 x 7 picture reaches it, so a value leaking through the mask would show.
    p.compared[30] = 0;
    const Figures before = figures_of(p);
    for (int c = 0; c < 3; ++c) {
        // Both changes alter every byte whatever its value: 255 - v equals v for no whole number,
        // and the exclusive or flips four bits.
        p.source[90 + c] = static_cast<uint8_t>(255 - p.source[90 + c]);
        p.result[90 + c] = static_cast<uint8_t>(p.result[90 + c] ^ 0x5a);
    }
    EXPECT_EQ(before.compared, 62u);
    expect_figures_near(figures_of(p), before, 0.0);
}

TEST(PictureDifference, WrapsAroundTheEdges) {
    // A tiled picture has no edge: moving both pictures round by any step changes nothing
    // but the order in which the pixels are summed.
    const Pictures p = random_pictures(10, 8, 0.1, 9);
    const Figures expected = figures_of(p);
    for (const Size step : {Size{1, 0}, Size{0, 3}, Size{7, 5}}) {
        SCOPED_TRACE(testing::Message() << step.width << "," << step.height);
        Pictures moved = p;
        for (uint32_t y = 0; y < p.height; ++y) {
            for (uint32_t x = 0; x < p.width; ++x) {
                const size_t from = size_t{y} * p.width + x;
                // With the step 7, 5 the pixel at column 4, row 6 goes to column 11 % 10 = 1, row
                // 11 % 8 = 3, which is index 31. The mask moves along with the colours, or the
                // holes would fall on other pixels.
                const size_t to =
                    (y + step.height) % p.height * p.width + (x + step.width) % p.width;
                moved.compared[to] = p.compared[from];
                for (int c = 0; c < 3; ++c) {
                    moved.source[3 * to + c] = p.source[3 * from + c];
                    moved.result[3 * to + c] = p.result[3 * from + c];
                }
            }
        }
        expect_figures_near(figures_of(moved), expected, 1e-12);
    }
}

// Palette art: flat areas and a few colours over and over, the pairs the figures remember.
Pictures few_colour_pictures(uint32_t width, uint32_t height, unsigned seed) {
    std::mt19937 random(seed);
    const std::vector<std::array<uint8_t, 3>> colours = {
        {20, 40, 60}, {200, 10, 90}, {128, 128, 128}, {255, 250, 0}, {3, 2, 1}};
    std::uniform_int_distribution<size_t> pick(0, colours.size() - 1);
    Pictures p{width, height, {}, {}, {}};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Blocks of 8 x 8 of one colour, each result one of two near it.
            const auto& s = colours[(x / 8 + y / 8 * 3) % colours.size()];
            // The result is the source's own colour or the next one in the list. Of the picks 0 to
            // 4 three are even, so about three in five pixels are equal, and there are at most 5 *
            // 2 = 10 different pairs.
            const auto& r = colours[(x / 8 + y / 8 * 3 + pick(random) % 2) % colours.size()];
            p.source.insert(p.source.end(), s.begin(), s.end());
            p.result.insert(p.result.end(), r.begin(), r.end());
            p.compared.push_back(x % 13 == 5 ? 0 : 1);
        }
    }
    return p;
}

// A row at a time, from one buffer that each call writes over.
TEST(PictureDifference, RowsGivenOneAtATimeGiveTheSameBits) {
    for (const bool few : {false, true}) {
        SCOPED_TRACE(few ? "few colours" : "random");
        const Pictures p = few ? few_colour_pictures(40, 24, 3) : random_pictures(19, 11, 0.2, 4);
        // Seven bytes for each pixel of a row: three of source, then three of result from 3 *
        // width on, then one of the mask from 6 * width on.
        std::vector<uint8_t> buffer(size_t{p.width} * 7);
        uint32_t calls = 0;
        // The pointers returned hold their row only until the next call overwrites the buffer.
        // Code that kept them, instead of using up or copying the row at once, would read another
        // row's pixels and give other figures.
        const DifferenceRows rows = [&](uint32_t y) {
            ++calls;
            const size_t at = size_t{y} * p.width;
            std::copy_n(p.source.begin() + 3 * at, 3 * p.width, buffer.begin());
            std::copy_n(p.result.begin() + 3 * at, 3 * p.width, buffer.begin() + 3 * p.width);
            std::copy_n(p.compared.begin() + at, p.width, buffer.begin() + 6 * p.width);
            return DifferenceRow{buffer.data(), buffer.data() + 3 * p.width,
                                 buffer.data() + 6 * p.width};
        };
        const PictureDifference by_rows = picture_difference(rows, p.width, p.height);
        const Figures whole = figures_of(p);
        // Compared with no tolerance, so both ways of supplying pixels have to add up the same
        // terms in the same order.
        EXPECT_EQ(by_rows.compared, whole.compared);
        EXPECT_EQ(by_rows.delta_e, whole.delta_e);
        EXPECT_EQ(by_rows.blurred_delta_e, whole.blurred_delta_e);
        // Each row once, though the window meets those of its edges twice: no picture is held.
        EXPECT_EQ(calls, p.height);
        expect_figures_near(whole, straightforward_figures(p), 1e-9);
    }
}

// Results measured together in one pass over their source give each the bits it has alone,
// however their pixels agree: one result the same as another, one unlike it in the blue alone
// at some pixels, one equal to the source at some, over pictures shorter than the window and
// taller.
TEST(PictureDifference, ResultsTogetherGiveTheBitsOfEachAlone) {
    for (const auto& [width, height, seed] :
         {std::array<uint32_t, 3>{9, 4, 5}, {17, 13, 6}, {600, 3, 7}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        const Pictures p = random_pictures(width, height, 0.15, seed);
        const Pictures other = random_pictures(width, height, 0.0, seed + 100);
        std::vector<std::vector<uint8_t>> results(4, p.result);
        // Here i counts bytes, and i % 3 == 2 is the blue. Result 1 has to be written before
        // result 2 copies from it. Byte 11, for example, is the blue of pixel 3: result 1 takes it
        // from the other picture, result 2 copies that as 3 is odd, and result 3 keeps the
        // original as 3 is no multiple of 5. Result 0 stays as it was.
        for (size_t i = 0; i < p.result.size(); ++i) {
            const size_t pixel = i / 3;
            if (pixel % 3 == 0 && i % 3 == 2) {
                results[1][i] = other.result[i];  // the blue alone
            }
            results[2][i] = pixel % 2 == 0 ? p.source[i] : results[1][i];
            if (pixel % 5 == 0) {
                results[3][i] = other.source[i];
            }
        }
        // Lives outside the function below because the row it returns points into this array. An
        // array local to the function would be gone by the time the row is read.
        std::vector<const uint8_t*> row_results(results.size());
        const std::vector<PictureDifference> together = picture_differences(
            [&](uint32_t y) {
                const size_t at = size_t{y} * width;
                for (size_t r = 0; r < results.size(); ++r) {
                    row_results[r] = results[r].data() + 3 * at;
                }
                return SharedDifferenceRow{p.source.data() + 3 * at, row_results.data(),
                                           p.compared.data() + at};
            },
            results.size(), width, height);
        ASSERT_EQ(together.size(), results.size());
        for (size_t r = 0; r < results.size(); ++r) {
            SCOPED_TRACE(r);
            const PictureDifference alone =
                picture_difference(p.source, results[r], p.compared, width, height);
            // Equality to the bit means that work shared between the results must not change the
            // order or the rounding of any one result's sums.
            EXPECT_EQ(together[r].compared, alone.compared);
            EXPECT_EQ(together[r].delta_e, alone.delta_e);
            EXPECT_EQ(together[r].blurred_delta_e, alone.blurred_delta_e);
        }
    }
}

TEST(PictureDifference, ComparesNothingOutsideItsSpans) {
    const Pictures p = random_pictures(4, 4, 0.0, 3);
    // One byte short: 47 where 4 x 4 pixels need 48.
    const std::vector<uint8_t> short_result(p.result.begin(), p.result.end() - 1);
    const PictureDifference d = picture_difference(p.source, short_result, p.compared, 4, 4);
    // Nothing is measured at all, not even the 15 pixels that are complete, and the mean is 0
    // rather than a division by zero. The SSIM with an empty mask likewise comes out as 1, the
    // value for equal pictures, so a caller has to look at compared to tell the two apart.
    EXPECT_EQ(d.compared, 0u);
    EXPECT_EQ(d.delta_e, 0.0);
    EXPECT_EQ(luminance_ssim(p.source, p.result, {}, 4, 4), 1.0);
}

}  // namespace
