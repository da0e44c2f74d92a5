// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/tga_builder.h"

#include <algorithm>

namespace walsmith {

// Builds TGA files in memory: a TgaImage gathers a header and raw bytes, and tga_bytes lays them
// out as one file. append_run and append_raw extend a packet stream that can serve as the image's
// data. The data is not compared with the header's size, type or depth, so a test can build a file
// whose parts disagree.
std::vector<uint8_t> tga_bytes(const TgaImage& image) {
    TgaHeader header = image.header;
    // Replaces whatever length the header held; one byte stores it, so the ID field may have at
    // most 255 bytes. The colour map's header fields stay as the caller set them.
    header.id_length = static_cast<uint8_t>(image.id_field.size());
    const auto head = serialize_tga_header(header);
    // Sized once and filled by copies: GCC 12 warns falsely about chained inserts at -O3.
    std::vector<uint8_t> bytes(head.size() + image.id_field.size() + image.colormap.size() +
                               image.data.size());
    auto at = std::copy(head.begin(), head.end(), bytes.begin());
    at = std::copy(image.id_field.begin(), image.id_field.end(), at);
    at = std::copy(image.colormap.begin(), image.colormap.end(), at);
    std::copy(image.data.begin(), image.data.end(), at);
    return bytes;
}

TgaHeader tga_header(uint8_t image_type, uint16_t width, uint16_t height, uint8_t depth,
                     uint8_t descriptor) {
    TgaHeader header;
    header.image_type = image_type;
    header.width = width;
    header.height = height;
    header.pixel_depth = depth;
    header.descriptor = descriptor;
    return header;
}

TgaImage solid_tga(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixel) {
    TgaImage image;
    // Three bytes a pixel give a depth of 24, four give 32.
    image.header = tga_header(kTgaTrueColor, width, height, static_cast<uint8_t>(pixel.size() * 8));
    for (uint32_t i = 0; i < uint32_t{width} * height; ++i) {
        image.data.insert(image.data.end(), pixel.begin(), pixel.end());
    }
    return image;
}

void append_run(std::vector<uint8_t>& stream, unsigned count, const std::vector<uint8_t>& pixel) {
    // The high bit marks a run and the low seven hold the count less one: 4 gives 0x83. The count
    // must be from 1 to 128.
    stream.push_back(static_cast<uint8_t>(0x80 | (count - 1)));
    stream.insert(stream.end(), pixel.begin(), pixel.end());
}

void append_raw(std::vector<uint8_t>& stream, const std::vector<std::vector<uint8_t>>& pixels) {
    // From 1 to 128 pixels leave the high bit clear, which marks a raw packet: 3 pixels give 0x02.
    stream.push_back(static_cast<uint8_t>(pixels.size() - 1));
    for (const auto& pixel : pixels) {
        stream.insert(stream.end(), pixel.begin(), pixel.end());
    }
}

}  // namespace walsmith
