// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace walsmith {

// JPEG files for tests, as far as a reader of their size looks: markers and segments laid
// out in order, with no picture data worth decoding.

struct JpegSegment {
    uint8_t marker = 0;
    std::vector<uint8_t> data;  // after the length, which the builder writes
    bool standalone = false;    // RSTn and TEM: the marker alone, no length
};

// SOI, then each segment; nothing after them.
std::vector<uint8_t> jpeg_file(const std::vector<JpegSegment>& segments);

// A frame header (SOF0) of one 8-bit component.
JpegSegment jpeg_frame(uint16_t width, uint16_t height, uint8_t marker = 0xC0);

// A whole file as a camera or editor writes one: JFIF and Exif segments, a quantisation
// table, the frame, a Huffman table, the scan with a few bytes, EOI.
std::vector<uint8_t> jpeg_bytes(uint16_t width, uint16_t height);

}  // namespace walsmith
