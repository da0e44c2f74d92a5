// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/source/source_image.h"

#include <utility>

#include "common/byte_buffer.h"

namespace walsmith {

namespace {

// Red, green, blue[, alpha] rows, top row first, become blue, green, red[, alpha] rows,
// bottom row first, where they lie.
void turn_into_tga_layout(std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                          unsigned channels) {
    // Each step swaps a pixel's first and third bytes, so 10, 20, 30, 40 becomes 30, 20, 10, 40
    // and an alpha stays in place. The bound on `at + 2` keeps the swap inside the buffer, and an
    // empty one is left alone.
    for (size_t at = 0; at + 2 < pixels.size(); at += channels) {
        std::swap(pixels[at], pixels[at + 2]);
    }
    flip_rows(pixels.data(), uint64_t{width} * channels, height);
}

}  // namespace

AlphaCounts alpha_counts(std::span<const uint8_t> pixels) {
    AlphaCounts counts{};
    for (size_t at = 3; at < pixels.size(); at += 4) {
        ++counts[pixels[at]];
    }
    return counts;
}

// Nothing for a 24-bit image, so that having no alpha is told apart from counts that are all zero.
std::optional<AlphaCounts> alpha_counts(const SourceImage& image) {
    if (image.pixel_size != 4) {
        return std::nullopt;
    }
    return alpha_counts(image.pixels);
}

std::optional<SourceImage> png_source_image(PngImage image, bool indexed) {
    SourceImage source;
    source.width = image.width;
    source.height = image.height;
    // An indexed read of a PNG without a palette takes the other branch and leaves
    // `source.indexed` empty.
    if (indexed && image.header.colour_type == kPngPalette) {
        // The colours come from the indices, painted anew below.
        free_buffer(image.pixels);
        SourceIndices& indices = source.indexed.emplace();
        indices.owned = std::move(image.indices);
        // An index is one byte, so a row is `width` bytes. The flip comes before the painting,
        // which follows the indices' order: both then run bottom row first.
        flip_rows(indices.owned.data(), image.width, image.height);
        indices.indices = indices.owned;
        // Indices past the palette's end keep `defined` false.
        for (size_t index = 0; index < image.palette.size(); ++index) {
            const PngPaletteEntry& entry = image.palette[index];
            indices.colours[index * 3] = entry.red;
            indices.colours[index * 3 + 1] = entry.green;
            indices.colours[index * 3 + 2] = entry.blue;
            indices.alphas[index] = entry.alpha;
            indices.defined[index] = true;
        }
        if (!paint_indexed_pixels(indices, source.owned)) {
            return std::nullopt;
        }
        // Four bytes even when the palette is all opaque, since index 255 is painted with alpha 0.
        source.pixel_size = 4;
    } else {
        free_buffer(image.indices);
        turn_into_tga_layout(image.pixels, image.width, image.height, image.channels);
        source.owned = std::move(image.pixels);
        source.pixel_size = image.channels;
    }
    // Set only once `owned` has its final buffer. Moving the image hands that buffer on, so the
    // view stays good.
    source.pixels = source.owned;
    return source;
}

PngSourceRead read_png_source(std::span<const uint8_t> bytes, bool indexed) {
    return read_png_source(decode_png(bytes), indexed);
}

PngSourceRead read_png_source(PngDecode decode, bool indexed) {
    PngSourceRead read;
    read.fault = decode.fault;
    if (decode.image) {
        read.image = png_source_image(std::move(*decode.image), indexed);
        // With a picture decoded, the only failure left is memory for the painted pixels; without
        // one, the decoder's own fault stands.
        read.fault = read.image ? PngFault::none : PngFault::out_of_memory;
    }
    return read;
}

std::optional<SourceImage> indexed_tga_image(const TgaView& tga) {
    const TgaHeader& header = tga.header;
    const unsigned entry_bytes = tga_colormap_entry_bytes(header);
    // The map must hold all the entries its header declares, as the loop below reads them
    // unchecked: 256 entries of 3 bytes need 768. The product is taken in 64 bits.
    if (header.pixel_depth != 8 || header.colormap_type != 1 ||
        (entry_bytes != 3 && entry_bytes != 4) ||
        tga.colormap.size() < uint64_t{header.colormap_length} * entry_bytes) {
        return std::nullopt;
    }
    TgaPixels values = tga_pixels(tga);
    if (values.outcome.fault != RleFault::none) {
        return std::nullopt;
    }
    SourceImage source;
    source.width = header.width;
    source.height = header.height;
    source.pixel_size = 4;
    SourceIndices& indices = source.indexed.emplace();
    if (header.image_type == kTgaColorMappedRle) {
        indices.owned = std::move(values.decoded);
        indices.indices = indices.owned;
    } else {
        // Uncompressed indices are not copied: they view the caller's file bytes, which must
        // outlive the image.
        indices.indices = values.pixels;
    }
    for (unsigned value = 0; value < 256; ++value) {
        const auto entry = tga_colormap_entry(header, static_cast<uint8_t>(value));
        if (!entry) {
            continue;
        }
        // A map entry lies blue, green, red[, alpha], while `colours` is red first, hence the
        // reversed reads.
        const uint8_t* bytes = tga.colormap.data() + *entry * entry_bytes;
        indices.colours[value * 3] = bytes[2];
        indices.colours[value * 3 + 1] = bytes[1];
        indices.colours[value * 3 + 2] = bytes[0];
        indices.alphas[value] = entry_bytes == 4 ? bytes[3] : 255;
        indices.defined[value] = true;
    }
    // The gate refuses a value outside the map; so does a conversion called without it.
    for (const uint8_t value : indices.indices) {
        if (!indices.defined[value]) {
            return std::nullopt;
        }
    }
    if (!paint_indexed_pixels(indices, source.owned)) {
        return std::nullopt;
    }
    source.pixels = source.owned;
    return source;
}

}  // namespace walsmith
