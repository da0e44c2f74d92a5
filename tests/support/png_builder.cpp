// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/png_builder.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace walsmith {

namespace {

// Turns raw samples into PNG files and, separately, into the pixels a decoder should return for
// them. png_bytes runs the whole encoder: png_chunks has png_filtered_rows pack and filter the
// samples, compresses the result and splits it up, and png_file adds lengths and CRCs.
// png_expected_pixels reads the samples directly and shares no encoding step with that path.
// Values are barely checked on the way, so callers can build malformed files by changing the
// chunks between png_chunks and png_file.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// Big-endian, like put_u32. The caller must make sure that four bytes exist at `at`. Widening to
// uint32_t first keeps a top byte of 128 or more out of a signed int's sign bit.
uint32_t get_u32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
           uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The first pixel of a pass and the distance to its next column and row.
struct Pass {
    uint32_t x0, y0, dx, dy;
};
const std::vector<Pass> kAdam7 = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
const std::vector<Pass> kPlain = {{0, 0, 1, 1}};

// Packs a row of samples, most significant bits first, 16-bit samples big-endian.
std::vector<uint8_t> pack(const std::vector<uint16_t>& samples, unsigned depth) {
    std::vector<uint8_t> bytes;
    if (depth == 16) {
        for (uint16_t s : samples) {
            bytes.push_back(static_cast<uint8_t>(s >> 8));
            bytes.push_back(static_cast<uint8_t>(s));
        }
        return bytes;
    }
    // Rounds up to whole bytes: nine 2-bit samples need (18 + 7) / 8 = 3, and the unused low bits
    // of the last stay zero.
    bytes.assign((samples.size() * depth + 7) / 8, 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        const size_t bit = i * depth;
        // Sample 5 at depth 2 starts at bit 10, so it goes into byte 1 shifted left by 8 - 2 - 2 =
        // 4. Depths below 16 divide 8, so no sample straddles two bytes, but one of 2^depth or
        // more would spill into its neighbour's bits.
        bytes[bit / 8] |= static_cast<uint8_t>(samples[i] << (8 - depth - bit % 8));
    }
    return bytes;
}

int predictor(int type, int a, int b, int c) {
    switch (type) {
        case 1:
            return a;
        case 2:
            return b;
        case 3:
            return (a + b) / 2;
        case 4: {
            const int p = a + b - c;
            const int pa = std::abs(p - a);
            const int pb = std::abs(p - b);
            const int pc = std::abs(p - c);
            // Ties go to a, then b, then c, and a decoder must break them alike. With a = 0, b =
            // 15, c = 10, p is 5 and the distances are 5, 10 and 5, so a wins over c.
            return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        default:
            return 0;
    }
}

}  // namespace

PngPicture random_png_picture(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type,
                              bool interlaced, uint32_t seed, unsigned entries) {
    PngPicture picture{width, height, depth, colour_type, interlaced, {}, {}, {}};
    std::mt19937 random(seed);
    const uint32_t limit = colour_type == kPngPalette && entries > 0 ? entries : 1u << depth;
    const uint64_t count = uint64_t{width} * height * png_samples_per_pixel(colour_type);
    for (uint64_t i = 0; i < count; ++i) {
        // Takes the engine's output directly because the standard fixes mt19937's sequence but not
        // that of its distributions, so a seed gives the same picture with any library.
        picture.samples.push_back(static_cast<uint16_t>(random() % limit));
    }
    for (unsigned i = 0; i < entries * 3; ++i) {
        picture.palette.push_back(static_cast<uint8_t>(random()));
    }
    return picture;
}

std::vector<uint8_t> png_header_data(uint32_t width, uint32_t height, uint8_t depth,
                                     uint8_t colour_type, uint8_t interlace, uint8_t compression,
                                     uint8_t filter) {
    std::vector<uint8_t> data;
    put_u32(data, width);
    put_u32(data, height);
    // IHDR stores interlace last, although it comes before compression and filter in the
    // parameters. Nothing is validated, so bad headers can be made too.
    data.insert(data.end(), {depth, colour_type, compression, filter, interlace});
    return data;
}

std::vector<uint8_t> png_filtered_rows(const PngPicture& picture) {
    const unsigned per_pixel = png_samples_per_pixel(picture.colour_type);
    // Filters look back one whole pixel, or one byte when pixels are smaller: 8 for 16-bit RGBA,
    // but 2 / 8 = 0 becomes 1 for 2-bit grey.
    const size_t step = std::max(1u, per_pixel * picture.depth / 8);
    std::vector<uint8_t> out;
    // Runs on across passes instead of restarting, so that short passes also get filters other
    // than 0.
    int filter = 0;
    for (const Pass& pass : picture.interlaced ? kAdam7 : kPlain) {
        std::vector<uint8_t> above;
        for (uint32_t y = pass.y0; y < picture.height; y += pass.dy) {
            std::vector<uint16_t> samples;
            for (uint32_t x = pass.x0; x < picture.width; x += pass.dx) {
                const size_t at = (size_t{y} * picture.width + x) * per_pixel;
                samples.insert(samples.end(), picture.samples.begin() + at,
                               picture.samples.begin() + at + per_pixel);
            }
            if (samples.empty()) {
                break;  // an empty pass has no rows at all
            }
            const std::vector<uint8_t> row = pack(samples, picture.depth);
            // Has an effect on a pass's first row alone, which is filtered against zeros; later
            // rows of the pass have the same length.
            above.resize(row.size(), 0);
            out.push_back(static_cast<uint8_t>(filter));
            for (size_t i = 0; i < row.size(); ++i) {
                const int a = i >= step ? row[i - step] : 0;
                const int c = i >= step ? above[i - step] : 0;
                // Predicts from unfiltered bytes and wraps modulo 256: 5 with a prediction of 10
                // is stored as 251.
                out.push_back(static_cast<uint8_t>(row[i] - predictor(filter, a, above[i], c)));
            }
            above = row;
            filter = (filter + 1) % 5;
        }
    }
    return out;
}

std::vector<uint8_t> zlib_compress(const std::vector<uint8_t>& data, int level) {
    // Starts as the worst-case capacity; compress2 overwrites it with the length really used.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK) {
        throw std::runtime_error("zlib's compress2 failed");
    }
    out.resize(size);
    return out;
}

