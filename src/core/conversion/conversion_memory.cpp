// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/conversion/conversion_memory.h"

#include "formats/png/png_file.h"
#include "formats/tga/tga_check.h"
#include "formats/tga/tga_file.h"

namespace walsmith {

namespace {

// Bytes a pixel beside its picture: the index of level 0 and the smaller levels (4/3), and
// where dithering or perceptual matching choose the colours (by the run's options or a
// section's Dither=, which only the ini tells) the colour and state of each pixel they keep;
// about 7 in all, measured.
constexpr uint64_t kWorkingBytes = 8;

// A TGA's picture beside its file's bytes: none where the pixels are read where they lie.
uint64_t tga_picture_bytes(const TgaHeader& header, bool indexed) {
    const uint64_t count = tga_pixel_count(header);
    if (tga_is_colour_mapped(header)) {
        // Painted colours of four bytes, and the decoded indices of a run-length one.
        return indexed ? count * 4 + (header.image_type == kTgaColorMappedRle ? count : 0) : 0;
    }
    return header.image_type == kTgaTrueColorRle ? count * tga_pixel_size(header) : 0;
}

}  // namespace

uint64_t conversion_memory(SourceFormat format, std::span<const uint8_t> head, uint64_t file_bytes,
                           bool indexed) {
    uint64_t count = 0;
    uint64_t picture = 0;
    if (format == SourceFormat::png) {
        const PngInspection png = inspect_png(head);
        if (!png.header) {
            return file_bytes;
        }
        count = uint64_t{png.header->width} * png.header->height;
        // RGBA at most, and a palette image's indices (or its colours painted from them).
        picture = count * 5;
        if (count * 3 >= kSizeLimit) {
            return file_bytes;  // refused by its header
        }
    } else {
        const auto tga = parse_tga(head);
        if (!tga) {
            return file_bytes;
        }
        const ColourMapped mapped = indexed ? ColourMapped::accepted : ColourMapped::refused;
        if (!within_size_limit(tga_picture_size(tga->header, mapped))) {
            return file_bytes;  // refused by its header
        }
        count = tga_pixel_count(tga->header);
        picture = tga_picture_bytes(tga->header, indexed);
    }
    return file_bytes + picture + count * kWorkingBytes;
}

}  // namespace walsmith
