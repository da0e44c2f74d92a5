/*
 * Converts the three kinds of input pixel, index, grey level and true colour, to plain 3-byte
 * pixels, and reverses row order in place. Sizes are checked before the output is allocated, so
 * the copying loop needs no bounds tests beyond the one on the colour index.
 */
#include "maintenance/repair_pixels.h"

#include <algorithm>

#include "common/input_file.h"

namespace {

constexpr unsigned kOutputPixelSize = 3;

// Bytes of one input pixel: 8-bit inputs hold an index or a grey level per byte.
unsigned input_pixel_size(const TgaHeader& header) {
    return header.pixel_depth == 8 ? 1u : tga_pixel_size(header);
}

}  // namespace

bool expand_to_bgr(const TgaHeader& header, const std::vector<uint8_t>& colormap,
                   const std::vector<uint8_t>& pixels, std::vector<uint8_t>& output) {
    const uint64_t count = tga_pixel_count(header);
    const unsigned pixel_size = input_pixel_size(header);
    // Dividing the buffer size avoids a product that could overflow, and the zero test must come
    // first. With 3-byte pixels, 299 bytes hold 99 whole pixels, too few for a count of 100.
    if (pixel_size == 0 || pixels.size() / pixel_size < count) {
        return false;
    }
    const bool mapped = header.image_type == kTgaColorMapped;
    const unsigned entry_bytes = header.colormap_entry_size / 8u;
    // Entries are counted in the map actually held, so no lookup can leave it.
    const uint64_t entries =
        mapped && entry_bytes >= kOutputPixelSize
            ? std::min<uint64_t>(header.colormap_length, colormap.size() / entry_bytes)
            : 0;
    if ((mapped && entries == 0) || (pixel_size > 1 && pixel_size < kOutputPixelSize)) {
        return false;
    }
    if (!try_resize(output, count * kOutputPixelSize)) {
        return false;
    }
    uint8_t* to = output.data();
    for (uint64_t i = 0; i < count; ++i, to += kOutputPixelSize) {
        if (mapped) {
            // With 16 entries, a value of 15 is looked up as it is and 200 becomes 0.
            const uint64_t index = pixels[i] < entries ? pixels[i] : 0;
            std::copy_n(colormap.data() + index * entry_bytes, kOutputPixelSize, to);
        } else if (pixel_size == 1) {
            std::fill_n(to, kOutputPixelSize, pixels[i]);
        } else {
            std::copy_n(pixels.data() + i * pixel_size, kOutputPixelSize, to);
        }
    }
    return true;
}

void flip_rows(std::vector<uint8_t>& pixels, uint16_t width, uint16_t height) {
    // Widened before multiplying, so the largest 16-bit width and height cannot overflow the row
    // and size sums.
    const uint64_t row = uint64_t{width} * kOutputPixelSize;
    if (pixels.size() < row * height) {
        return;
    }
    // Half the height is enough because each step swaps two rows. For height 5, rows 0 and 4 and
    // then 1 and 3 change places, and the middle row stays.
    for (uint64_t r = 0; r < height / 2u; ++r) {
        uint8_t* upper = pixels.data() + r * row;
        std::swap_ranges(upper, upper + row, pixels.data() + (height - 1u - r) * row);
    }
}
