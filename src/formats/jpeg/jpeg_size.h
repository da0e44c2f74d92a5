// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <span>

namespace walsmith {

// The size of a JPEG picture, from its frame header, without decoding anything: the checker
// compares it with the WAL beside it. Nothing here opens a file or prints.
//
// A JPEG file is markers: 0xFF, a marker byte (0xFF bytes before it are fill). SOI (0xD8)
// starts the file; RST0-7 (0xD0-0xD7) and TEM (0x01) stand alone; every other marker has a
// 2-byte big-endian length that counts itself and its data. The frame header, one of the SOF
// markers 0xC0-0xCF other than 0xC4 (DHT), 0xC8 (JPG) and 0xCC (DAC), holds the sample
// precision, the height and the width. Segments before it (APPn, DQT, comments) are stepped
// over by their lengths; nothing is read past the bytes given.

enum class JpegFault {
    none,
    not_jpeg,    // the bytes do not start with SOI
    truncated,   // they end before the frame header
    bad_marker,  // a byte other than 0xFF where a marker starts, or a length below 2
    no_frame,    // the scan (SOS) or the end (EOI) comes before any frame header
    bad_frame,   // a frame header shorter than its fields, or a side of 0
};

struct JpegSize {
    uint32_t width = 0;
    uint32_t height = 0;
    JpegFault fault = JpegFault::none;
};

JpegSize read_jpeg_size(std::span<const uint8_t> bytes);

}  // namespace walsmith
