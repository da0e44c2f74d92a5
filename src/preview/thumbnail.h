// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "preview/rgba_image.h"

namespace walsmith {

// The longest side a picture may have on the page; larger ones get a reduced copy.
inline constexpr uint32_t kThumbnailSide = 256;

// True when `image` is larger than `max_side` on some side.
bool needs_thumbnail(const RgbaImage& image, uint32_t max_side = kThumbnailSide);

// A copy reduced by the smallest whole factor that brings both sides to at most
// `max_side`, each output pixel the average of its block (weighted by alpha, so cut-out
// pixels do not darken their neighbours).
RgbaImage make_thumbnail(const RgbaImage& image, uint32_t max_side = kThumbnailSide);

}  // namespace walsmith
