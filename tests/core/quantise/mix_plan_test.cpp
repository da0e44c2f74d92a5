// SPDX-License-Identifier: GPL-2.0-or-later
// Dithering never makes a texture look worse from a distance than the same rule without it,
// and no pixel takes a colour far from its own.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/palette/match_cache.h"
#include "core/palette/nearest_color.h"
#include "core/perceptual/cie_lab.h"
#include "core/perceptual/ciede2000.h"
#include "core/perceptual/perceptual_matcher.h"
#include "core/perceptual/picture_difference.h"
#include "core/quantise/colour_choice.h"
#include "core/quantise/dither_plans.h"
#include "core/quantise/mix_plan.h"

using namespace walsmith;

namespace {

const Palette& palette = builtin_q2_palette;

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // red, green, blue
};

// Level 0 of the picture by a rule and strength, in the palette's colours.
struct Converter {
    ColorMatcher rgb{palette};
    PerceptualMatcher perceptual{palette};
    RunDitherPlans plans{palette};

    std::vector<uint8_t> indices(const Picture& picture, MatchRule rule, int dither) {
        const size_t count = size_t{picture.width} * picture.height;
        std::vector<uint8_t> bgr(count * 3);
        for (size_t i = 0; i < count; ++i) {
            bgr[i * 3] = picture.rgb[i * 3 + 2];
            bgr[i * 3 + 1] = picture.rgb[i * 3 + 1];
            bgr[i * 3 + 2] = picture.rgb[i * 3];
        }
        const ColourChoice choice{rule, dither};
        const ColorMatcher& matcher = opaque_matcher(rgb, choice);
        MatchCache matches(matcher, count);
        std::optional<TextureColours> colours;
        return make_level0(bgr, 3, picture.width, picture.height, PixelRule::colour, 255, choice,
                           matcher, &perceptual, &matches, colours, nullptr, &plans);
    }
    PictureDifference difference(const Picture& picture, MatchRule rule, int dither) {
        const std::vector<uint8_t> level = indices(picture, rule, dither);
        std::vector<uint8_t> shown(level.size() * 3);
        for (size_t i = 0; i < level.size(); ++i) {
            std::copy_n(&palette[size_t{level[i]} * 3], 3, &shown[i * 3]);
        }
        const std::vector<uint8_t> compared(level.size(), 1);
        return picture_difference(picture.rgb, shown, compared, picture.width, picture.height);
    }
};

Picture flat(uint8_t r, uint8_t g, uint8_t b) {
    Picture picture{64, 64, {}};
    for (size_t i = 0; i < 64 * 64; ++i) {
        picture.rgb.insert(picture.rgb.end(), {r, g, b});
    }
    return picture;
}

// An evening sky: warm at the horizon, deep blue above, a little noise.
Picture evening_sky() {
    Picture picture{96, 64, {}};
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const double t = y / 63.0;
            const int noise = static_cast<int>((x * 7919 + y * 104729) % 5) - 2;
            const auto at = [&](double low, double high) {
                return static_cast<uint8_t>(std::clamp(low + (high - low) * t + noise, 0.0, 255.0));
            };
            picture.rgb.insert(picture.rgb.end(), {at(245, 40), at(150, 45), at(90, 125)});
        }
    }
    return picture;
}

constexpr int kStrengths[] = {25, 50, 100};
constexpr MatchRule kRules[] = {MatchRule::rgb, MatchRule::perceptual};

std::string rule_name(MatchRule rule) {
    return rule == MatchRule::rgb ? "rgb" : "perceptual";
}

}  // namespace

// Flat areas the palette reaches badly or not at all: dithered, each looks from a distance at
// least as near its colour as its own nearest entry alone (within 1%, for ties). The old
// diffusion ran away on these: spring green took grey-blue dots, pink a pale blue-grey,
// saturated purples the far blues.
TEST(MixPlans, DitheringNeverLooksWorseFromADistanceOnFlatColours) {
    Converter converter;
    const std::vector<std::array<uint8_t, 3>> colours = {
        {0, 240, 130},
        {240, 150, 200},
        {202, 155, 225},
        {255, 0, 255},
        {127, 0, 255},
        {0, 128, 255},
        {46, 45, 50},
        {255, 255, 120},
        {60, 200, 220},
        {120, 30, 60},
        // Magentas whose plans passed a trial patch smaller than their area.
        {153, 0, 115},
        {230, 0, 115}};
    for (const auto& c : colours) {
        const Picture picture = flat(c[0], c[1], c[2]);
        for (const MatchRule rule : kRules) {
            const double plain = converter.difference(picture, rule, 0).blurred_delta_e;
            for (const int strength : kStrengths) {
                SCOPED_TRACE(testing::Message() << int{c[0]} << "," << int{c[1]} << "," << int{c[2]}
                                                << " " << rule_name(rule) << " " << strength);
                EXPECT_LE(converter.difference(picture, rule, strength).blurred_delta_e,
                          plain * 1.01 + 1e-9);
            }
        }
    }
}

