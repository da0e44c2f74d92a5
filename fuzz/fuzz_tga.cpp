// SPDX-License-Identifier: GPL-2.0-or-later
// The TGA parser and the one run-length decoder on arbitrary bytes: the pixels it hands out
// lie inside the file or its decoded buffer, and the gate's verdict agrees with the decoder;
// a colour-mapped image the gate takes for -indexed is one the conversion can read.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/source/source_image.h"
#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_check.h"
#include "formats/tga/tga_file.h"
#include "formats/tga/tga_header.h"

using namespace walsmith;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto tga = parse_tga(bytes);
    const TgaVerdict verdict = check_tga(tga, size);
    if (!tga) {
        if (verdict.check != TgaCheck::no_header) {
            std::abort();
        }
        return 0;
    }
    const TgaPixels read = tga_pixels(*tga);
    if (read.outcome.fault == RleFault::none) {
        const uint64_t expected = tga_pixel_count(tga->header) * tga_pixel_size(tga->header);
        if (read.pixels.size() != expected) {
            std::abort();
        }
        // An accepted file always decodes: the gate walks the stream the decoder fills from.
        const auto* begin = read.pixels.data();
        const bool in_file = begin >= data && begin + read.pixels.size() <= data + size;
        const bool in_buffer = begin == read.decoded.data() && !read.decoded.empty();
        if (expected > 0 && !in_file && !in_buffer) {
            std::abort();
        }
    } else if (verdict.check == TgaCheck::accepted && tga->header.image_type == kTgaTrueColorRle &&
               tga_pixel_size(tga->header) > 0) {
        std::abort();
    }
    if (tga_is_colour_mapped(tga->header) &&
        check_tga(tga, size, ColourMapped::accepted).check == TgaCheck::accepted &&
        !indexed_tga_image(*tga)) {
        std::abort();
    }
    return 0;
}
