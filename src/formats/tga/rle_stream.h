// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace walsmith {

// The run-length packets of a TGA image (types 9 and 10): one decoder, which says which fault
// ended a stream, and the texts each mode gives those faults.

// What ended a run-length packet stream early.
enum class RleFault {
    none,
    no_packet_byte,   // the stream ended between packets
    run_past_end,     // a packet would cover pixels beyond the image
    short_run_value,  // a run packet's pixel value is cut short (or has no bytes)
    short_raw_data,   // a raw packet's pixel values are cut short
};

struct RleOutcome {
    RleFault fault = RleFault::none;
    unsigned packet_pixels = 0;  // pixel count (1..128) of the packet that failed
};

// Whether the pixel values of the packets must be present, or are only stepped over (a value
// cut short then ends the stream at its next packet byte instead).
enum class RleValues { present, stepped_over };

// Pixels in stored order as a reader meets them: `count` pixels from pixel `first` on, each
// `pixel_size` bytes, either one value repeated (a run-length packet's run) or `count` values
// one after another.
struct PixelStretch {
    uint64_t first = 0;
    uint64_t count = 0;
    bool repeated = false;
    const uint8_t* values = nullptr;
};

namespace rle_detail {

// The packet loop of the one run-length decoder. With `stores`, each packet's values must be
// present and go to `store(stretch)`, whose false ends the stream (the packet's value counts as
// cut short); without, packets are only counted.
template <typename Store>
RleOutcome walk_packets(std::span<const uint8_t> stream, uint64_t pixel_count, unsigned pixel_size,
                        RleValues values, bool stores, Store&& store) {
    const uint64_t size = stream.size();
    uint64_t at = 0;
    uint64_t covered = 0;
    while (covered < pixel_count) {
        if (at >= size) {
            return {RleFault::no_packet_byte, 0};
        }
        const uint8_t packet = stream[static_cast<size_t>(at++)];
        const unsigned count = (packet & 0x7Fu) + 1;
        if (covered + count > pixel_count) {
            return {RleFault::run_past_end, count};
        }
        const bool is_run = (packet & 0x80u) != 0;
        const uint64_t length = is_run ? pixel_size : uint64_t{count} * pixel_size;
        if (values == RleValues::stepped_over) {
            at += length;
            covered += count;
            continue;
        }
        const RleFault short_value = is_run ? RleFault::short_run_value : RleFault::short_raw_data;
        // A run needs a value of at least one byte; raw packets of zero-byte pixels are only
        // an error to a decoder that must store them.
        if ((is_run || stores) && pixel_size == 0) {
            return {short_value, count};
        }
        if (length > size - at) {
            return {short_value, count};
        }
        if (stores && !store(PixelStretch{covered, count, is_run, stream.data() + at})) {
            return {short_value, count};
        }
        at += length;
        covered += count;
    }
    return {};
}

}  // namespace rle_detail

// The one run-length decoder. Packets are taken from `stream` until they cover exactly
// `pixel_count` pixels of `pixel_size` bytes, and with `pixels` given, the pixels are
// stored there one after another (it is resized as the data arrives, so a huge header over a
// short stream cannot exhaust memory). A failed allocation gives short_raw_data.
RleOutcome decode_rle(std::span<const uint8_t> stream, uint64_t pixel_count, unsigned pixel_size,
                      std::vector<uint8_t>* pixels, RleValues values = RleValues::present);

// The same decoder handing each packet to `visit(const PixelStretch&)` instead of storing
// it, so that a reader of a picture far larger than memory holds no more than its stream;
// a false from `visit` stops the stream as a value cut short would.
template <typename Visit>
RleOutcome visit_rle(std::span<const uint8_t> stream, uint64_t pixel_count, unsigned pixel_size,
                     Visit&& visit) {
    return rle_detail::walk_packets(stream, pixel_count, pixel_size, RleValues::present, true,
                                    visit);
}

// The texts one mode gives the faults of a run-length stream: printf patterns taking the
// path, and for a run past the end then the packet's pixel count as an int.
struct RleFaultTexts {
    const char* no_packet_byte;
    const char* run_past_end;
    const char* short_run_value;
    const char* short_raw_data;
};

// The mode's text for `outcome` (nothing for none).
std::string rle_fault_text(const RleFaultTexts& texts, const RleOutcome& outcome,
                           const std::string& path);

}  // namespace walsmith
