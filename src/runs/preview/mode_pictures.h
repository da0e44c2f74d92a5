// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/palette/nearest_color.h"
#include "core/perceptual/perceptual_matcher.h"
#include "core/quantise/dither_plans.h"
#include "core/source/alpha_rule.h"
#include "core/source/source_image.h"
#include "runs/preview/preview_row.h"

namespace walsmith {

class PictureFolder;

// The modes -compare shows and the matchers it makes level 0 with, made once for the run and
// shared by its workers.
struct ModeMatchers {
    const ColorMatcher& rgb;
    const PerceptualMatcher& perceptual;
    const LevelModes& modes;  // in the order of kLevelModes
    const RunDitherPlans* dither_plans = nullptr;
};

// What a row shows of its source's level 0 in each mode.
struct ModePictures {
    std::vector<ModeLevel> levels;    // in the order of the modes
    std::optional<std::string> note;  // why there are none
};

// Receives each mode's level 0 (top row first) as soon as it is made and written, with the
// mode's place among the matchers' modes.
using MadeLevel = std::function<void(size_t mode, std::span<const uint8_t> level0)>;

// Makes level 0 of `image`, the source as the converter reads it (its file a `kind`: "TGA",
// "PNG"), in each of the matchers' modes as the converter would with the mode's options (the
// default alpha settings, whose rule for the source is `rule` or, when not given, chosen here;
// a section's Dither= is not read; by the indices of an indexed source with -indexed), one mode
// at a time: writes each into `folder` as the PNG "<stem>-<mode's word>.png", 8 bits per pixel
// with the palette and index 255 transparent, and hands it to `made`. A high-resolution source
// (Scale=) is given reduced, with its own rule. Nothing, with a note, for a source the default
// settings refuse.
ModePictures make_mode_pictures(const SourceImage& image, std::optional<PixelRule> rule,
                                const char* kind, const std::string& stem,
                                const ModeMatchers& matchers, PictureFolder& folder,
                                const MadeLevel& made);

}  // namespace walsmith