// On a sky, dithering brings the colour seen from a distance nearer, and no pixel takes an
// entry far from its own colour (the old diffusion drew worms of saturated blue across it).
TEST(MixPlans, SkiesGetNearerWithoutFarDots) {
    Converter converter;
    const Picture sky = evening_sky();
    for (const MatchRule rule : kRules) {
        const double plain = converter.difference(sky, rule, 0).blurred_delta_e;
        for (const int strength : kStrengths) {
            SCOPED_TRACE(rule_name(rule) + " " + std::to_string(strength));
            EXPECT_LE(converter.difference(sky, rule, strength).blurred_delta_e, plain * 1.01);
            const std::vector<uint8_t> level = converter.indices(sky, rule, strength);
            const std::vector<uint8_t> own = converter.indices(sky, rule, 0);
            const auto lab_of = [](const uint8_t* c) { return lab_from_srgb(c[0], c[1], c[2]); };
            // A far dot: a pixel whose entry lies further from its colour than its own entry by
            // this much, and as far from every neighbour's entry: a sparkle.
            constexpr double kFar = 15.0;
            int far_dots = 0;
            const auto taken = [&](uint32_t x, uint32_t y) {
                return lab_of(&palette[size_t{level[size_t{y} * sky.width + x]} * 3]);
            };
            for (uint32_t y = 1; y + 1 < sky.height; ++y) {
                for (uint32_t x = 1; x + 1 < sky.width; ++x) {
                    const size_t i = size_t{y} * sky.width + x;
                    const LabColour colour = lab_of(&sky.rgb[i * 3]);
                    const LabColour mine = taken(x, y);
                    const double beyond = ciede2000(colour, mine) -
                                          ciede2000(colour, lab_of(&palette[size_t{own[i]} * 3]));
                    double nearest = 1e9;
                    for (uint32_t v = y - 1; v <= y + 1; ++v) {
                        for (uint32_t u = x - 1; u <= x + 1; ++u) {
                            if (u != x || v != y) {
                                nearest = std::min(nearest, ciede2000(mine, taken(u, v)));
                            }
                        }
                    }
                    far_dots += beyond > kFar && nearest > kFar ? 1 : 0;
                }
            }
            EXPECT_EQ(far_dots, 0);
        }
    }
}

// A plan never mixes index 255, and without error a pixel takes its own nearest entry.
TEST(MixPlans, PlansLeaveTheHoleIndexAndAPixelWithoutErrorKeepsItsEntry) {
    const MixPalette mix(palette);
    const ColorMatcher all(palette);
    const ColorMatcher& below = all.below_cutout();
    for (int r = 4; r < 256; r += 24) {
        for (int g = 4; g < 256; g += 40) {
            for (int b = 4; b < 256; b += 56) {
                const auto red = static_cast<uint8_t>(r);
                const auto green = static_cast<uint8_t>(g);
                const auto blue = static_cast<uint8_t>(b);
                const uint8_t own = below.nearest(red, green, blue);
                const MixPlan plan = plan_mix(mix, red, green, blue, MixRule::rgb, own);
                EXPECT_EQ(std::count(plan.entries.begin(), plan.entries.begin() + plan.count,
                                     kCutoutIndex),
                          0);
                const std::array<double, 3> linear{kSrgbLinear[red], kSrgbLinear[green],
                                                   kSrgbLinear[blue]};
                const OwnScore score =
                    own_score(mix, plan, linear, own,
                              rule_distance(mix, MixRule::rgb, red, green, blue, own));
                if (plan.mixes) {
                    EXPECT_EQ(mix_choice(plan, score, linear), own) << r << "," << g << "," << b;
                }
            }
        }
    }
}
