// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/png_writer.h"

#include <random>

#include <gtest/gtest.h>

#include "preview/png_decode.h"
#include "support/game_folder.h"

using namespace walsmith;

namespace {

// The same arguments give the same pixels on each run, since the generator is seeded explicitly.
RgbaImage make_image(uint32_t width, uint32_t height, uint32_t seed, bool transparent) {
    RgbaImage image{width, height, {}};
    std::mt19937 random(seed);
    for (uint64_t i = 0; i < rgba_pixel_count(image); ++i) {
        // A gradient with noise, so every row filter gets something to do.
        image.pixels.push_back(static_cast<uint8_t>(i * 3 + random() % 8));
        // i / width is the row number, so green is constant along a row and steps by 5 from one
        // row to the next.
        image.pixels.push_back(static_cast<uint8_t>(i / width * 5));
        image.pixels.push_back(static_cast<uint8_t>(random()));
        // The remainder is 0 to 254, so pixels 0, 3, 6 and so on are never opaque. Even the
        // smallest transparent picture thus has one pixel that forces an alpha channel.
        image.pixels.push_back(transparent && i % 3 == 0 ? static_cast<uint8_t>(random() % 255)
                                                         : 255);
    }
    return image;
}

// The samples the PNG must hold: RGBA as given, or RGB with the opaque alpha dropped.
std::vector<uint8_t> expected_samples(const RgbaImage& image, bool alpha) {
    std::vector<uint8_t> samples;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // Bytes 3, 7, 11 and so on are the alpha values.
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
        // The seed comes from the size, so 33 x 17 uses 33 * 31 + 17 = 1040 and a failure can be
        // repeated.
        const RgbaImage image =
            make_image(c.width, c.height, c.width * 31 + c.height, c.transparent);
        const auto bytes = encode_png(image);
        // ASSERT leaves the test here, because the next line dereferences the result.
        ASSERT_TRUE(bytes.has_value());
        const DecodedPng png = decode_png(*bytes);
        ASSERT_TRUE(png.ok) << png.problem;
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        // Type 6 is RGBA and type 2 RGB: the writer must drop alpha when all pixels are opaque.
        EXPECT_EQ(png.colour_type, c.transparent ? 6 : 2);
        // front() and back() are valid here: png.ok is set only after an IEND chunk has been
        // recorded.
        EXPECT_EQ(png.chunk_types.front(), "IHDR");
        EXPECT_EQ(png.chunk_types.back(), "IEND");
        EXPECT_EQ(png.samples, expected_samples(image, c.transparent));
    }
}

TEST(PngWriter, WritesTheFileAndRefusesEmptyPictures) {
    TempFolder folder;
    const RgbaImage image = make_image(5, 4, 7, true);
    // Starts at neither 0 nor a real error number, so the check for 0 shows that a successful
    // write sets it.
    int error_number = -1;
    const std::string path = (folder.path() / "picture.png").string();
    ASSERT_TRUE(write_png(path, image, error_number));
    EXPECT_EQ(error_number, 0);
    const DecodedPng png = decode_png(read_file(path));
    ASSERT_TRUE(png.ok) << png.problem;
    // The picture has transparent pixels, so the samples are RGBA and compare directly with the
    // pixels.
    EXPECT_EQ(png.samples, image.pixels);

    EXPECT_FALSE(encode_png(RgbaImage{0, 4, {}}).has_value());
    EXPECT_FALSE(encode_png(RgbaImage{4, 0, {}}).has_value());
    EXPECT_FALSE(write_png((folder.path() / "empty.png").string(), RgbaImage{}, error_number));
    // A refused picture must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "empty.png"));

    // The folder "missing" is never created, so the file cannot be opened and the system's reason
    // must reach the caller.
    EXPECT_FALSE(write_png((folder.path() / "missing" / "x.png").string(), image, error_number));
    EXPECT_EQ(error_number, ENOENT);
}

// Byte 20 follows the 8-byte signature, 4-byte length, 4-byte type and 4-byte width, so the
// flipped bit is in the height. The decoder checks the CRC before it reads any field, and so must
// name the CRC rather than the picture's layout.
TEST(PngWriter, DecoderNoticesADamagedCrc) {
    auto bytes = encode_png(make_image(3, 3, 1, false));
    ASSERT_TRUE(bytes.has_value());
    (*bytes)[20] ^= 0x01;  // inside the IHDR data
    EXPECT_EQ(decode_png(*bytes).problem, "bad CRC in IHDR");
}
