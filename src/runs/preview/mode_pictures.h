// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/palette/nearest_color.h"
#include "core/perceptual/perceptual_matcher.h"
#include "core/quantise/dither_plans.h"
#include "runs/preview/preview_row.h"
#include "runs/preview/source_picture.h"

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

// Makes level 0 of the source of `source` (a TGA, or a PNG) in each of the matchers' modes as
// the converter would with the mode's options (the default alpha settings; a section's Dither= is
// not read; by the indices of an indexed source with -indexed; with `scale` above 1 from the
// source reduced so, as Scale= has it), one mode at a time: writes each into `folder` as the
// PNG "<stem>-<mode's word>.png", 8 bits per pixel with the palette and index 255
// transparent, and measures it against the source (reduced) as the WAL's level 0 is measured.
// Nothing, with a note, for a source the converter refuses or one too large to show in full.
ModePictures show_modes(const SourceLoad& source, uint32_t scale, const std::string& stem,
                        const ModeMatchers& matchers, PictureFolder& folder,
                        uint64_t largest_full = kLargestFullPicture);

}  // namespace walsmith
