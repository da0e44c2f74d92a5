// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/png_writer.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "runs/preview/written_png.h"
#include "support/game_folder.h"

using namespace walsmith;

namespace {

// Encodes pictures as PNG and decodes them again with a separate reader, comparing samples, chunk
// order, colour type and row filters. Pictures come either whole, through encode_png and
// write_png, or row by row, through PngStream and write_png_rows, which share a PngCompressor
// between pictures. The generated images are the same on each run, since mt19937 gives a fixed
// sequence for a seed. In a transparent image every third pixel, starting with the first, gets an
// alpha from 0 to 254, so even the smallest one is never fully opaque.
RgbaImage make_image(uint32_t width, uint32_t height, uint32_t seed, bool transparent) {
    RgbaImage image{width, height, {}};
    std::mt19937 random(seed);
    for (uint64_t i = 0; i < rgba_pixel_count(image); ++i) {
        // A gradient with noise, so every row filter gets something to do.
        image.pixels.push_back(static_cast<uint8_t>(i * 3 + random() % 8));
        image.pixels.push_back(static_cast<uint8_t>(i / width * 5));
        image.pixels.push_back(static_cast<uint8_t>(random()));
        image.pixels.push_back(transparent && i % 3 == 0 ? static_cast<uint8_t>(random() % 255)
                                                         : 255);
    }
    return image;
}

// The samples the PNG must hold: RGBA as given, or RGB with the opaque alpha dropped.
std::vector<uint8_t> expected_samples(const RgbaImage& image, bool alpha) {
    // The alpha is every fourth byte, at i % 4 == 3; the colours keep their order.
    std::vector<uint8_t> samples;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        if (alpha || i % 4 != 3) {
            samples.push_back(image.pixels[i]);
        }
    }
    return samples;
}

}  // namespace

TEST(PngWriter, DecodesBackToTheSamePixels) {
    struct Case {
        const char* label;
        uint32_t width;
        uint32_t height;
        bool transparent;
    };
    const std::vector<Case> cases = {
        {"one opaque pixel", 1, 1, false},
        {"one row", 7, 1, false},
        {"one column with alpha", 1, 9, true},
        {"opaque picture", 33, 17, false},
        {"picture with alpha", 16, 16, true},
        // Random data does not compress, so its IDAT spans several chunks.
        {"more than one IDAT chunk", 700, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The seed is made from the sides, so each case has its own noise but repeats exactly.
        const RgbaImage image =
            make_image(c.width, c.height, c.width * 31 + c.height, c.transparent);
        const auto bytes = encode_png(image);
        // The result is dereferenced next, so a failed encode has to end the test here.
        ASSERT_TRUE(bytes.has_value());
        const WrittenPng png = read_written_png(*bytes);
        ASSERT_TRUE(png.ok) << png.problem;
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        // In PNG, 6 is truecolour with alpha and 2 is truecolour without; an image whose alpha is
        // all 255 is stored without it.
        EXPECT_EQ(png.colour_type, c.transparent ? 6 : 2);
        EXPECT_EQ(png.chunk_types.front(), "IHDR");
        EXPECT_EQ(png.chunk_types.back(), "IEND");
        EXPECT_EQ(png.samples, expected_samples(image, c.transparent));
        // One filter for the whole picture: Up, against the row above (zeros for the first).
        EXPECT_EQ(png.filters, std::vector<uint8_t>(c.height, 2));
    }
}

TEST(PngWriter, IndexedPicturesCarryTheirPaletteAndTransparency) {
    TempFolder folder;
    // 256 entries of three bytes each, so the palette is full and index 255 has a colour of its
    // own.
    std::vector<uint8_t> colours;
    for (int i = 0; i < 256 * 3; ++i) {
        colours.push_back(static_cast<uint8_t>(i * 7));
    }
    // 5 x 3 indices, 255 among them.
    const std::vector<uint8_t> indices = {0, 1, 2, 3, 255, 9, 9, 9, 9, 9, 255, 254, 7, 6, 5};
    // Gives the start of row y, five indices further for each row. It points into indices, which
    // must outlive the writing.
    const auto rows = [&indices](uint32_t y) { return indices.data() + y * 5; };
    struct Case {
        const char* label;
        std::span<const uint8_t> alpha;
        std::vector<std::string> chunks;
    };
    // A transparency list shorter than the palette: it covers entry 0 alone, and PNG takes the
    // entries after it as opaque. It is a named vector because the case below only holds a view of
    // it.
    const std::vector<uint8_t> first_clear = {0};
    // An empty alpha list means no tRNS chunk at all, and in the other cases the chunk sits
    // between PLTE and IDAT, as PNG demands.
    const std::vector<Case> cases = {
        {"index 255 clear", index_255_clear(), {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}},
        {"one entry clear", first_clear, {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}},
        {"opaque", {}, {"IHDR", "PLTE", "IDAT", "IEND"}},
    };
    // One compressor for every picture, as a texture's pictures share one.
    PngCompressor compressor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = (folder.path() / "indexed.png").string();
        int error_number = -1;
        ASSERT_TRUE(write_png_rows(path, {5, 3, PngColour::indexed, colours, c.alpha}, rows,
                                   compressor, error_number));
        const WrittenPng png = read_written_png(read_file(path));
        ASSERT_TRUE(png.ok) << png.problem;
        // Colour type 3 is a palette picture, so the samples are the indices themselves.
        EXPECT_EQ(png.colour_type, 3);
        EXPECT_EQ(png.chunk_types, c.chunks);
        EXPECT_EQ(png.palette, colours);
        EXPECT_EQ(png.alpha, std::vector<uint8_t>(c.alpha.begin(), c.alpha.end()));
        EXPECT_EQ(png.samples, indices);
        EXPECT_EQ(png.filters, std::vector<uint8_t>(3, 0));  // no filter predicts indices
    }
    // The two ends come from separate calls, so both calls must give a view of the same storage.
    const std::vector<uint8_t> alpha(index_255_clear().begin(), index_255_clear().end());
    // 255 of the 256 entries are fully opaque; the remaining one is checked next.
    EXPECT_EQ(std::count(alpha.begin(), alpha.end(), 255), 255);
    EXPECT_EQ(alpha[255], 0);
}

