// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/png/png_rows.h"

#include <cstdlib>
#include <cstring>

namespace walsmith {

namespace {

// Works out how a PNG image's rows are laid out and turns each row, filtered as stored, into
// finished 8-bit pixels. The pass table drives it all: the same start and step give a pass its
// size, give the stream its expected length, and place each sample in the image. A row must go
// through unfilter_row before store_row, because the filters work on stored bytes and not on
// pixels. The PixelStore built by make_pixel_store carries the output pointers, colour table and
// transparency key from row to row.
constexpr PngPass kWhole[] = {{0, 0, 1, 1}};
// Listed in the order in which the passes follow one another in the stream, each as x0, y0, dx,
// dy; together they cover each pixel exactly once.
constexpr PngPass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Counts the positions start, start + step, ... below size, rounding up so that a partial step
// still counts. Width 10 with start 4 and step 8 gives (10 - 4 + 7) / 8 = 1; width 4 gives 0, and
// the test also keeps the subtraction from wrapping.
uint32_t pass_extent(uint32_t size, uint32_t start, uint32_t step) {
    return size > start ? static_cast<uint32_t>((uint64_t{size} - start + step - 1) / step) : 0;
}

// Sample `i` of a row: 1, 2 and 4-bit samples are packed from the high bits of each byte,
// 16-bit ones are big-endian.
uint32_t sample_at(const uint8_t* row, size_t i, unsigned depth) {
    switch (depth) {
        case 8:
            return row[i];
        case 16:
            return uint32_t{row[2 * i]} << 8 | row[2 * i + 1];
        default: {
            const size_t bit = i * depth;
            // With depth 2, sample 5 begins at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4,
            // then masked with 3. Depths 1, 2 and 4 divide 8, so a sample never straddles two
            // bytes.
            return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
        }
    }
}

uint8_t to_8_bits(uint32_t sample, unsigned depth) {
    switch (depth) {
        case 8:
            return static_cast<uint8_t>(sample);
        case 16:
            return png_round_16(sample);
        default:
            // The division is exact for these depths: the factor is 255, 85 or 17, so the largest
            // sample becomes 255.
            return static_cast<uint8_t>(sample * 255 / ((1u << depth) - 1));
    }
}

// Picks whichever of left, above and corner is nearest to a + b - c, computed as int since it can
// leave 0..255. For 50, 60, 52 the estimate is 58, the distances are 8, 2 and 6, and 60 is
// returned. Ties must go to a, then b, then c, or the rows would decode differently from how they
// were encoded.
uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

std::span<const PngPass> png_passes(const PngHeader& header) {
    if (header.interlace_method == 1) {
        return kAdam7;
    }
    return kWhole;
}

PassSize png_pass_size(const PngHeader& header, const PngPass& pass) {
    return {pass_extent(header.width, pass.x0, pass.dx),
            pass_extent(header.height, pass.y0, pass.dy)};
}

unsigned png_bits_per_pixel(const PngHeader& header) {
    return png_samples_per_pixel(header.colour_type) * header.bit_depth;
}

uint64_t png_row_bytes(uint32_t width, unsigned bits_per_pixel) {
    // Rows end on a byte boundary: 3 pixels of 4 bits are 12 bits and take 2 bytes.
    return (uint64_t{width} * bits_per_pixel + 7) / 8;
}

uint64_t png_filtered_bytes(const PngHeader& header) {
    uint64_t total = 0;
    for (const PngPass& pass : png_passes(header)) {
        const PassSize size = png_pass_size(header, pass);
        // A pass without columns has no rows in the stream, so it must not add filter bytes even
        // when its height is above 0. An image 1 pixel wide has no second pass, for example.
        if (size.width > 0) {
            total += size.height * (1 + png_row_bytes(size.width, png_bits_per_pixel(header)));
        }
    }
    return total;
}

// Relies on `above` being already unfiltered and on `row` being worked from left to right, since
// later bytes use the restored ones before them. Sums wrap modulo 256. Bytes before the first full
// pixel take their left and corner neighbours as 0.
bool unfilter_row(uint8_t type, uint8_t* row, const uint8_t* above, size_t count, size_t step) {
    switch (type) {
        case 0:
            return true;
        case 1:
            // The first `step` bytes have a left neighbour of 0 and so stay as they are.
            for (size_t i = step; i < count; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + row[i - step]);
            }
            return true;
        case 2:
            for (size_t i = 0; i < count; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + above[i]);
            }
            return true;
        case 3:
            for (size_t i = 0; i < count; ++i) {
                const unsigned left = i >= step ? row[i - step] : 0;
                // The sum is taken as unsigned so that its ninth bit survives until the halving:
                // 200 and 100 average to 150.
                row[i] = static_cast<uint8_t>(row[i] + ((left + above[i]) >> 1));
            }
            return true;
        case 4:
            for (size_t i = 0; i < count; ++i) {
                const uint8_t left = i >= step ? row[i - step] : 0;
                const uint8_t corner = i >= step ? above[i - step] : 0;
                row[i] = static_cast<uint8_t>(row[i] + paeth(left, above[i], corner));
            }
            return true;
        default:
            return false;
    }
}

