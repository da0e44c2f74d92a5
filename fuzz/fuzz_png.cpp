// SPDX-License-Identifier: GPL-2.0-or-later
// The PNG decoder on arbitrary bytes, as they come and with every chunk's CRC made right (so
// that mutations reach the chunk order, the header's fields and the image data behind the
// CRCs): a decode holds exactly its declared pixels, a fault holds nothing, and the header's
// inspection agrees with the decode.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "common/byte_order.h"
#include "common/size_limit.h"
#include "dense_png.h"
#include "formats/png/png_file.h"

using namespace walsmith;

namespace {

void check(std::span<const uint8_t> bytes) {
    const PngDecode decode = decode_png(bytes);
    const PngInspection inspection = inspect_png(bytes);
    if (decode.image.has_value() != (decode.fault == PngFault::none)) {
        std::abort();
    }
    if (inspection.fault != PngFault::none && decode.fault != inspection.fault) {
        std::abort();  // what the header refuses, the decode refuses alike
    }
    if (!decode.image) {
        return;
    }
    const PngImage& image = *decode.image;
    const uint64_t pixels = uint64_t{image.width} * image.height;
    const bool palette = image.header.colour_type == kPngPalette;
    if (!inspection.header || inspection.header->width != image.width ||
        inspection.header->height != image.height || (image.channels != 3 && image.channels != 4) ||
        pixels * image.channels >= kSizeLimit || image.pixels.size() != pixels * image.channels ||
        image.indices.size() != (palette ? pixels : 0) || image.palette.empty() == palette) {
        std::abort();
    }
}

// The same bytes with the CRC of each chunk that lies whole inside them recomputed.
std::vector<uint8_t> with_right_crcs(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> fixed(bytes.begin(), bytes.end());
    for (uint64_t at = kPngSignature.size(); at + kPngChunkExtra <= fixed.size();) {
        const uint64_t length = load_be32(fixed, static_cast<size_t>(at));
        if (length > fixed.size() - at - kPngChunkExtra) {
            break;
        }
        const size_t type = static_cast<size_t>(at) + 4;
        const uint32_t crc =
            static_cast<uint32_t>(crc32(0L, fixed.data() + type, static_cast<uInt>(length + 4)));
        for (size_t i = 0; i < 4; ++i) {
            fixed[type + 4 + static_cast<size_t>(length) + i] =
                static_cast<uint8_t>(crc >> (24 - 8 * i));
        }
        at += kPngChunkExtra + length;
    }
    return fixed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (inflates_past(bytes, kFuzzInflateLimit)) {
        return 0;
    }
    check(bytes);
    check(with_right_crcs(bytes));
    return 0;
}
