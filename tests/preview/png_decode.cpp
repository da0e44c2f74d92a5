// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/png_decode.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

// Reads a big-endian value: bytes 00 00 01 02 give 258. Each byte but the last is widened to
// uint32_t before its shift, because a uint8_t would promote to int and 0x89 << 24 does not fit
// there. The caller must have checked that four bytes are readable.
uint32_t get_u32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Returns whichever neighbour lies closest to a + b - c; a tie goes to a first, then b. With a =
// 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b wins. The estimate
// may be negative or above 255, hence int.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// The copy keeps all that was read before the stop, so a failed result still shows its chunk types
// and sizes.
DecodedPng fail(DecodedPng png, const std::string& problem) {
    png.ok = false;
    png.problem = problem;
    return png;
}

}  // namespace

DecodedPng decode_png(const std::vector<uint8_t>& file) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    DecodedPng png;
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
        return fail(png, "no PNG signature");
    }
    std::vector<uint8_t> idat;
    size_t at = 8;
    bool ended = false;
    while (!ended) {
        // 12 bytes are the length, type and CRC that even an empty chunk has. The subtraction
        // cannot wrap, as at only moves past chunks already found to fit. A file without IEND also
        // stops here, with 0 bytes left.
        if (file.size() - at < 12) {
            return fail(png, "chunk cut short");
        }
        const uint32_t length = get_u32(&file[at]);
        // Taking away from the file size, rather than adding to length, keeps a length near
        // 0xFFFFFFFF from overflowing the test.
        if (file.size() - at - 12 < length) {
            return fail(png, "chunk data cut short");
        }
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const uint8_t* data = &file[at + 8];
        // The CRC covers the type and the data but not the length field.
        const uLong crc = crc32(0L, &file[at + 4], length + 4);
        if (crc != get_u32(data + length)) {
            return fail(png, "bad CRC in " + type);
        }
        png.chunk_types.push_back(type);
        // An IHDR of any other length is passed over like an unknown chunk; unless another one
        // sets them, width and height stay 0 and the layout check refuses the file.
        if (type == "IHDR" && length == 13) {
            png.width = get_u32(data);
            png.height = get_u32(data + 4);
            png.colour_type = data[9];
            // Only 8-bit, non-interlaced pictures with the standard compression and filter methods
            // go on.
            if (data[8] != 8 || data[10] != 0 || data[11] != 0 || data[12] != 0) {
                return fail(png, "unexpected IHDR fields");
            }
        } else if (type == "PLTE") {
            png.palette.assign(data, data + length);
        } else if (type == "tRNS") {
            png.alpha.assign(data, data + length);
        } else if (type == "IDAT") {
            // One zlib stream may be split between chunks at any byte, so the pieces are joined
            // before inflating.
            idat.insert(idat.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (at != file.size()) {
        return fail(png, "bytes after IEND");
    }
    // Bytes per pixel, which is also how far back the filters look for the left neighbour. 0 marks
    // a colour type that is not handled.
    const size_t step = png.colour_type == 6   ? 4
                        : png.colour_type == 2 ? 3
                        : png.colour_type == 3 ? 1
                                               : 0;
    if (step == 0 || png.width == 0 || png.height == 0 ||
        (step == 1 && (png.palette.empty() || png.palette.size() % 3 != 0))) {
        return fail(png, "unexpected picture layout");
    }
    const size_t row = png.width * step;
    // Each row is led by its filter byte: a 2 x 2 RGB picture has rows of 6 bytes and inflates to
    // 14.
    std::vector<uint8_t> raw((row + 1) * png.height);
    // Goes in as the room available and comes back as the bytes written, so a stream that is too
    // short is caught by the comparison below.
    uLongf raw_size = raw.size();
    // uncompress checks the zlib header and the Adler-32 check value at the end.
    if (uncompress(raw.data(), &raw_size, idat.data(), idat.size()) != Z_OK ||
        raw_size != raw.size()) {
        return fail(png, "IDAT does not inflate to the picture's size");
    }
    png.samples.resize(row * png.height);
    for (uint32_t y = 0; y < png.height; ++y) {
        const uint8_t filter = raw[y * (row + 1)];
        png.filters.push_back(filter);
        const uint8_t* in = &raw[y * (row + 1) + 1];
        uint8_t* out = &png.samples[y * row];
        // Points at the row above after its filter was undone, since predictions build on finished
        // samples; rows must therefore be handled top to bottom.
        const uint8_t* up = y > 0 ? out - row : nullptr;
        for (size_t i = 0; i < row; ++i) {
            // a is the same channel of the pixel to the left, b the one above and c the one above
            // left; neighbours outside the picture count as 0.
            const int a = i >= step ? out[i - step] : 0;
            const int b = up != nullptr ? up[i] : 0;
            const int c = (up != nullptr && i >= step) ? up[i - step] : 0;
            const int predictors[5] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
            // Must come before predictors is indexed, which has entries for types 0 to 4 only.
            if (filter > 4) {
                return fail(png, "unknown filter type");
            }
            // The sum wraps modulo 256, as the filters require: 250 plus a predictor of 10 gives
            // 4.
            out[i] = static_cast<uint8_t>(in[i] + predictors[filter]);
        }
    }
    png.ok = true;
    return png;
}

std::vector<uint8_t> png_rgba(const DecodedPng& png) {
    std::vector<uint8_t> rgba;
    const size_t step = png.colour_type == 6 ? 4 : png.colour_type == 2 ? 3 : 1;
    for (size_t at = 0; at < png.samples.size(); at += step) {
        const uint8_t* px = &png.samples[at];
        if (step == 1) {
            const size_t index = px[0];
            // The entry's last byte must exist: a 6-byte palette lists indices 0 and 1, and index
            // 2 would need byte 8. An unlisted index becomes black instead of reading past the
            // palette.
            const bool listed = index * 3 + 2 < png.palette.size();
            for (size_t c = 0; c < 3; ++c) {
                rgba.push_back(listed ? png.palette[index * 3 + c] : 0);
            }
            rgba.push_back(index < png.alpha.size() ? png.alpha[index] : 255);
        } else {
            rgba.insert(rgba.end(), px, px + 3);
            rgba.push_back(step == 4 ? px[3] : 255);
        }
    }
    return rgba;
}
