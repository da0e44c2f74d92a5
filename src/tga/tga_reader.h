#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/input_file.h"
#include "tga/tga_format.h"

// Reads the 18-byte header at the read position; nothing when fewer bytes arrive.
std::optional<TgaHeader> read_tga_header(InputFile& file);

// Why a run-length packet stream could not be walked to its end.
enum class RleFault {
    none,
    no_packet_byte,   // the stream ended between packets
    run_past_end,     // a packet would cover pixels beyond the image
    short_run_value,  // a run packet's pixel value is cut short (or has no bytes)
    short_raw_data,   // a raw packet's pixel values are cut short
    skip_failed,      // moving the read position forward failed
};

struct RleOutcome {
    RleFault fault = RleFault::none;
    unsigned packet_pixels = 0;  // pixel count (1..128) of the packet that failed
};

// Each reader walks the same stream rule and differs only in what it does with the data.

// Validation: run values are read and dropped, raw data is skipped but must lie in the file.
RleOutcome check_rle_stream(InputFile& file, uint64_t pixel_count, unsigned pixel_size);

// Classification: every pixel value is skipped by moving the read position.
RleOutcome skim_rle_stream(InputFile& file, uint64_t pixel_count, unsigned pixel_size);

// Decoding: the pixels are stored one after another in `pixels`. Memory grows with the
// data actually present, so a huge header over a short stream cannot exhaust it.
// A pixel of zero bytes counts as a failed read.
RleOutcome decode_rle_stream(InputFile& file, uint64_t pixel_count, unsigned pixel_size,
                             std::vector<uint8_t>& pixels);

// Reads the pixel data of an uncompressed (type 2 or 3) or run-length (type 10) image in
// file order, starting after the header, the ID field and any colour map. Gives
// RleFault::none on success; a run-length stream reports its own fault, and uncompressed data
// that is cut short, or any other image type, gives RleFault::short_raw_data.
RleOutcome read_tga_pixels(InputFile& file, const TgaHeader& header, std::vector<uint8_t>& pixels);
