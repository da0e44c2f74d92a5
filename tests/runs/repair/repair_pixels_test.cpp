// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/repair/repair_pixels.h"

#include <gtest/gtest.h>

#include "runs/repair/repair_format.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the steps of a TGA repair on data in memory: expanding pixels to 24 or 32 bits, reversing
// columns, and building the repaired header. Expansion and mirroring are driven by case tables,
// with a trace naming the failing case, while the header test compares serialized bytes. The
// header helper here makes colour-mapped images one row high with 8-bit indices, so the width is
// also the number of index bytes a case has to supply.
TgaHeader mapped_header(uint16_t width, uint16_t length, uint8_t entry_bits, uint16_t first = 0) {
    TgaHeader header = tga_header(kTgaColorMapped, width, 1, 8);
    header.colormap_type = 1;
    header.colormap_first = first;
    header.colormap_length = length;
    header.colormap_entry_size = entry_bits;
    return header;
}

// One call of expand_pixels with its expected result. The expected output counts only when the
// expansion is done; the other cases leave it empty because it is not compared.
struct ExpandCase {
    const char* what;
    TgaHeader header;
    Bytes colormap;
    Bytes pixels;
    Expansion expansion;
    Bytes output;
};

}  // namespace

TEST(ExpandPixels, EveryInputKindAndItsLimits) {
    const Bytes map24 = {1, 2, 3, 4, 5, 6};
    const Expansion done = Expansion::done;
    const Expansion outside = Expansion::value_outside_map;
    const Expansion failed = Expansion::failed;
    // A pixel value v selects entry v - first. With the first entry at 16, value 17 selects entry
    // 1, bytes 4, 5, 6 of map24, while 15 and 18 fall on either side of the two entries. With
    // 40-bit entries, entry 1 starts at byte 5 of the map, which gives 6, 7, 8. The case whose
    // header claims 4 entries holds 6 bytes, so just 2 entries, and value 3 is outside. An image
    // of width 0 is done with no output, but a map without entries fails.
    const std::vector<ExpandCase> cases = {
        {"24-bit map",
         mapped_header(3, 2, 24),
         map24,
         {1, 0, 1},
         done,
         {4, 5, 6, 1, 2, 3, 4, 5, 6}},
        {"a value past the last entry", mapped_header(3, 2, 24), map24, {1, 2, 0}, outside, {}},
        {"the map begins at entry 16",
         mapped_header(2, 2, 24, 16),
         map24,
         {17, 16},
         done,
         {4, 5, 6, 1, 2, 3}},
        {"a value below the first entry",
         mapped_header(2, 2, 24, 16),
         map24,
         {16, 15},
         outside,
         {}},
        {"a value past a map that begins at 16",
         mapped_header(1, 2, 24, 16),
         map24,
         {18},
         outside,
         {}},
        {"32-bit map keeps the fourth byte",
         mapped_header(2, 2, 32),
         {1, 2, 3, 0xA1, 4, 5, 6, 0xA2},
         {1, 0},
         done,
         {4, 5, 6, 0xA2, 1, 2, 3, 0xA1}},
        {"entries wider than 32 bits use their first three bytes",
         mapped_header(1, 2, 40),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {1},
         done,
         {6, 7, 8}},
        {"entries are counted in the map actually held",
         mapped_header(2, 4, 24),
         map24,
         {3, 1},
         outside,
         {}},
        {"16-bit entries are never looked up",
         mapped_header(1, 2, 16),
         {1, 2, 3, 4},
         {1},
         failed,
         {}},
        {"a map without entries", mapped_header(1, 0, 24), {}, {0}, failed, {}},
        {"grey level into all three channels",
         tga_header(kTgaGreyscale, 2, 1, 8),
         {},
         {0x40, 0xFF},
         done,
         {0x40, 0x40, 0x40, 0xFF, 0xFF, 0xFF}},
        {"24-bit pixels copied",
         tga_header(kTgaTrueColor, 2, 1, 24),
         {},
         {1, 2, 3, 4, 5, 6},
         done,
         {1, 2, 3, 4, 5, 6}},
        {"32-bit pixels keep their alpha",
         tga_header(kTgaTrueColorRle, 2, 1, 32),
         {},
         {1, 2, 3, 0x80, 4, 5, 6, 0x90},
         done,
         {1, 2, 3, 0x80, 4, 5, 6, 0x90}},
        {"fewer pixels than the header says",
         tga_header(kTgaTrueColor, 2, 1, 24),
         {},
         {1, 2, 3, 4, 5},
         failed,
         {}},
        {"no pixels at all", tga_header(kTgaGreyscale, 0, 7, 8), {}, {}, done, {}},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes output;
        EXPECT_EQ(expand_pixels(c.header, c.colormap, c.pixels, output), c.expansion);
        // After a failure or an outside value the content of output is left open, so callers
        // cannot rely on it.
        if (c.expansion == Expansion::done) {
            EXPECT_EQ(output, c.output);
        }
    }
}

