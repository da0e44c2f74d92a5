// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/written_png.h"

#include <zlib.h>

#include "support/png_builder.h"

using namespace walsmith;

// Gathers from one PNG the facts a test compares, working in two passes. decode_png supplies the
// fault, size and pixels, and a failed decode returns early with ok still false and the rest at
// its defaults. A walk over the raw chunks then collects the palette, the alpha table and the
// compressed data, which is inflated again to pick out each row's filter byte.
WrittenPng read_written_png(const std::vector<uint8_t>& file) {
    WrittenPng png;
    const PngDecode decode = decode_png(file);
    png.fault = decode.fault;
    png.problem = png_fault_reason(decode.fault);
    if (!decode.image) {
        return png;
    }
    const PngImage& image = *decode.image;
    png.ok = true;
    png.width = image.width;
    png.height = image.height;
    png.colour_type = image.header.colour_type;
    png.samples = png.colour_type == kPngPalette ? image.indices : image.pixels;
    // Three-channel pixels get alpha 255, so tests can compare RGBA whatever the file held.
    for (size_t at = 0; at < image.pixels.size(); at += image.channels) {
        png.rgba.insert(png.rgba.end(), image.pixels.begin() + at, image.pixels.begin() + at + 3);
        png.rgba.push_back(image.channels == 4 ? image.pixels[at + 3] : 255);
    }
    std::vector<uint8_t> stream;
    for (const PngChunkSpan& chunk : png_chunk_spans(file)) {
        png.chunk_types.push_back(chunk.type);
        // A chunk starts with a 4-byte length and 4-byte type and ends with a 4-byte CRC, so the
        // data lies between offset + 8 and end - 4.
        const auto data = file.begin() + static_cast<std::ptrdiff_t>(chunk.offset + 8);
        const auto end = file.begin() + static_cast<std::ptrdiff_t>(chunk.end - 4);
        if (chunk.type == "PLTE") {
            png.palette.assign(data, end);
        } else if (chunk.type == "tRNS") {
            png.alpha.assign(data, end);
        } else if (chunk.type == "IDAT") {
            // The IDAT chunks together hold one zlib stream, so they must be joined in file order
            // before inflating.
            stream.insert(stream.end(), data, end);
        }
        if (chunk.type == "IEND") {
            break;
        }
    }
    // The writer's rows are 8-bit and not interlaced: each filter byte starts a row.
    const size_t row = size_t{image.width} * png_samples_per_pixel(png.colour_type) + 1;
    // A row is its samples plus the filter byte: 2 RGB pixels take 2 * 3 + 1 = 7 bytes.
    std::vector<uint8_t> rows(row * image.height);
    uLongf size = static_cast<uLongf>(rows.size());
    if (uncompress(rows.data(), &size, stream.data(), static_cast<uLong>(stream.size())) == Z_OK) {
        for (uint32_t y = 0; y < image.height; ++y) {
            png.filters.push_back(rows[y * row]);
        }
    }
    return png;
}