// The store holds bare pointers into the image's vectors, so they must have their final size
// before this call and must not be reallocated while rows are being stored.
PixelStore make_pixel_store(PngImage& image,
                            const std::optional<std::span<const uint8_t>>& transparency) {
    PixelStore store;
    store.colour_type = image.header.colour_type;
    store.depth = image.header.bit_depth;
    store.width = image.width;
    store.channels = image.channels;
    store.pixels = image.pixels.data();
    store.indices = image.indices.empty() ? nullptr : image.indices.data();
    for (auto& colour : store.colours) {
        colour = {0, 0, 0, 255};
    }
    // The table has 256 slots, so the palette must not have more entries than that.
    for (size_t i = 0; i < image.palette.size(); ++i) {
        const PngPaletteEntry& entry = image.palette[i];
        store.colours[i] = {entry.red, entry.green, entry.blue, entry.alpha};
    }
    if (transparency && store.colour_type != kPngPalette) {
        store.keyed = true;
        // Each key sample is two big-endian bytes whatever the bit depth: grey fills key[0], RGB
        // all three. The key holds three samples, so the data must not exceed 6 bytes.
        for (size_t k = 0; k < transparency->size() / 2; ++k) {
            store.key[k] =
                static_cast<uint16_t>((*transparency)[2 * k] << 8 | (*transparency)[2 * k + 1]);
        }
    }
    return store;
}

void store_row(const PixelStore& store, const uint8_t* row, const PngPass& pass,
               uint32_t pass_width, uint32_t pass_row) {
    const size_t y = pass.y0 + size_t{pass_row} * pass.dy;
    const size_t first = y * store.width + pass.x0;
    const unsigned depth = store.depth;
    const unsigned channels = store.channels;
    uint8_t* line = store.pixels + first * channels;
    const size_t out_step = size_t{pass.dx} * channels;
    // 8-bit RGB or RGBA rows of a whole row are the pixels already.
    const bool true_colour = store.colour_type == kPngRgb || store.colour_type == kPngRgba;
    // A dx of 1 also admits the last Adam7 pass, whose rows fill whole image lines. A keyed image
    // is kept out because its output has an alpha byte that the row lacks.
    if (true_colour && depth == 8 && pass.dx == 1 && !store.keyed) {
        std::memcpy(line, row, size_t{pass_width} * channels);
        return;
    }
    switch (store.colour_type) {
        case kPngPalette:
            for (uint32_t x = 0; x < pass_width; ++x) {
                const uint32_t index = sample_at(row, x, depth);
                store.indices[first + size_t{x} * pass.dx] = static_cast<uint8_t>(index);
                // An index is at most 255, so it always falls within the table; with 3 channels
                // the copy leaves out the alpha.
                std::memcpy(line + x * out_step, store.colours[index].data(), channels);
            }
            return;
        case kPngGrey:
            for (uint32_t x = 0; x < pass_width; ++x) {
                const uint32_t grey = sample_at(row, x, depth);
                uint8_t* out = line + x * out_step;
                out[0] = out[1] = out[2] = to_8_bits(grey, depth);
                if (channels == 4) {
                    // The stored sample is compared, not the rounded one: 16-bit greys 0x1234 and
                    // 0x1235 both become 18, but a key of 0x1234 clears only the first.
                    out[3] = store.keyed && grey == store.key[0] ? 0 : 255;
                }
            }
            return;
        case kPngGreyAlpha:
            for (uint32_t x = 0; x < pass_width; ++x) {
                uint8_t* out = line + x * out_step;
                out[0] = out[1] = out[2] = to_8_bits(sample_at(row, 2 * size_t{x}, depth), depth);
                out[3] = to_8_bits(sample_at(row, 2 * size_t{x} + 1, depth), depth);
            }
            return;
        case kPngRgb:
            for (uint32_t x = 0; x < pass_width; ++x) {
                uint8_t* out = line + x * out_step;
                // Starts false without a key, giving alpha 255; with one, all three samples must
                // match for the pixel to become transparent.
                bool matches = store.keyed;
                for (unsigned c = 0; c < 3; ++c) {
                    const uint32_t sample = sample_at(row, 3 * size_t{x} + c, depth);
                    matches = matches && sample == store.key[c];
                    out[c] = to_8_bits(sample, depth);
                }
                if (channels == 4) {
                    out[3] = matches ? 0 : 255;
                }
            }
            return;
        default:  // RGBA
            for (uint32_t x = 0; x < pass_width; ++x) {
                uint8_t* out = line + x * out_step;
                for (unsigned c = 0; c < 4; ++c) {
                    out[c] = to_8_bits(sample_at(row, 4 * size_t{x} + c, depth), depth);
                }
            }
            return;
    }
}

}  // namespace walsmith
