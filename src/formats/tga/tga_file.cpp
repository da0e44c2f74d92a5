// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/tga/tga_file.h"

#include <algorithm>

#include "common/size_limit.h"

namespace walsmith {

namespace {

// An offset at or past the end gives an empty view, and that test also keeps the subtraction below
// from wrapping. From 100 bytes, offset 90 and count 50 give the last 10.
std::span<const uint8_t> clamped(std::span<const uint8_t> bytes, uint64_t offset, uint64_t count) {
    if (offset >= bytes.size()) {
        return {};
    }
    return bytes.subspan(static_cast<size_t>(offset),
                         static_cast<size_t>(std::min<uint64_t>(count, bytes.size() - offset)));
}

bool is_run_length(uint8_t type) {
    return type == kTgaTrueColorRle || type == kTgaColorMappedRle;
}

}  // namespace

std::optional<TgaView> parse_tga(std::span<const uint8_t> bytes) {
    if (bytes.size() < kTgaHeaderSize) {
        return std::nullopt;
    }
    TgaView view;
    view.header = parse_tga_header(bytes.first<kTgaHeaderSize>());
    view.colormap = clamped(bytes, tga_data_offset(view.header), tga_colormap_bytes(view.header));
    const uint64_t image = tga_image_offset(view.header);
    // The full size as count means "to the end", since clamped cuts it to what remains. Both views
    // borrow `bytes`, which must outlive them.
    view.image = clamped(bytes, image, bytes.size());
    return view;
}

// For run-length images `pixels` points into `decoded` of the same object. Moving the result keeps
// that view good, but a copy's `pixels` still refers to the buffer of the object it was copied
// from.
TgaPixels tga_pixels(const TgaView& tga) {
    TgaPixels result;
    const TgaHeader& header = tga.header;
    const uint64_t count = tga_pixel_count(header);
    const unsigned size = tga_pixel_size(header);
    if (tga_is_plain_colour(header) || header.image_type == kTgaColorMapped) {
        const uint64_t length = count * size;
        // The length is tested first because first() requires that many bytes. Bytes after the
        // pixels are ignored.
        if (tga.image.size() < length) {
            result.outcome = {RleFault::short_raw_data, 0};
        } else {
            result.pixels = tga.image.first(static_cast<size_t>(length));
        }
        return result;
    }
    if (!is_run_length(header.image_type)) {
        result.outcome = {RleFault::short_raw_data, 0};
        return result;
    }
    result.outcome = decode_rle(tga.image, count, size, &result.decoded);
    if (result.outcome.fault == RleFault::none) {
        result.pixels = result.decoded;
    }
    return result;
}

std::optional<uint64_t> tga_colormap_entry(const TgaHeader& header, uint8_t value) {
    // The first test keeps the difference from being negative. With a first index of 10 and 4
    // entries, 13 gives entry 3, while 9 and 14 give nothing.
    if (value < header.colormap_first || value - header.colormap_first >= header.colormap_length) {
        return std::nullopt;
    }
    return uint64_t{value} - header.colormap_first;
}

uint64_t tga_needed_bytes(const TgaHeader& header) {
    const uint64_t count = tga_pixel_count(header);
    const uint64_t value = tga_pixel_size(header);
    // Every reader refuses such a picture by its header.
    if (!within_size_limit(picture_size(header.width, header.height, tga_pixel_size(header)))) {
        return kTgaHeaderSize;
    }
    uint64_t data = 0;
    switch (header.image_type) {
        case kTgaColorMapped:
        case kTgaTrueColor:
        case kTgaGreyscale:
            data = count * value;
            break;
        case kTgaColorMappedRle:
        case kTgaTrueColorRle:
            // The worst case is a packet for every pixel: 100 pixels of 3 bytes need at most 400
            // bytes, as longer packets share their packet byte.
            data = count * (value + 1);
            break;
        default:
            return kTgaHeaderSize;
    }
    return tga_image_offset(header) + data;
}

}  // namespace walsmith
