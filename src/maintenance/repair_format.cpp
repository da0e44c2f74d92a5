/*
 * Holds the header rules of the repair: which images it accepts and what header the result gets.
 * The acceptance tests run from coarse to fine, so that a caller can word a different message for
 * each.
 */
#include "maintenance/repair_format.h"

bool repair_format_supported(const TgaHeader& header) {
    const bool known_type =
        header.image_type == kTgaColorMapped || header.image_type == kTgaTrueColor ||
        header.image_type == kTgaGreyscale || header.image_type == kTgaTrueColorRle;
    const bool known_depth =
        header.pixel_depth == 8 || header.pixel_depth == 24 || header.pixel_depth == 32;
    return known_type && known_depth;
}

// Here the depth must suit the type: a colour-mapped image of 24 bits passes the coarser test
// above but fails this one.
bool repair_handles(const TgaHeader& header) {
    switch (header.image_type) {
        case kTgaColorMapped:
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
    // Three whole bytes per entry are needed to supply blue, green and red, so a map of 16-bit
    // entries is refused.
    return header.colormap_length > 0 && header.colormap_entry_size >= 24;
}

TgaHeader repaired_tga_header(const TgaHeader& input) {
    TgaHeader output;
    output.image_type = kTgaTrueColor;
    output.x_origin = input.x_origin;
    output.y_origin = input.y_origin;
    output.width = input.width;
    output.height = input.height;
    output.pixel_depth = 24;
    // Clearing the top-left bit matches the pixels only once flip_rows has been applied to them.
    output.descriptor = static_cast<uint8_t>(input.descriptor & ~kTgaTopLeft);
    return output;
}
