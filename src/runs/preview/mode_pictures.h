// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/loading/tga_load.h"
#include "core/palette/nearest_color.h"
#include "core/perceptual/perceptual_matcher.h"
#include "runs/preview/preview_row.h"
#include "runs/preview/tga_picture.h"

namespace walsmith {

class PictureFolder;

// The matchers -compare makes level 0 with, made once for the run and shared by its workers.
struct ModeMatchers {
    const ColorMatcher& rgb;
    const PerceptualMatcher& perceptual;
};

// What a row shows of its TGA's level 0 in each mode.
struct ModePictures {
    std::vector<ModeLevel> levels;    // in the order of kLevelModes
    std::optional<std::string> note;  // why there are none
};

// Makes level 0 of the TGA of `load` in each mode of kLevelModes as the converter would with
// the mode's options (the default alpha settings; a section's Dither= is not read), one mode
// at a time: writes each into `folder` as the PNG "<stem>-<mode's file>.png", 8 bits per pixel
// with the palette and index 255 transparent, and measures it against the TGA as the WAL's
// level 0 is measured. Nothing, with a note, for a TGA the converter refuses or one too large
// to show in full.
ModePictures show_modes(const TgaLoad& load, const std::string& stem, const ModeMatchers& matchers,
                        PictureFolder& folder, uint64_t largest_full = kLargestFullPicture);

}  // namespace walsmith
