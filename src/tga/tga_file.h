// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tga/tga_format.h"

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

// The one run-length decoder. Packets are taken from `stream` until they cover exactly
// `pixel_count` pixels of `pixel_size` bytes, and with `pixels` given, the pixels are
// stored there one after another (it is resized as the data arrives, so a huge header over a
// short stream cannot exhaust memory). A failed allocation gives short_raw_data.
RleOutcome decode_rle(std::span<const uint8_t> stream, uint64_t pixel_count, unsigned pixel_size,
                      std::vector<uint8_t>* pixels, RleValues values = RleValues::present);

// The pixel data of an uncompressed (type 2 or 3) or run-length (type 10) image in stored
// order. For uncompressed images `pixels` views the file's own bytes; for run-length ones
// it views `decoded`. Uncompressed data cut short, or any other type, gives short_raw_data.
struct TgaPixels {
    std::span<const uint8_t> pixels;
    std::vector<uint8_t> decoded;
    RleOutcome outcome;
};
TgaPixels tga_pixels(const TgaView& tga);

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
    broken_stream,  // a run-length stream that ends early, and why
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

// `file_size` is the size of the whole file when the system could tell it (the size test is
// then left out); `tga` is nothing when the bytes held no header.
TgaVerdict check_tga(const std::optional<TgaView>& tga, std::optional<uint64_t> file_size);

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
