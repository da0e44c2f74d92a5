// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/loading/tga_load.h"
#include "core/palette/palette.h"
#include "core/perceptual/picture_difference.h"
#include "core/source/source_kind.h"
#include "runs/preview/source_picture.h"

// What a row shows of its source, and the figures its row takes against level 0.
struct MeasuredPicture : walsmith::SourcePicture {
    std::optional<walsmith::PictureDifference> difference;  // when level 0 was given and fits
};

// A loaded source as a row without -compare shows it: read once, written into `folder` as the
// PNG `file`, and measured against `level0` in `palette` where its row measures it.
MeasuredPicture show_tga_load(const walsmith::TgaLoad& load, const std::string& file,
                              const std::optional<walsmith::Level0>& level0,
                              const walsmith::Palette& palette, walsmith::PictureFolder& folder,
                              uint64_t largest_full = walsmith::kLargestFullPicture,
                              bool indexed = false);
MeasuredPicture show_png_load(const walsmith::SourceFile& load, const std::string& file,
                              const std::optional<walsmith::Level0>& level0, bool indexed,
                              const walsmith::Palette& palette, walsmith::PictureFolder& folder,
                              uint64_t largest_full = walsmith::kLargestFullPicture);
