// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/jpeg_builder.h"

namespace walsmith {

namespace {

// Lays out JPEG files byte by byte from marker segments. jpeg_file writes the opening FF D8 and
// then the segments in order, jpeg_frame makes the segment that carries the picture size, and
// jpeg_bytes combines the two into a whole file. Two-byte numbers go through append_be16, which
// writes the high byte first, as JPEG wants them.
void append_be16(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

}  // namespace

std::vector<uint8_t> jpeg_file(const std::vector<JpegSegment>& segments) {
    std::vector<uint8_t> bytes = {0xFF, 0xD8};
    for (const JpegSegment& segment : segments) {
        bytes.push_back(0xFF);
        bytes.push_back(segment.marker);
        if (!segment.standalone) {
            // The length counts its own two bytes: 3000 data bytes give 3002, written 0B BA. Data
            // of more than 65533 bytes would not fit the field.
            append_be16(bytes, static_cast<uint32_t>(segment.data.size() + 2));
            bytes.insert(bytes.end(), segment.data.begin(), segment.data.end());
        }
    }
    return bytes;
}

JpegSegment jpeg_frame(uint16_t width, uint16_t height, uint8_t marker) {
    JpegSegment frame{marker, {8}, false};
    // JPEG stores the height before the width, the reverse of the parameter order.
    append_be16(frame.data, height);
    append_be16(frame.data, width);
    // One component: count 1, id 1, sampling 1 by 1, quantisation table 0.
    frame.data.insert(frame.data.end(), {1, 1, 0x11, 0});
    return frame;
}

std::vector<uint8_t> jpeg_bytes(uint16_t width, uint16_t height) {
    std::vector<uint8_t> bytes = jpeg_file({
        {0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}, false},
        {0xE1, std::vector<uint8_t>(3000, 0x2A), false},  // an Exif block with a thumbnail
        {0xDB, std::vector<uint8_t>(65, 1), false},
        jpeg_frame(width, height),
        {0xC4, std::vector<uint8_t>(29, 0), false},
        {0xDA, {1, 1, 0, 0, 63, 0}, false},
    });
    // Inside scan data FF 00 stands for a plain FF byte, so the only marker here is the closing FF
    // D9.
    bytes.insert(bytes.end(), {0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD9});
    return bytes;
}

}  // namespace walsmith
