// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/pcx_builder.h"

namespace walsmith {

// Puts a marker and a palette behind filler bytes, so that the marker sits 769 bytes before the
// end whatever the body size.
std::vector<uint8_t> pcx_bytes(const Palette& palette, size_t body_size, uint8_t marker) {
    std::vector<uint8_t> bytes(body_size, 0x5A);
    bytes.push_back(marker);
    bytes.insert(bytes.end(), palette.begin(), palette.end());
    return bytes;
}

Palette test_palette(uint8_t seed) {
    Palette palette;
    for (size_t i = 0; i < palette.size(); ++i) {
        // The cast keeps the value modulo 256: with seed 1, byte 0 is 32 and byte 32 is 0. As 31
        // is odd, two different seeds differ at every byte.
        palette[i] = static_cast<uint8_t>(i * 7 + seed * 31 + 1);
    }
    return palette;
}

}  // namespace walsmith
