// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/colormap_tga.h"

namespace walsmith {

// Builds TGA data for the repair tests: a colour-mapped input image, and the exact file bytes
// expected after a repair with or without alpha. The input is returned as a TgaImage, so a test
// can still alter it before turning it into bytes, while the expected results are already
// serialized.
TgaImage colormap_tga(uint16_t width, uint16_t height, uint8_t entry_bits,
                      const std::vector<std::vector<uint8_t>>& entries,
                      const std::vector<uint8_t>& indices, uint8_t descriptor) {
    TgaImage image;
    image.header = tga_header(kTgaColorMapped, width, height, 8, descriptor);
    image.header.colormap_type = 1;
    // The length comes from the entries given, but entry_bits is not checked against their size.
    image.header.colormap_length = static_cast<uint16_t>(entries.size());
    image.header.colormap_entry_size = entry_bits;
    for (const auto& entry : entries) {
        image.colormap.insert(image.colormap.end(), entry.begin(), entry.end());
    }
    image.data = indices;
    return image;
}

std::vector<uint8_t> repaired_tga_bytes(uint16_t width, uint16_t height,
                                        const std::vector<uint8_t>& bgr, uint8_t descriptor) {
    TgaImage image;
    // Only the direction bits go: descriptor 0xFF becomes 0xCF.
    image.header =
        tga_header(kTgaTrueColor, width, height, 24, static_cast<uint8_t>(descriptor & ~0x30));
    image.data = bgr;
    return tga_bytes(image);
}

std::vector<uint8_t> repaired_rgba_tga_bytes(uint16_t width, uint16_t height,
                                             const std::vector<uint8_t>& bgra, uint8_t descriptor) {
    TgaImage image;
    // The top two bits are kept and the low four become 8: 0xFF gives 0xC8.
    image.header = tga_header(kTgaTrueColor, width, height, 32,
                              static_cast<uint8_t>((descriptor & 0xC0) | 0x08));
    image.data = bgra;
    return tga_bytes(image);
}

}  // namespace walsmith
