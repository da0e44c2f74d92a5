// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/tga/rle_stream.h"

#include <algorithm>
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

// Sizes the output first, then lets walk_packets check each packet and hand its pixels to `store`.
// Without `pixels` the same walk only checks and counts, and `store` is never called, which is why
// it may dereference the pointer unchecked.
RleOutcome decode_rle(std::span<const uint8_t> stream, uint64_t pixel_count, unsigned pixel_size,
                      std::vector<uint8_t>* pixels, RleValues values) {
    if (pixels != nullptr) {
        // Every packet that decodes takes at least 1 + pixel_size bytes and yields at most
        // 128 pixels, so the stream's length bounds what it can fill.
        const uint64_t packets = stream.size() / (uint64_t{pixel_size} + 1);
        // An 8-byte stream of 3-byte pixels holds at most 8 / 4 = 2 packets, so 256 pixels or 768
        // bytes are reserved even if the header claims a million pixels.
        const uint64_t reachable = std::min(pixel_count, packets * 128);
        if (!try_resize(*pixels, reachable * pixel_size)) {
            return {RleFault::short_raw_data, 0};
        }
    }
    // walk_packets has already checked that the values lie within the stream and that the stretch
    // ends within pixel_count, so neither is tested again here.
    const auto store = [&](const PixelStretch& stretch) {
        const uint64_t begin = stretch.first * pixel_size;
        const uint64_t end = begin + stretch.count * pixel_size;
        if (end > pixels->size() && !try_resize(*pixels, end)) {
            return false;
        }
        uint8_t* to = pixels->data() + begin;
        if (stretch.repeated) {
            fill_pixels(to, stretch.count, pixel_size, stretch.values);
        } else {
            // Raw values are packed in the stream just as in the output, so one copy moves the
            // whole packet.
            std::memcpy(to, stretch.values, static_cast<size_t>(end - begin));
        }
        return true;
    };
    const RleOutcome outcome =
        rle_detail::walk_packets(stream, pixel_count, pixel_size, values, pixels != nullptr, store);
    // After a fault the vector is not cut to the decoded part, so its size does not tell how many
    // pixels are valid.
    if (outcome.fault == RleFault::none && pixels != nullptr) {
        pixels->resize(static_cast<size_t>(pixel_count * pixel_size));
    }
    return outcome;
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
