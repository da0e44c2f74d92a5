// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/tga_picture.h"

#include <cstring>

#include "common/size_limit.h"
#include "common/text_format.h"
#include "tga/tga_file.h"

namespace walsmith {

namespace {

// One stored pixel as red, green, blue, alpha.
void decode_pixel(const TgaHeader& header, const uint8_t* px, uint8_t* rgba) {
    // The stored size, not the declared depth alone, picks the branch below. A greyscale image
    // with 3 or 4 bytes per pixel is not taken as grey and goes through the colour branch at the
    // end.
    const unsigned size = tga_pixel_size(header);
    const bool grey = header.image_type == kTgaGreyscale && size <= 2;
    if (grey) {
        rgba[0] = rgba[1] = rgba[2] = px[0];
        rgba[3] = size == 2 ? px[1] : 255;
    } else if (size == 2) {
        // 5 bits each of red, green and blue, little-endian; the top bit is not alpha in
        // practice, so the picture is shown opaque.
        const unsigned v = px[0] | (px[1] << 8);
        // Repeats the top three of the five bits at the bottom, so the ends of the range stay
        // exact: 0 gives 0, 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132. A plain shift
        // would leave white at 248.
        const auto widen = [](unsigned five) {
            return static_cast<uint8_t>((five << 3) | (five >> 2));
        };
        rgba[0] = widen((v >> 10) & 31);
        rgba[1] = widen((v >> 5) & 31);
        rgba[2] = widen(v & 31);
        rgba[3] = 255;
    } else {
        // Colour is stored blue first, so the first and third bytes change places.
        rgba[0] = px[2];
        rgba[1] = px[1];
        rgba[2] = px[0];
        rgba[3] = size == 4 ? px[3] : 255;
    }
}

// The image type is tested before the fault, so a type that is not shown is named as such whatever
// the reader reported. Run-length faults other than missing raw data count as damage; what remains
// is a file that ends early.
std::string read_problem(const TgaHeader& header, RleFault fault) {
    if (header.image_type != kTgaTrueColor && header.image_type != kTgaGreyscale &&
        header.image_type != kTgaTrueColorRle) {
        return format_text("TGA image type %d is not shown", header.image_type);
    }
    if (header.image_type == kTgaTrueColorRle && fault != RleFault::short_raw_data) {
        return "TGA run-length data is damaged";
    }
    return "TGA pixel data is cut short";
}

}  // namespace

std::optional<RgbaImage> tga_to_rgba(const TgaHeader& header, std::span<const uint8_t> pixels) {
    const unsigned size = tga_pixel_size(header);
    const uint64_t count = tga_pixel_count(header);
    // One-byte pixels are accepted only as grey. The exact length match is what keeps each
    // `pixels[from * size]` below inside the span, for the last pixel as well.
    if (size < 1 || size > 4 || (size == 1 && header.image_type != kTgaGreyscale) ||
        pixels.size() != count * size) {
        return std::nullopt;
    }
    RgbaImage image;
    image.width = header.width;
    image.height = header.height;
    image.pixels.resize(count * 4);
    // The two descriptor bits change only where a pixel is written; the source is read straight
    // through.
    const bool top_first = (header.descriptor & kTgaTopLeft) != 0;
    const bool mirrored = (header.descriptor & kTgaRightToLeft) != 0;
    for (uint32_t row = 0; row < image.height; ++row) {
        const uint32_t y = top_first ? row : image.height - 1 - row;
        for (uint32_t column = 0; column < image.width; ++column) {
            const uint32_t x = mirrored ? image.width - 1 - column : column;
            // In a bottom-left image 3 wide and 2 high, the pixel at row 0, column 1 is read from
            // index 1 and written to y = 1, index 4.
            const uint64_t from = static_cast<uint64_t>(row) * image.width + column;
            const uint64_t to = static_cast<uint64_t>(y) * image.width + x;
            decode_pixel(header, &pixels[from * size], &image.pixels[to * 4]);
        }
    }
    return image;
}

std::optional<RgbaImage> read_tga_picture(const std::string& path, std::string& problem) {
    const TgaLoad load = load_tga(path);
    if (!load.opened) {
        problem = format_text("cannot open TGA: %s", std::strerror(load.error_number));
        return std::nullopt;
    }
    const auto tga = parse_tga(load.bytes);
    if (!tga) {
        problem = "TGA header is cut short";
        return std::nullopt;
    }
    const TgaHeader& header = tga->header;
    const uint64_t count = tga_pixel_count(header);
    // The count is tested alone first, so the product is formed only from a count below the limit.
    // Both tests come before tga_pixels, so an oversized image is refused before its pixels are
    // read.
    if (count >= kSizeLimit || count * tga_pixel_size(header) >= kSizeLimit) {
        problem = "TGA is too large to show";
        return std::nullopt;
    }
    const TgaPixels read = tga_pixels(*tga);
    if (read.outcome.fault != RleFault::none) {
        problem = read_problem(header, read.outcome.fault);
        return std::nullopt;
    }
    auto image = tga_to_rgba(header, read.pixels);
    // The pixels were read without a fault, so what is refused here is their layout, for instance
    // 8-bit pixels in a true-colour image. The empty `image` is then returned as the failure.
    if (!image) {
        problem = format_text("%d-bit TGA pixels are not shown", header.pixel_depth);
    }
    return image;
}

}  // namespace walsmith
