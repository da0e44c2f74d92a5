// SPDX-License-Identifier: GPL-2.0-or-later
#include "dense_png.h"

#include <zlib.h>

#include <vector>

#include "common/byte_order.h"

// Walks the PNG's chunks from byte 8, past a signature it does not check, and feeds the IDAT data
// to one zlib stream, so that a stream split over several chunks inflates as a whole. The output
// is only counted; its buffer is overwritten each round.
bool inflates_past(std::span<const uint8_t> bytes, uint64_t limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return false;
    }
    std::vector<uint8_t> out(1 << 16);
    uint64_t inflated = 0;
    int status = Z_OK;
    // The data of every chunk named IDAT that lies whole in the bytes, in order.
    for (size_t at = 8; at + 12 <= bytes.size() && status == Z_OK && inflated <= limit;) {
        const uint64_t length = walsmith::load_be32(bytes, at);
        // The subtraction cannot wrap, since the loop condition guarantees twelve bytes for
        // length, type and CRC.
        if (length > bytes.size() - at - 12) {
            break;
        }
        if (bytes[at + 4] == 'I' && bytes[at + 5] == 'D' && bytes[at + 6] == 'A' &&
            bytes[at + 7] == 'T') {
            z.next_in = const_cast<Bytef*>(bytes.data() + at + 8);
            z.avail_in = static_cast<uInt>(length);
            while (z.avail_in > 0 && status == Z_OK && inflated <= limit) {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                status = inflate(&z, Z_NO_FLUSH);
                inflated += out.size() - z.avail_out;
            }
        }
        at += 12 + static_cast<size_t>(length);
    }
    inflateEnd(&z);
    return inflated > limit;
}
