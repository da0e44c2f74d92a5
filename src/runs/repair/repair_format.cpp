// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/repair/repair_format.h"

namespace walsmith {

namespace {

// The descriptor's low four bits: how many bits of each pixel are alpha.
constexpr uint8_t kTgaAlphaBits = 0x0F;

}  // namespace

// Type and depth are tested apart, so this also lets through pairs that repair_handles refuses,
// such as 24-bit greyscale.
bool repair_format_supported(const TgaHeader& header) {
    const bool known_type =
        header.image_type == kTgaColorMapped || header.image_type == kTgaTrueColor ||
        header.image_type == kTgaGreyscale || header.image_type == kTgaTrueColorRle;
    const bool known_depth =
        header.pixel_depth == 8 || header.pixel_depth == 24 || header.pixel_depth == 32;
    return known_type && known_depth;
}

// Judges type and depth as a pair. For colour-mapped images it asks only that a map is declared;
// whether its entries will do is left to colormap_usable.
bool repair_handles(const TgaHeader& header) {
    switch (header.image_type) {
        case kTgaColorMapped:
            // Without a colour map the pixel values stand for nothing that can be looked up.
            return header.pixel_depth == 8 && header.colormap_type == 1;
        case kTgaGreyscale:
            return header.pixel_depth == 8;
        case kTgaTrueColor:
        case kTgaTrueColorRle:
            return header.pixel_depth == 24 || header.pixel_depth == 32;
        default:
            return false;
    }
}

bool colormap_usable(const TgaHeader& header) {
    return header.colormap_length > 0 && header.colormap_entry_size >= 24;
}

// The depth of a colour-mapped image is that of its index, so alpha is looked for in the map's
// entries: 8-bit pixels with 32-bit entries keep it.
bool repair_keeps_alpha(const TgaHeader& header) {
    return header.image_type == kTgaColorMapped ? header.colormap_entry_size == 32
                                                : header.pixel_depth == 32;
}

unsigned repaired_pixel_size(const TgaHeader& header) {
    return repair_keeps_alpha(header) ? 4u : 3u;
}

PictureSize repaired_picture_size(const TgaHeader& header) {
    return picture_size(header.width, header.height, repaired_pixel_size(header));
}

TgaHeader repaired_tga_header(const TgaHeader& input) {
    TgaHeader output;
    output.image_type = kTgaTrueColor;
    output.x_origin = input.x_origin;
    output.y_origin = input.y_origin;
    output.width = input.width;
    output.height = input.height;
    output.pixel_depth = static_cast<uint8_t>(repaired_pixel_size(input) * 8);
    // With both orientation bits cleared, the pixels must be written bottom row first and left to
    // right, whatever order the input had.
    auto descriptor = static_cast<uint8_t>(input.descriptor & ~(kTgaTopLeft | kTgaRightToLeft));
    if (repair_keeps_alpha(input)) {
        // The old alpha count is cleared before 8 is set, since or-ing alone would mix them: 15
        // would stay 15.
        descriptor = static_cast<uint8_t>((descriptor & ~kTgaAlphaBits) | 8);
    }
    output.descriptor = descriptor;
    return output;
}

}  // namespace walsmith
