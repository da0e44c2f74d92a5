/*
 * Checks the steps that turn a decoded TGA image into plain 24-bit pixels: expanding mapped, grey
 * and true-colour input to three bytes per pixel, turning the row order around, and writing a
 * header that fits the result. Each step is called on its own with small hand-made images, so no
 * file is read. The expansion can refuse its input, and then its output is not looked at. The
 * header is compared byte for byte in its stored form, which also fixes the order of the fields.
 */
#include "maintenance/repair_pixels.h"

#include <gtest/gtest.h>

#include "maintenance/repair_format.h"
#include "support/tga_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One row of 8-bit indices. The length is only what the header claims; a case can pass a map with
// fewer entries.
TgaHeader mapped_header(uint16_t width, uint16_t length, uint8_t entry_bits) {
    TgaHeader header = tga_header(kTgaColorMapped, width, 1, 8);
    header.colormap_type = 1;
    header.colormap_length = length;
    header.colormap_entry_size = entry_bits;
    return header;
}

struct ExpandCase {
    const char* what;
    TgaHeader header;
    Bytes colormap;
    Bytes pixels;
    bool expanded;
    Bytes output;
};

}  // namespace

TEST(ExpandToBgr, EveryInputKindAndItsLimits) {
    // The size of an entry sets the step through the map: 40 bits are 5 bytes, so entry 1 starts
    // at byte 5 and gives 6, 7, 8. Where the header claims 4 entries but 6 bytes hold only 2,
    // index 3 is past the end and takes entry 0. Pixels arrive already unpacked, so the RLE type
    // needs no packets. An image of width 0 succeeds with nothing to write, while a map with no
    // entries is refused, as there is no entry 0 to fall back on.
    const std::vector<ExpandCase> cases = {
        {"24-bit map, index past the end takes entry 0",
         mapped_header(3, 2, 24),
         {1, 2, 3, 4, 5, 6},
         {1, 2, 255},
         true,
         {4, 5, 6, 1, 2, 3, 1, 2, 3}},
        {"32-bit map, the fourth byte is not used",
         mapped_header(2, 2, 32),
         {1, 2, 3, 0xA1, 4, 5, 6, 0xA2},
         {1, 0},
         true,
         {4, 5, 6, 1, 2, 3}},
        {"entries wider than 32 bits use their first three bytes",
         mapped_header(1, 2, 40),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {1},
         true,
         {6, 7, 8}},
        {"entries are counted in the map actually held",
         mapped_header(2, 4, 24),
         {1, 2, 3, 4, 5, 6},
         {3, 1},
         true,
         {1, 2, 3, 4, 5, 6}},
        {"16-bit entries are never looked up",
         mapped_header(1, 2, 16),
         {1, 2, 3, 4},
         {1},
         false,
         {}},
        {"a map without entries", mapped_header(1, 0, 24), {}, {0}, false, {}},
        {"grey level into all three channels",
         tga_header(kTgaGreyscale, 2, 1, 8),
         {},
         {0x40, 0xFF},
         true,
         {0x40, 0x40, 0x40, 0xFF, 0xFF, 0xFF}},
        {"24-bit pixels copied",
         tga_header(kTgaTrueColor, 2, 1, 24),
         {},
         {1, 2, 3, 4, 5, 6},
         true,
         {1, 2, 3, 4, 5, 6}},
        {"32-bit pixels lose their alpha",
         tga_header(kTgaTrueColorRle, 2, 1, 32),
         {},
         {1, 2, 3, 0x80, 4, 5, 6, 0x90},
         true,
         {1, 2, 3, 4, 5, 6}},
        {"fewer pixels than the header says",
         tga_header(kTgaTrueColor, 2, 1, 24),
         {},
         {1, 2, 3, 4, 5},
         false,
         {}},
        {"no pixels at all", tga_header(kTgaGreyscale, 0, 7, 8), {}, {}, true, {}},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes output;
        EXPECT_EQ(expand_to_bgr(c.header, c.colormap, c.pixels, output), c.expanded);
        if (c.expanded) {
            EXPECT_EQ(output, c.output);
        }
    }
}

TEST(FlipRows, SwapsWholeRowsAroundTheMiddle) {
    struct FlipCase {
        uint16_t height;
        Bytes rows;  // one byte value per row, three bytes per pixel, two pixels per row
        Bytes flipped;
    };
    const std::vector<FlipCase> cases = {
        {0, {}, {}},
        {1, {1}, {1}},
        {2, {1, 2}, {2, 1}},
        {3, {1, 2, 3}, {3, 2, 1}},
        {4, {1, 2, 3, 4}, {4, 3, 2, 1}},
    };
    const auto image = [](const Bytes& rows) {
        Bytes pixels;
        for (uint8_t row : rows) {
            for (uint8_t column = 0; column < 6; ++column) {
                // Row 2 becomes 0x20 to 0x25. As all six bytes differ, a flip that also reversed
                // pixels or bytes within a row would be caught.
                pixels.push_back(static_cast<uint8_t>(row * 16 + column));
            }
        }
        return pixels;
    };
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(c.height);
        Bytes pixels = image(c.rows);
        // Works in place on rows of 2 * 3 = 6 bytes. With an odd height the middle row stays where
        // it is, and with height 0 there is nothing to touch.
        flip_rows(pixels, 2, c.height);
        EXPECT_EQ(pixels, image(c.flipped));
    }
}

TEST(RepairedTgaHeader, PlainBottomLeftTrueColourKeepingOriginAndSize) {
    // Every field gets a value that would show if it were wrongly kept or lost, and the two
    // origins and sizes have unequal bytes to reveal their order.
    TgaHeader input = tga_header(kTgaColorMapped, 0x1234, 0x0102, 8, 0xFF);
    input.id_length = 20;
    input.colormap_type = 1;
    input.colormap_first = 16;
    input.colormap_length = 256;
    input.colormap_entry_size = 32;
    input.x_origin = 0xA1B2;
    input.y_origin = 0xC3D4;
    const auto bytes = serialize_tga_header(repaired_tga_header(input));
    // The ID length and all colour map fields become 0, the type 2 and the depth 24. Origins and
    // sizes are kept, low byte first, so 0xA1B2 is stored as 0xB2, 0xA1. In the last byte only bit
    // 0x20, which marks a top origin, is cleared: 0xFF becomes 0xDF.
    const std::array<uint8_t, kTgaHeaderSize> expected = {
        0, 0, 2, 0, 0, 0, 0, 0, 0xB2, 0xA1, 0xD4, 0xC3, 0x34, 0x12, 0x02, 0x01, 24, 0xDF};
    EXPECT_EQ(bytes, expected);
}
