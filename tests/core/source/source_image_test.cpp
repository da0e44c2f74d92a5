// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/source/source_image.h"

#include <gtest/gtest.h>

#include "support/colormap_tga.h"
#include "support/palette_fixtures.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes pixels_of(const SourceImage& image) {
    return Bytes(image.pixels.begin(), image.pixels.end());
}

// A decoded 2 x 2 palette image of four entries (the last with alpha 9) and indices 0, 1
// (top row), 3, 255 (bottom row), as decode_png gives it.
PngImage palette_image() {
    PngImage image;
    image.header.colour_type = kPngPalette;
    image.width = 2;
    image.height = 2;
    image.channels = 4;
    image.pixels.assign(16, 0xEE);  // the decoder's colours, unused by an indexed reading
    image.indices = {0, 1, 3, 255};
    image.palette = {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}, {1, 2, 3, 9}};
    return image;
}

}  // namespace

TEST(SourceImage, APngBecomesBlueGreenRedRowsBottomRowFirst) {
    for (const unsigned channels : {3u, 4u}) {
        SCOPED_TRACE(channels);
        PngImage image;
        image.header.colour_type = channels == 4 ? kPngRgba : kPngRgb;
        image.width = 2;
        image.height = 3;
        image.channels = channels;
        for (uint8_t pixel = 0; pixel < 6; ++pixel) {
            for (unsigned c = 0; c < channels; ++c) {
                image.pixels.push_back(static_cast<uint8_t>(pixel * 10 + c));
            }
        }
        const uint8_t* decoded = image.pixels.data();
        const auto source = png_source_image(std::move(image), true);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->pixel_size, channels);
        EXPECT_EQ(source->pixels.data(), decoded);  // turned round where it was decoded
        EXPECT_FALSE(source->indexed);
        Bytes expected;
        for (const uint8_t pixel : {4, 5, 2, 3, 0, 1}) {
            expected.insert(expected.end(), {static_cast<uint8_t>(pixel * 10 + 2),
                                             static_cast<uint8_t>(pixel * 10 + 1),
                                             static_cast<uint8_t>(pixel * 10)});
            if (channels == 4) {
                expected.push_back(static_cast<uint8_t>(pixel * 10 + 3));
            }
        }
        EXPECT_EQ(pixels_of(*source), expected);
    }
}

TEST(SourceImage, APalettePngIsReadByItsIndicesOnlyWhenAsked) {
    const auto indexed = png_source_image(palette_image(), true);
    ASSERT_TRUE(indexed && indexed->indexed);
    EXPECT_EQ(Bytes(indexed->indexed->indices.begin(), indexed->indexed->indices.end()),
              (Bytes{3, 255, 0, 1}));
    // Entry 3 keeps its alpha of 9; index 255, past the palette, is black and transparent.
    EXPECT_EQ(pixels_of(*indexed),
              (Bytes{3, 2, 1, 9, 0, 0, 0, 0, 30, 20, 10, 255, 60, 50, 40, 255}));
    EXPECT_TRUE(indexed->indexed->defined[3]);
    EXPECT_FALSE(indexed->indexed->defined[4]);

    const auto by_colour = png_source_image(palette_image(), false);
    ASSERT_TRUE(by_colour);
    EXPECT_FALSE(by_colour->indexed);
    EXPECT_EQ(pixels_of(*by_colour), Bytes(16, 0xEE));
}

TEST(SourceImage, IndexedTgaEntriesAreItsColoursAndAlpha) {
    TgaImage tga = colormap_tga(2, 1, 32, {{1, 2, 3, 4}, {5, 6, 7, 8}}, {11, 10});
    tga.header.colormap_first = 10;
    const Bytes bytes = tga_bytes(tga);
    const auto source = indexed_tga_image(*parse_tga(bytes));
    ASSERT_TRUE(source && source->indexed);
    EXPECT_EQ(pixels_of(*source), (Bytes{5, 6, 7, 8, 1, 2, 3, 4}));
    EXPECT_EQ(source->indexed->colours[10 * 3], 3);  // red, from the entry's third byte

    // Without the gate, what it refuses is refused here too: a value outside the map, a map
    // cut short.
    tga.data = {11, 12};
    const Bytes outside = tga_bytes(tga);
    EXPECT_FALSE(indexed_tga_image(*parse_tga(outside)));
    Bytes cut = bytes;
    cut.resize(18 + 6);
    EXPECT_FALSE(indexed_tga_image(*parse_tga(cut)));
}

TEST(SourceImage, KeptIndicesByRule) {
    Palette palette = grey_ramp_palette();
    set_entry(palette, 3, 99, 99, 99);
    SourceIndices source;
    for (size_t i = 0; i < 256; ++i) {
        std::fill_n(&source.colours[i * 3], 3, static_cast<uint8_t>(i));
        source.defined[i] = i != 8;
    }
    const auto keeps = [&](PixelRule rule, size_t index) {
        return kept_indices(source, palette, rule).keeps[index];
    };
    EXPECT_TRUE(keeps(PixelRule::colour, 2));
    EXPECT_FALSE(keeps(PixelRule::colour, 3));  // another colour in the game's palette there
    EXPECT_FALSE(keeps(PixelRule::colour, 8));  // no colour in the source's
    EXPECT_TRUE(keeps(PixelRule::colour, 255));
    EXPECT_FALSE(keeps(PixelRule::cutout, 255));  // the hole
    EXPECT_TRUE(keeps(PixelRule::cutout, 254));
    EXPECT_FALSE(keeps(PixelRule::mask, 2));
}
