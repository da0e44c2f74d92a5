// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/repair/repair_pixels.h"

#include <algorithm>

#include "common/byte_buffer.h"
#include "runs/repair/repair_format.h"

namespace walsmith {

namespace {

// Bytes of one input pixel: 8-bit inputs hold a colour-map value or a grey level per byte.
unsigned input_pixel_size(const TgaHeader& header) {
    return header.pixel_depth == 8 ? 1u : tga_pixel_size(header);
}

// Entries of the colour map that can be looked up: those declared and actually held.
uint64_t usable_entries(const TgaHeader& header, std::span<const uint8_t> colormap,
                        unsigned output_size) {
    const unsigned entry_bytes = tga_colormap_entry_bytes(header);
    // With 256 declared entries of 3 bytes but only 300 bytes held, min(256, 100) leaves 100
    // usable entries. As output_size is 3 or 4, the comparison also keeps a zero entry size away
    // from the division.
    return entry_bytes >= output_size
               ? std::min<uint64_t>(header.colormap_length, colormap.size() / entry_bytes)
               : 0;
}

bool values_in_map(std::span<const uint8_t> pixels, uint64_t count, uint16_t first,
                   uint64_t entries) {
    // With first = 10 and entries = 20 the values 10 to 29 pass. The test against first must come
    // before the subtraction, which would wrap for a smaller value. The caller must make sure that
    // `pixels` holds at least count bytes.
    return std::all_of(
        pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(count),
        [&](uint8_t value) { return value >= first && uint64_t{value} - first < entries; });
}

}  // namespace

Expansion expand_pixels(const TgaHeader& header, std::span<const uint8_t> colormap,
                        std::span<const uint8_t> pixels, std::vector<uint8_t>& output) {
    const uint64_t count = tga_pixel_count(header);
    const unsigned pixel_size = input_pixel_size(header);
    const unsigned output_size = repaired_pixel_size(header);
    // Zero is ruled out before it is used as a divisor, and dividing the size avoids a product
    // that might overflow. The last test stops the copy below from reading beyond a pixel narrower
    // than the output.
    if (pixel_size == 0 || pixels.size() / pixel_size < count ||
        (pixel_size > 1 && pixel_size < output_size)) {
        return Expansion::failed;
    }
    const bool mapped = header.image_type == kTgaColorMapped;
    const uint64_t entries = mapped ? usable_entries(header, colormap, output_size) : 0;
    if (mapped && entries == 0) {
        return Expansion::failed;
    }
    // Every value is checked before the output is resized, so the loop can index the map without
    // tests and a bad value leaves `output` untouched.
    if (mapped && !values_in_map(pixels, count, header.colormap_first, entries)) {
        return Expansion::value_outside_map;
    }
    if (!try_resize(output, count * output_size)) {
        return Expansion::failed;
    }
    const unsigned entry_bytes = tga_colormap_entry_bytes(header);
    uint8_t* to = output.data();
    for (uint64_t i = 0; i < count; ++i, to += output_size) {
        if (mapped) {
            // With colormap_first = 10, value 12 is entry 2, which starts at byte 6 of a map with
            // 3-byte entries.
            const uint64_t entry = pixels[i] - header.colormap_first;
            std::copy_n(colormap.data() + entry * entry_bytes, output_size, to);
        } else if (pixel_size == 1) {
            // A grey level of 128 becomes 128, 128, 128: blue, green and red are equal.
            std::fill_n(to, output_size, pixels[i]);
        } else {
            std::copy_n(pixels.data() + i * pixel_size, output_size, to);
        }
    }
    return Expansion::done;
}

void mirror_columns(std::vector<uint8_t>& pixels, uint16_t width, uint16_t height,
                    unsigned pixel_size) {
    const uint64_t row = uint64_t{width} * pixel_size;
    // A row of one pixel has nothing to swap, and a width of 0 would make width - 1u wrap to a
    // huge index. A buffer too short for the stated size is left as it is.
    if (width < 2 || pixels.size() < row * height) {
        return;
    }
    for (uint64_t r = 0; r < height; ++r) {
        uint8_t* start = pixels.data() + r * row;
        // For a width of 5, columns 0 and 4 and then 1 and 3 change places, and column 2 stays.
        // Whole pixels are swapped, so the byte order inside each is kept.
        for (uint64_t left = 0, right = width - 1u; left < right; ++left, --right) {
            std::swap_ranges(start + left * pixel_size, start + (left + 1) * pixel_size,
                             start + right * pixel_size);
        }
    }
}

}  // namespace walsmith