namespace {

// Rows of two or three pixels of `size` bytes each; every byte tells its row, column and place.
Bytes labelled_image(const std::vector<Bytes>& rows, unsigned size) {
    Bytes pixels;
    for (const Bytes& row : rows) {
        for (uint8_t label : row) {
            for (unsigned k = 0; k < size; ++k) {
                // The label fills the high four bits and the byte's place the low four: label 3,
                // byte 2 gives 0x32. Labels must stay below 16, or the cast would wrap and two
                // labels would look alike.
                pixels.push_back(static_cast<uint8_t>(label * 16 + k));
            }
        }
    }
    return pixels;
}

}  // namespace

// Odd widths must keep the middle column in place, and width 0 must cope with an empty buffer
// although there are two rows. Since each byte carries its place in the pixel, reversing the bytes
// inside a pixel would fail as well as leaving a column unmoved.
TEST(MirrorColumns, ReversesThePixelsOfEveryRow) {
    struct MirrorCase {
        uint16_t width;
        std::vector<Bytes> rows;
        std::vector<Bytes> mirrored;
    };
    const std::vector<MirrorCase> cases = {
        {0, {{}, {}}, {{}, {}}},
        {1, {{1}, {2}}, {{1}, {2}}},
        {2, {{1, 2}, {3, 4}}, {{2, 1}, {4, 3}}},
        {3, {{1, 2, 3}, {4, 5, 6}}, {{3, 2, 1}, {6, 5, 4}}},
        {4, {{1, 2, 3, 4}}, {{4, 3, 2, 1}}},
    };
    // Both pixel sizes that expansion can produce are tried, so a fixed step of 3 or 4 bytes would
    // be caught.
    for (const unsigned size : {3u, 4u}) {
        for (const MirrorCase& c : cases) {
            SCOPED_TRACE(std::to_string(size) + " bytes, width " + std::to_string(c.width));
            Bytes pixels = labelled_image(c.rows, size);
            mirror_columns(pixels, c.width, static_cast<uint16_t>(c.rows.size()), size);
            EXPECT_EQ(pixels, labelled_image(c.mirrored, size));
        }
    }
}

TEST(RepairedTgaHeader, PlainBottomLeftLeftToRightKeepingOriginAndSize) {
    // The two bytes of the width, height and origins differ, so a swapped byte order shows up. The
    // ID length and colour map fields are set to non-zero values because the repaired header has
    // to clear them.
    TgaHeader mapped32 = tga_header(kTgaColorMapped, 0x1234, 0x0102, 8, 0xFF);
    mapped32.id_length = 20;
    mapped32.colormap_type = 1;
    mapped32.colormap_first = 16;
    mapped32.colormap_length = 256;
    mapped32.colormap_entry_size = 32;
    mapped32.x_origin = 0xA1B2;
    mapped32.y_origin = 0xC3D4;
    TgaHeader mapped24 = mapped32;
    mapped24.colormap_entry_size = 24;
    // This source is already true colour but run-length coded, with both direction bits set and
    // leftover colour map fields, so the type, the descriptor and the map fields all have to
    // change.
    TgaHeader true32 = mapped32;
    true32.image_type = kTgaTrueColorRle;
    true32.pixel_depth = 32;
    true32.descriptor = 0x30;
    true32.colormap_entry_size = 15;
    using HeaderBytes = std::array<uint8_t, kTgaHeaderSize>;
    // Type 2 is uncompressed true colour, and the zeros around it say no ID field and no colour
    // map. The 16-bit fields are stored low byte first, so x origin 0xA1B2 becomes B2 A1. The last
    // two bytes, depth and descriptor, are filled in by the lambda below.
    const HeaderBytes origin_and_size = {0,    0,    2,    0,    0,    0,    0,    0,
                                         0xB2, 0xA1, 0xD4, 0xC3, 0x34, 0x12, 0x02, 0x01};
    const auto with = [&](uint8_t depth, uint8_t descriptor) {
        HeaderBytes bytes = origin_and_size;
        bytes[16] = depth;
        bytes[17] = descriptor;
        return bytes;
    };
    // 32-bit results say 8 alpha bits; 24-bit ones keep what the source said.
    EXPECT_EQ(serialize_tga_header(repaired_tga_header(mapped32)), with(32, 0xC8));
    // Clearing the direction bits 0x30 from 0xFF leaves 0xCF. In the 32-bit case above, the low
    // four bits are also replaced by 8, which gives 0xC8.
    EXPECT_EQ(serialize_tga_header(repaired_tga_header(mapped24)), with(24, 0xCF));
    // The source descriptor 0x30 has neither of the top two bits set, so only the 8 alpha bits
    // remain.
    EXPECT_EQ(serialize_tga_header(repaired_tga_header(true32)), with(32, 0x08));
}
