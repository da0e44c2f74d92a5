// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/rgba_image.h"

namespace walsmith {

// Looks through the alpha bytes up to the first below 255; an image without pixels counts as
// opaque.
bool has_transparency(const RgbaImage& image) {
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 255) {
            return true;
        }
    }
    return false;
}

}  // namespace walsmith
