// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/export/level_tga.h"

#include <algorithm>

#include "common/byte_buffer.h"

namespace walsmith {

namespace {

// The alpha bits of the descriptor: how many bits of each pixel are alpha.
constexpr uint8_t kAlphaBits = 8;

}  // namespace

// Opaque mode skips the search. In alpha mode one pixel of the cutout index makes every pixel 4
// bytes. The export also calls this to check the size before drawing.
unsigned level0_pixel_size(const WalView& wal, CutoutMode cutout) {
    const auto level = wal.levels[0];
    return cutout == CutoutMode::alpha &&
                   std::find(level.begin(), level.end(), kCutoutIndex) != level.end()
               ? 4
               : 3;
}

std::optional<TgaPicture> level0_tga(const WalView& wal, const Palette& palette,
                                     CutoutMode cutout) {
    const uint32_t width = wal_level_width(wal.header, 0);
    const uint32_t height = wal_level_height(wal.header, 0);
    const auto level = wal.levels[0];
    const unsigned pixel_size = level0_pixel_size(wal, cutout);
    const bool alpha = pixel_size == 4;

    TgaPicture picture;
    picture.header.image_type = kTgaTrueColor;
    // The cast keeps 16 bits, so a width of 65536 would become 0; callers check fits_tga first.
    picture.header.width = static_cast<uint16_t>(width);
    picture.header.height = static_cast<uint16_t>(height);
    picture.header.pixel_depth = static_cast<uint8_t>(pixel_size * 8);
    picture.header.descriptor = alpha ? kAlphaBits : 0;
    // The product needs 64 bits: 65535 x 65535 x 4 is 17179344900.
    if (!try_resize(picture.pixels, uint64_t{width} * height * pixel_size)) {
        return std::nullopt;
    }
    // WAL rows run top first, a bottom-left TGA's bottom first.
    uint8_t* out = picture.pixels.data();
    // The test comes before the decrement, so height 2 visits rows 1 and 0, and the unsigned
    // counter ends the loop properly.
    for (uint32_t row = height; row-- > 0;) {
        const uint8_t* indices = level.data() + uint64_t{row} * width;
        for (uint32_t column = 0; column < width; ++column) {
            const unsigned index = indices[column];
            // The palette holds red, green, blue; the TGA wants blue first. Index 2 reads bytes 8,
            // 7, 6.
            out[0] = palette[index * 3 + 2];
            out[1] = palette[index * 3 + 1];
            out[2] = palette[index * 3];
            if (alpha) {
                // Cutout pixels keep their palette colour; only their alpha is 0.
                out[3] = index == kCutoutIndex ? 0 : 255;
            }
            out += pixel_size;
        }
    }
    return picture;
}

}  // namespace walsmith
