// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/tga/tga_header.h"

namespace walsmith {

// A TGA file read from memory: the header, then views of the parts that follow it. Nothing
// here opens a file or prints; `load_tga` is the one place that reads one from disk.

struct TgaView {
    TgaHeader header;
    // The colour map the header declares, and the image data after it to the end of the
    // bytes. Each holds what the bytes hold of it, so either may be shorter than the header
    // says (or empty).
    std::span<const uint8_t> colormap;
    std::span<const uint8_t> image;
};

// Nothing when the bytes are fewer than a header.
std::optional<TgaView> parse_tga(std::span<const uint8_t> bytes);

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

// The pixel data of an uncompressed (type 1, 2 or 3) or run-length (type 9 or 10) image in
// stored order: colours, or the pixel values of a colour-mapped image. For uncompressed
// images `pixels` views the file's own bytes; for run-length ones it views `decoded`.
// Uncompressed data cut short, or any other type, gives short_raw_data.
struct TgaPixels {
    std::span<const uint8_t> pixels;
    std::vector<uint8_t> decoded;
    RleOutcome outcome;
};
TgaPixels tga_pixels(const TgaView& tga);

// The pixels of the same images handed to `visit(const PixelStretch&)` in stored order
// without being held: an uncompressed image as one stretch of its own bytes, a run-length
// one packet by packet. The outcome is tga_pixels' outcome.
template <typename Visit>
RleOutcome visit_tga_pixels(const TgaView& tga, Visit&& visit) {
    const TgaHeader& header = tga.header;
    const uint64_t count = tga_pixel_count(header);
    const unsigned size = tga_pixel_size(header);
    if (header.image_type == kTgaTrueColor || header.image_type == kTgaGreyscale) {
        if (tga.image.size() < count * size) {
            return {RleFault::short_raw_data, 0};
        }
        if (count > 0 && !visit(PixelStretch{0, count, false, tga.image.data()})) {
            return {RleFault::short_raw_data, 0};
        }
        return {};
    }
    if (header.image_type != kTgaTrueColorRle) {
        return {RleFault::short_raw_data, 0};
    }
    return visit_rle(tga.image, count, size, visit);
}

// The verdict of the gate before conversion, a rule over the header, the file's size and the
// run-length decoder's outcome. Each mode turns it into its own text.
enum class TgaCheck {
    accepted,
    cannot_open,
    no_header,
    unsupported_type,
    unsupported_depth,
    top_left,
    right_to_left,
    truncated,
    broken_stream,           // a run-length stream that ends early, and why
    unsupported_colour_map,  // an indexed image without a map of 24- or 32-bit entries
    value_outside_map,       // an indexed image with a pixel value that names no entry
};

struct TgaVerdict {
    TgaCheck check = TgaCheck::accepted;
    uint64_t expected_size = 0;  // truncated: the size the header calls for
    RleOutcome stream;           // broken_stream: the decoder's outcome
};

inline TgaVerdict verdict_of(TgaCheck check) {
    TgaVerdict verdict;
    verdict.check = check;
    return verdict;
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

// Whether the gate takes 8-bit colour-mapped images (types 1 and 9), which a conversion
// with -indexed reads by their indices; otherwise they are unsupported types.
enum class ColourMapped { refused, accepted };

// `file_size` is the size of the whole file when the system could tell it (the size test is
// then left out); `tga` is nothing when the bytes held no header. An accepted colour-mapped
// image has 8-bit pixel values, a colour map of 24- or 32-bit entries and no value outside
// it (of the values the bytes hold).
TgaVerdict check_tga(const std::optional<TgaView>& tga, std::optional<uint64_t> file_size,
                     ColourMapped mapped = ColourMapped::refused);

// The colour-map entry that pixel value `value` names (value minus the map's first index),
// nothing when it names none.
std::optional<uint64_t> tga_colormap_entry(const TgaHeader& header, uint8_t value);

// A TGA file as loaded: no more of it than its header says it may need.
struct TgaLoad {
    bool opened = false;
    int error_number = 0;  // why it could not be opened
    std::vector<uint8_t> bytes;
    std::optional<uint64_t> file_size;
};

// The bytes a file of this header can need: the header, ID field and colour map, and the
// largest image data the header allows (one packet byte per pixel besides the values of a
// run-length image). Types no reader handles need the header alone.
uint64_t tga_needed_bytes(const TgaHeader& header);

// Reads the header, then at most the bytes it says the file may need: those after the header
// only when `wants_data` (when given) says the reader needs them for this header.
using TgaDataWanted = bool (*)(const TgaHeader& header);
TgaLoad load_tga(const std::string& path, TgaDataWanted wants_data = nullptr);

// What `check_tga` reads past the header: the stream of a run-length image.
bool tga_check_reads_data(const TgaHeader& header);

}  // namespace walsmith
