// SPDX-License-Identifier: GPL-2.0-or-later
// The TGA parser and the one run-length decoder on arbitrary bytes: the pixels it hands out
// lie inside the file or its decoded buffer, and the gate's verdict agrees with the decoder;
// the stream read in small pieces gives what it gives whole; a colour-mapped image the gate
// takes for -indexed is one the conversion can read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/source/source_image.h"
#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_check.h"
#include "formats/tga/tga_file.h"
#include "formats/tga/tga_header.h"

using namespace walsmith;

namespace {

// What a walk hands over, folded into one number, and its outcome.
struct Visited {
    RleOutcome outcome;
    uint64_t digest = 0;
};

template <typename Walk>
Visited visited(unsigned pixel_size, Walk&& walk) {
    Visited v;
    v.outcome = walk([&](const PixelStretch& stretch) {
        const uint64_t values = stretch.repeated ? 1 : stretch.count;
        v.digest = v.digest * 31 + stretch.first * 7 + stretch.count;
        for (uint64_t i = 0; i < values * pixel_size; ++i) {
            v.digest = v.digest * 131 + stretch.values[i];
        }
        return true;
    });
    return v;
}

// The stream of `tga`, whole and in pieces of the fewest bytes a packet needs and one more.
void compare_pieces(const TgaView& tga) {
    const uint64_t count = tga_pixel_count(tga.header);
    const unsigned size = tga_pixel_size(tga.header);
    const Visited whole =
        visited(size, [&](const auto& keep) { return visit_rle(tga.image, count, size, keep); });
    size_t at = 0;
    const auto read = [&](uint8_t* to, size_t wanted) {
        const size_t given = std::min(wanted, tga.image.size() - at);
        std::copy_n(tga.image.begin() + static_cast<std::ptrdiff_t>(at), given, to);
        at += given;
        return given;
    };
    const Visited pieces = visited(
        size, [&](const auto& keep) { return visit_rle_pieces(read, count, size, keep, 0); });
    if (pieces.outcome.fault != whole.outcome.fault ||
        pieces.outcome.packet_pixels != whole.outcome.packet_pixels ||
        pieces.digest != whole.digest) {
        std::abort();
    }
}

}  // namespace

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
    if (tga->header.image_type == kTgaTrueColorRle) {
        compare_pieces(*tga);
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
