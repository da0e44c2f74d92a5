// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/tga/rle_stream.h"

#include <cstring>

#include "common/byte_buffer.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

// `count` copies of the pixel at `value`; the common sizes get loops with a fixed size, which
// the compiler turns into plain stores instead of a library call per pixel.
template <size_t kSize>
void fill_fixed(uint8_t* to, uint64_t count, const uint8_t* value) {
    // A local copy of the value cannot be changed by the writes through `to`.
    uint8_t pixel[kSize];
    std::memcpy(pixel, value, kSize);
    for (uint64_t i = 0; i < count; ++i) {
        std::memcpy(to + i * kSize, pixel, kSize);
    }
}

void fill_pixels(uint8_t* to, uint64_t count, unsigned pixel_size, const uint8_t* value) {
    switch (pixel_size) {
        case 3:
            fill_fixed<3>(to, count, value);
            return;
        case 4:
            fill_fixed<4>(to, count, value);
            return;
        default:
            for (uint64_t i = 0; i < count; ++i) {
                std::memcpy(to + i * pixel_size, value, pixel_size);
            }
    }
}

}  // namespace

RleOutcome decode_rle(std::span<const uint8_t> stream, uint64_t pixel_count, unsigned pixel_size,
                      std::vector<uint8_t>* pixels, RleValues values) {
    const auto ignore = [](const PixelStretch&) { return true; };
    // The stream is walked whole before the pixels are had: a header's size over a stream
    // that stops short costs nothing, and a sound one is decoded into a buffer of exactly its
    // size. Pixels of no bytes are refused by the storing walk itself.
    if (pixels == nullptr || pixel_size > 0) {
        const RleOutcome proof =
            rle_detail::walk_packets(stream, pixel_count, pixel_size, values, false, ignore);
        if (pixels == nullptr || proof.fault != RleFault::none) {
            return proof;
        }
    }
    if (!try_resize(*pixels, pixel_count * pixel_size)) {
        return {RleFault::short_raw_data, 0};
    }
    const auto store = [&](const PixelStretch& stretch) {
        uint8_t* to = pixels->data() + stretch.first * pixel_size;
        if (stretch.repeated) {
            fill_pixels(to, stretch.count, pixel_size, stretch.values);
        } else {
            std::memcpy(to, stretch.values, static_cast<size_t>(stretch.count * pixel_size));
        }
        return true;
    };
    return rle_detail::walk_packets(stream, pixel_count, pixel_size, values, true, store);
}

std::string rle_fault_text(const RleFaultTexts& texts, const RleOutcome& outcome,
                           const std::string& path) {
    // Each fault must have a case below: one added without it would leave the pattern null when it
    // reaches format_text.
    const char* pattern = nullptr;
    switch (outcome.fault) {
        case RleFault::none:
            return {};
        case RleFault::no_packet_byte:
            pattern = texts.no_packet_byte;
            break;
        case RleFault::run_past_end:
            pattern = texts.run_past_end;
            break;
        case RleFault::short_run_value:
            pattern = texts.short_run_value;
            break;
        case RleFault::short_raw_data:
            pattern = texts.short_raw_data;
            break;
    }
    // The pixel count is passed for every fault, since printf ignores arguments a pattern does not
    // use; the path must come first, and the count must be an int to match its conversion.
    return format_text(pattern, path.c_str(), static_cast<int>(outcome.packet_pixels));
}

}  // namespace walsmith
