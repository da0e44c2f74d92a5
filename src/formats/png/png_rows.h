// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/png/png_file.h"

namespace walsmith {

// The rows of a PNG image: their sizes in each interlace pass, the undoing of their filters,
// and their samples turned into 8-bit pixels of a PngImage.

// A pass covers the pixels (x0 + i * dx, y0 + j * dy); a plain image has one pass of all.
struct PngPass {
    uint32_t x0 = 0;
    uint32_t y0 = 0;
    uint32_t dx = 1;
    uint32_t dy = 1;
};

struct PassSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The Adam7 passes for an interlaced image, else the one pass.
std::span<const PngPass> png_passes(const PngHeader& header);
PassSize png_pass_size(const PngHeader& header, const PngPass& pass);

unsigned png_bits_per_pixel(const PngHeader& header);
// Bytes of a row of `width` pixels, without its filter byte.
uint64_t png_row_bytes(uint32_t width, unsigned bits_per_pixel);
// The inflated size of the image: every row of every pass with its filter byte.
uint64_t png_filtered_bytes(const PngHeader& header);

// Undoes filter `type` on `row` in place against the row above it (zeros for a pass's
// first row); `step` is the bytes of a pixel, at least 1. False for a type above 4.
bool unfilter_row(uint8_t type, uint8_t* row, const uint8_t* above, size_t count, size_t step);

// Where decoded rows go: the image's buffers, and what the samples become.
struct PixelStore {
    uint8_t colour_type = 0;
    unsigned depth = 8;
    uint32_t width = 0;
    unsigned channels = 3;
    uint8_t* pixels = nullptr;
    uint8_t* indices = nullptr;  // palette images only
    bool keyed = false;          // grey or RGB with a tRNS colour key
    std::array<uint16_t, 3> key{};
    // RGBA of each index: the palette entries, then opaque black.
    std::array<std::array<uint8_t, 4>, 256> colours{};
};

PixelStore make_pixel_store(PngImage& image,
                            const std::optional<std::span<const uint8_t>>& transparency);

// Stores row `pass_row` of `pass`, `pass_width` pixels of unfiltered samples.
void store_row(const PixelStore& store, const uint8_t* row, const PngPass& pass,
               uint32_t pass_width, uint32_t pass_row);

}  // namespace walsmith
