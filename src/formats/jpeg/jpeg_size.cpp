// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/jpeg/jpeg_size.h"

#include "common/byte_order.h"

namespace walsmith {

namespace {

// Steps from marker to marker through a JPEG until a frame header gives the two sides or a fault
// ends the search. Each turn of the loop returns or moves the position forward, so it ends on any
// input.
constexpr uint8_t kMarkerStart = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
// Precision (1), height (2), width (2), after the length.
constexpr uint64_t kFrameFieldsEnd = 7;

bool is_frame_header(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool stands_alone(uint8_t marker) {
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

JpegSize fault(JpegFault why) {
    return {0, 0, why};
}

}  // namespace

JpegSize read_jpeg_size(std::span<const uint8_t> bytes) {
    const uint64_t size = bytes.size();
    if (size < 2 || bytes[0] != kMarkerStart || bytes[1] != kStartOfImage) {
        return fault(JpegFault::not_jpeg);
    }
    uint64_t at = 2;
    while (true) {
        if (at >= size) {
            return fault(JpegFault::truncated);
        }
        if (bytes[at] != kMarkerStart) {
            return fault(JpegFault::bad_marker);
        }
        // Skips the marker start and any fill: FF FF C0 leaves the position on C0.
        while (at < size && bytes[at] == kMarkerStart) {
            ++at;
        }
        if (at >= size) {
            return fault(JpegFault::truncated);
        }
        const uint8_t marker = bytes[at++];
        if (stands_alone(marker)) {
            continue;
        }
        if (marker == kEndOfImage || marker == kStartOfScan) {
            return fault(JpegFault::no_frame);
        }
        // The position never passes the size, so this subtraction cannot wrap.
        if (size - at < 2) {
            return fault(JpegFault::truncated);
        }
        const uint64_t length = load_be16(bytes, at);
        if (length < 2) {
            return fault(JpegFault::bad_marker);
        }
        if (is_frame_header(marker)) {
            if (length < kFrameFieldsEnd) {
                return fault(JpegFault::bad_frame);
            }
            // Only the fields up to the width must be present; the rest of the segment may be cut
            // off.
            if (size - at < kFrameFieldsEnd) {
                return fault(JpegFault::truncated);
            }
            // Counted from the length field, the precision is at 2, the height at 3 and the width
            // at 5.
            const JpegSize found{load_be16(bytes, at + 5), load_be16(bytes, at + 3),
                                 JpegFault::none};
            return found.width == 0 || found.height == 0 ? fault(JpegFault::bad_frame) : found;
        }
        // Keeps the next position within the data. A first segment with its length field at 4 and
        // a length of 16 leads to the next marker at 20.
        if (size - at < length) {
            return fault(JpegFault::truncated);
        }
        at += length;
    }
}

}  // namespace walsmith
