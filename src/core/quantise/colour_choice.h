// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/mips/mip_chain.h"
#include "core/palette/colour_rule.h"
#include "core/palette/match_cache.h"
#include "core/palette/nearest_color.h"
#include "core/palette/palette_colours.h"
#include "core/perceptual/perceptual_cache.h"
#include "core/perceptual/perceptual_matcher.h"
#include "core/quantise/dither_plans.h"
#include "core/source/alpha_rule.h"
#include "core/source/indexed_source.h"

namespace walsmith {

// How one texture's colours become palette indices: the rule that finds a colour's entry,
// the share of each pixel's colour error carried on to its neighbours, and whether the
// default's search leaves index 255 to transparent pixels (-reserve255).
struct ColourChoice {
    MatchRule match = MatchRule::rgb;
    int dither = 0;  // percent, 0 to 100; 0 is no dithering
    bool reserve255 = false;
};

// Whether index 255 is for transparent pixels alone: every engine's GL renderer draws it as a
// hole. So it is in the modes that are ours (perceptual matching, dithering) and with
// -reserve255; the default searches all 256 entries, as it always has.
inline bool withholds_cutout(const ColourChoice& choice) {
    return choice.reserve255 || choice.match == MatchRule::perceptual || choice.dither > 0;
}

// The matcher of a texture's opaque pixels by `choice`, from the run's: of the entries below
// the cutout index where 255 is withheld.
inline const ColorMatcher& opaque_matcher(const ColorMatcher& run, const ColourChoice& choice) {
    return withholds_cutout(choice) ? run.below_cutout() : run;
}

// How the mip levels of a texture read by `rule` treat index 255: as a hole under the cutout
// and mask rules, as a colour under the colour rule.
inline MipAlpha mip_alpha_of(PixelRule rule) {
    return rule == PixelRule::colour ? MipAlpha::colour : MipAlpha::transparent255;
}

// The default's search, nearest by RGB without dithering (with or without -reserve255).
inline bool is_default(const ColourChoice& choice) {
    return choice.match == MatchRule::rgb && choice.dither == 0;
}

// One texture's matches by a choice other than the default's, which never gives an opaque
// pixel index 255. `rgb` is the opaque matcher (opaque_matcher), whose cache `defaults` serves
// the pixels the choice leaves as an RGB search has them.
class TextureColours {
  public:
    // `perceptual` is the run's, needed when the choice's rule is perceptual; `plans` the
    // run's, needed to dither (without them the texture makes its own).
    TextureColours(const ColorMatcher& rgb, const PerceptualMatcher* perceptual,
                   ColourChoice choice, MipAlpha alpha, MatchCache& defaults, uint64_t pixels,
                   const RunDitherPlans* plans = nullptr);

    const Palette& palette() const { return rgb_.palette(); }
    int dither() const { return choice_.dither; }
    MipAlpha mip_alpha() const { return alpha_; }
    bool holes() const { return alpha_ == MipAlpha::transparent255; }
    bool perceptual() const { return choice_.match == MatchRule::perceptual; }

    // The index of a colour of the palette, as the default gives it: such a colour keeps it;
    // -1 for any other colour.
    int palette_index(uint8_t r, uint8_t g, uint8_t b) const {
        return own_colours_.index_of(r, g, b);
    }

    // The index of an opaque colour by the choice's rule.
    uint8_t chosen(uint8_t r, uint8_t g, uint8_t b) {
        if (choice_.match == MatchRule::perceptual) {
            return perceptual_matches().nearest(r, g, b);
        }
        return defaults_.nearest(r, g, b);
    }

    // The perceptual rule's matches of the texture, made at the first call.
    PerceptualCache& perceptual_matches() {
        if (!perceptual_) [[unlikely]] {
            make_perceptual_matches();
        }
        return *perceptual_;
    }
    MatchCache& default_matches() { return defaults_; }

    // How far an opaque colour looks from its own entry (CIEDE2000), for dithering.
    float own_difference(uint8_t r, uint8_t g, uint8_t b, uint8_t own);
    MixRule mix_rule() const { return perceptual() ? MixRule::perceptual : MixRule::rgb; }
    const DitherPlans& dither_plans();

  private:
    const ColorMatcher& rgb_;
    const PerceptualMatcher* perceptual_matcher_;
    PaletteColours own_colours_;
    ColourChoice choice_;
    MipAlpha alpha_;
    MatchCache& defaults_;
    void make_perceptual_matches();

    // The perceptual rule's search, made at the first colour that needs it.
    std::optional<PerceptualCache> perceptual_;
    uint64_t pixels_;

    const RunDitherPlans* run_plans_;
    std::optional<RunDitherPlans> own_plans_;
};

// Level 0 by the choice (see quantise_pixels for the default): `pixels` as quantise_pixels
// takes them, in TGA row order. The pixels of an indexed source that `kept` keeps are
// decided as a palette colour is: they take their own index, and no colour error.
std::vector<uint8_t> choose_level0(std::span<const uint8_t> pixels, unsigned pixel_size,
                                   uint32_t width, uint32_t height, PixelRule rule,
                                   int alpha_threshold, TextureColours& colours,
                                   const KeptIndices* kept = nullptr);

// Level 0 as a conversion makes it by `choice`: the default by quantise_pixels through the
// texture's `matches` (null for the reference method, which makes the default alone), any
// other choice by choose_level0 through `colours`, made here for its mip levels. `matcher` is
// opaque_matcher's for the choice, and `matches` its cache. `perceptual` is the run's, needed
// when the choice's rule is perceptual.
std::vector<uint8_t> make_level0(std::span<const uint8_t> pixels, unsigned pixel_size,
                                 uint32_t width, uint32_t height, PixelRule rule,
                                 int alpha_threshold, ColourChoice choice,
                                 const ColorMatcher& matcher, const PerceptualMatcher* perceptual,
                                 MatchCache* matches, std::optional<TextureColours>& colours,
                                 const KeptIndices* kept = nullptr,
                                 const RunDitherPlans* plans = nullptr);

// The mip levels by the choice, as build_mip_chain builds them for the default.
std::optional<MipChain> build_chosen_mip_chain(std::vector<uint8_t> level0, uint32_t width,
                                               uint32_t height, TextureColours& colours);

}  // namespace walsmith