TEST(PngWriter, AStreamShortOfRowsWritesNothing) {
    std::vector<uint8_t> bytes;
    PngCompressor compressor;
    // Two RGB pixels, enough for one row of the 2 x 3 pictures below.
    const std::vector<uint8_t> row(6, 1);
    {
        // The stream announces three rows but gets two, so finish must refuse. The braces end the
        // stream before the shared compressor is used again.
        PngStream stream(
            {2, 3, PngColour::rgb, {}, {}},
            [&bytes](const uint8_t* data, size_t size) {
                bytes.insert(bytes.end(), data, data + size);
            },
            compressor);
        stream.add_row(row.data());
        stream.add_row(row.data());
        EXPECT_FALSE(stream.finish());
    }

    TempFolder folder;
    const std::string path = (folder.path() / "short.png").string();
    int error_number = -1;
    const auto rows = [&row](uint32_t) { return row.data(); };
    // A picture of no rows at all is none.
    EXPECT_FALSE(
        write_png_rows(path, {4, 0, PngColour::rgb, {}, {}}, rows, compressor, error_number));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The compressor of a stream given up serves the next picture whole.
    ASSERT_TRUE(
        write_png_rows(path, {2, 3, PngColour::rgb, {}, {}}, rows, compressor, error_number));
    const WrittenPng png = read_written_png(read_file(path));
    ASSERT_TRUE(png.ok) << png.problem;
    // 2 x 3 pixels of three samples are 18, all 1: nothing of the abandoned stream has leaked into
    // this picture.
    EXPECT_EQ(png.samples, std::vector<uint8_t>(18, 1));
}

TEST(PngWriter, WritesTheFileAndRefusesEmptyPictures) {
    TempFolder folder;
    PngCompressor compressor;
    const RgbaImage image = make_image(5, 4, 7, true);
    // Starts at a value that is not success, so the 0 expected below shows that write_png sets it.
    int error_number = -1;
    const std::string path = (folder.path() / "picture.png").string();
    ASSERT_TRUE(write_png(path, image, compressor, error_number));
    EXPECT_EQ(error_number, 0);
    const WrittenPng png = read_written_png(read_file(path));
    ASSERT_TRUE(png.ok) << png.problem;
    EXPECT_EQ(png.samples, image.pixels);

    // A side of 0 on either axis is refused; PNG allows no such picture.
    EXPECT_FALSE(encode_png(RgbaImage{0, 4, {}}).has_value());
    EXPECT_FALSE(encode_png(RgbaImage{4, 0, {}}).has_value());
    EXPECT_FALSE(
        write_png((folder.path() / "empty.png").string(), RgbaImage{}, compressor, error_number));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "empty.png"));

    EXPECT_FALSE(
        write_png((folder.path() / "missing" / "x.png").string(), image, compressor, error_number));
    // The missing parent folder reaches the caller as the system's own error code.
    EXPECT_EQ(error_number, ENOENT);
}

TEST(PngWriter, DecoderNoticesADamagedCrc) {
    auto bytes = encode_png(make_image(3, 3, 1, false));
    ASSERT_TRUE(bytes.has_value());
    (*bytes)[20] ^= 0x01;  // inside the IHDR data
    // Byte 20 follows 8 bytes of signature, 8 of chunk length and type, and 4 of width, so the
    // flip turns the height from 3 into 16777219. The reader must blame the checksum rather than
    // the size.
    EXPECT_EQ(read_written_png(*bytes).fault, PngFault::bad_crc);
}