std::vector<PngChunk> png_chunks(const PngPicture& picture, size_t idat_piece) {
    std::vector<PngChunk> chunks;
    chunks.push_back({"IHDR", png_header_data(picture.width, picture.height, picture.depth,
                                              picture.colour_type, picture.interlaced ? 1 : 0)});
    if (!picture.palette.empty()) {
        chunks.push_back({"PLTE", picture.palette});
    }
    // Tests for presence, not content: an empty vector still gives a tRNS chunk of length 0, while
    // an empty palette gives no PLTE.
    if (picture.transparency) {
        chunks.push_back({"tRNS", *picture.transparency});
    }
    const std::vector<uint8_t> stream = zlib_compress(png_filtered_rows(picture));
    // Pieces of 20 cut a 50-byte stream into 20, 20 and 10. idat_piece must not be 0, or the loop
    // would never advance.
    for (size_t at = 0; at < stream.size(); at += idat_piece) {
        const size_t end = at + std::min(idat_piece, stream.size() - at);
        chunks.push_back({"IDAT", {stream.begin() + at, stream.begin() + end}});
    }
    chunks.push_back({"IEND", {}});
    return chunks;
}

std::vector<uint8_t> png_file(const std::vector<PngChunk>& chunks) {
    std::vector<uint8_t> file(kPngSignature.begin(), kPngSignature.end());
    for (const PngChunk& chunk : chunks) {
        put_u32(file, static_cast<uint32_t>(chunk.data.size()));
        // The CRC covers type and data but not the length, so it starts here.
        const size_t type_at = file.size();
        file.insert(file.end(), chunk.type.begin(), chunk.type.end());
        file.insert(file.end(), chunk.data.begin(), chunk.data.end());
        put_u32(file, static_cast<uint32_t>(crc32(0L, file.data() + type_at,
                                                  static_cast<uInt>(file.size() - type_at))));
    }
    return file;
}

std::vector<uint8_t> png_bytes(const PngPicture& picture) {
    return png_file(png_chunks(picture));
}

std::vector<uint8_t> png_expected_pixels(const PngPicture& picture) {
    const unsigned per_pixel = png_samples_per_pixel(picture.colour_type);
    const bool palette = picture.colour_type == kPngPalette;
    const bool alpha = picture.colour_type == kPngGreyAlpha || picture.colour_type == kPngRgba ||
                       picture.transparency.has_value();
    const double largest = std::pow(2.0, picture.depth) - 1;
    const auto scaled = [&](uint16_t v) {
        return static_cast<uint8_t>(std::lround(v * 255.0 / largest));
    };
    const std::vector<uint8_t> trns = picture.transparency.value_or(std::vector<uint8_t>{});
    std::vector<uint8_t> out;
    for (size_t at = 0; at < picture.samples.size(); at += per_pixel) {
        const uint16_t* s = &picture.samples[at];
        uint8_t rgba[4] = {0, 0, 0, 255};
        if (palette) {
            // An index past the palette stays opaque black, and one past the tRNS data is opaque.
            // Palette colours are 8-bit at any depth, so they are not scaled.
            const size_t index = s[0];
            if (index * 3 < picture.palette.size()) {
                std::copy_n(&picture.palette[index * 3], 3, rgba);
            }
            rgba[3] = index < trns.size() ? trns[index] : 255;
        } else {
            const bool colour = picture.colour_type == kPngRgb || picture.colour_type == kPngRgba;
            const unsigned colours = colour ? 3 : 1;
            bool keyed = picture.transparency.has_value();
            for (unsigned c = 0; c < 3; ++c) {
                const unsigned from = colour ? c : 0;
                rgba[c] = scaled(s[from]);
            }
            for (unsigned c = 0; c < colours && keyed; ++c) {
                // Compares samples before scaling, as different 16-bit values can share one 8-bit
                // result. tRNS must hold two bytes for each colour sample here.
                keyed = s[c] == (uint16_t{trns[2 * c]} << 8 | trns[2 * c + 1]);
            }
            if (keyed) {
                rgba[3] = 0;
            }
            if (per_pixel == 2 || per_pixel == 4) {
                rgba[3] = scaled(s[per_pixel - 1]);
            }
        }
        out.insert(out.end(), rgba, rgba + (alpha ? 4 : 3));
    }
    return out;
}

std::vector<PngChunkSpan> png_chunk_spans(const std::vector<uint8_t>& file) {
    std::vector<PngChunkSpan> spans;
    for (size_t at = kPngSignature.size(); at + kPngChunkExtra <= file.size();) {
        // The length field counts the data alone, so the other fields are added. It is taken on
        // trust, which is why the file must be valid.
        const size_t end = at + kPngChunkExtra + get_u32(file, at);
        spans.push_back({std::string(file.begin() + at + 4, file.begin() + at + 8), at, end});
        at = end;
    }
    return spans;
}

}  // namespace walsmith
