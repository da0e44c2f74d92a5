// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/tga_picture.h"

#include <gtest/gtest.h>

#include "support/game_folder.h"
#include "support/tga_builder.h"
#include "support/unused_colormap.h"

using namespace walsmith;

namespace {

// Four stored pixels of a 2 x 2 image, in file order, each a different colour (BGR).
const std::vector<uint8_t> kStored = {
    1, 2, 3, 4,  5,  6,  // first stored row
    7, 8, 9, 10, 11, 12,
};

// RGBA of a stored pixel of kStored.
std::vector<uint8_t> rgba(int stored) {
    // The bytes are stored blue first, so red is at offset 2. Stored pixel 1 is 4, 5, 6 and gives
    // 6, 5, 4, 255.
    return {kStored[stored * 3 + 2], kStored[stored * 3 + 1], kStored[stored * 3], 255};
}

// Builds the expected picture from stored pixel numbers given in shown order, top row first.
std::vector<uint8_t> joined(const std::vector<int>& stored_order) {
    std::vector<uint8_t> out;
    for (int i : stored_order) {
        const auto px = rgba(i);
        out.insert(out.end(), px.begin(), px.end());
    }
    return out;
}

}  // namespace

TEST(TgaPicture, ShowsThePictureTheRightWayUp) {
    struct Case {
        const char* label;
        uint8_t descriptor;
        std::vector<int> shown;  // stored pixel at each shown position, top row first
    };
    // The stored rows are pixels 0 1 and then 2 3. Bit 0x20 puts the first stored row at the top,
    // and bit 0x10 makes each row run from right to left. With neither set the rows swap, giving 2
    // 3 over 0 1.
    const std::vector<Case> cases = {
        {"bottom-left: the first stored row is the bottom", 0x00, {2, 3, 0, 1}},
        {"top-left: as stored", 0x20, {0, 1, 2, 3}},
        {"bottom-right: rows mirrored too", 0x10, {3, 2, 1, 0}},
        {"top-right", 0x30, {1, 0, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto image = tga_to_rgba(tga_header(kTgaTrueColor, 2, 2, 24, c.descriptor), kStored);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, 2u);
        EXPECT_EQ(image->height, 2u);
        EXPECT_EQ(image->pixels, joined(c.shown));
    }
}

TEST(TgaPicture, DecodesEveryPixelLayout) {
    struct Case {
        const char* label;
        uint8_t type;
        uint8_t depth;
        std::vector<uint8_t> stored;  // one pixel
        std::vector<uint8_t> shown;
    };
    // The 16-bit value is little-endian, 0xFC1F: red 31, green 0, blue 31. A full 31 must widen to
    // 255, not to 248 as a plain shift would give. Its top bit is set, but the picture is shown
    // opaque. The last case shows that the depth, not the image type, decides between grey and
    // colour.
    const std::vector<Case> cases = {
        {"24-bit BGR", kTgaTrueColor, 24, {10, 20, 30}, {30, 20, 10, 255}},
        {"32-bit BGRA keeps alpha", kTgaTrueColor, 32, {10, 20, 30, 40}, {30, 20, 10, 40}},
        {"16-bit 5-5-5, shown opaque", kTgaTrueColor, 16, {0x1F, 0xFC}, {255, 0, 255, 255}},
        {"8-bit grey", kTgaGreyscale, 8, {77}, {77, 77, 77, 255}},
        {"16-bit grey with alpha", kTgaGreyscale, 16, {77, 9}, {77, 77, 77, 9}},
        {"greyscale file with true-colour layout", kTgaGreyscale, 24, {1, 2, 3}, {3, 2, 1, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto image = tga_to_rgba(tga_header(c.type, 1, 1, c.depth), c.stored);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->pixels, c.shown);
    }
    // One byte per pixel has no true-colour layout, so no picture is returned although the data is
    // long enough.
    EXPECT_FALSE(
        tga_to_rgba(tga_header(kTgaTrueColor, 1, 1, 8), std::vector<uint8_t>{5}).has_value());
    // Two 24-bit pixels need 6 bytes and only 3 are given; the missing ones must not be read.
    EXPECT_FALSE(tga_to_rgba(tga_header(kTgaTrueColor, 2, 1, 24), std::vector<uint8_t>{1, 2, 3})
                     .has_value());
}

TEST(TgaPicture, ReadsFilesAndSaysWhyOneCannotBeShown) {
    TempFolder folder;
    TgaImage rle;
    rle.header = tga_header(kTgaTrueColorRle, 2, 2, 24);
    // A single run of four pixels fills the 2 x 2 picture.
    append_run(rle.data, 4, {1, 2, 3});
    // The copy keeps a valid header, so only the run-length data can be the reason for refusal.
    TgaImage broken_rle = rle;
    // The high bit marks a run and the low seven bits hold its length less one: 0x83 is 3 + 1
    // pixels.
    broken_rle.data = {0x83};  // a run of four whose pixel value is missing
    TgaImage mapped;
    mapped.header = tga_header(kTgaColorMapped, 1, 1, 8);
    mapped.data = {0};
    auto short_data = tga_bytes(solid_tga(4, 4, {1, 2, 3}));
    // The 4 x 4 picture needs 48 bytes of pixels; losing one must be enough to refuse it.
    short_data.resize(short_data.size() - 1);

    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        std::string problem;  // empty when the picture is shown
    };
    const std::vector<Case> cases = {
        {"uncompressed", tga_bytes(solid_tga(3, 2, {1, 2, 3})), ""},
        {"run-length", tga_bytes(rle), ""},
        {"no header", {0, 0, 2}, "TGA header is cut short"},
        {"pixel data cut short", short_data, "TGA pixel data is cut short"},
        {"damaged run-length data", tga_bytes(broken_rle), "TGA run-length data is damaged"},
        {"colour-mapped", tga_bytes(mapped), "TGA image type 1 is not shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = folder.write("picture.tga", c.bytes);
        std::string problem;
        const auto image = read_tga_picture(path.string(), problem);
        // An empty problem in the table stands for success, so a picture and a message must never
        // come together.
        EXPECT_EQ(image.has_value(), c.problem.empty());
        EXPECT_EQ(problem, c.problem);
        if (image) {
            EXPECT_EQ(image->pixels.size(), rgba_pixel_count(*image) * 4);
            // The two readable files are filled with BGR 1, 2, 3, so the first shown byte is the
            // red 3.
            EXPECT_EQ(image->pixels[0], 3);
        }
    }
    std::string problem;
    EXPECT_FALSE(read_tga_picture((folder.path() / "absent.tga").string(), problem));
    // The system's text for the failed open follows the fixed prefix.
    EXPECT_EQ(problem, "cannot open TGA: No such file or directory");
}

TEST(TgaPicture, PixelsStartAfterTheColourMapOfATrueColourFile) {
    TempFolder folder;
    TgaImage rle;
    rle.header = tga_header(kTgaTrueColorRle, 2, 2, 24);
    // A raw packet with the same pixels as kStored, so the plain and the run-length file must show
    // the same picture.
    append_raw(rle.data, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
    TgaImage plain;
    plain.header = tga_header(kTgaTrueColor, 2, 2, 24);
    plain.data = kStored;
    for (const TgaImage& image : {plain, rle}) {
        SCOPED_TRACE(static_cast<int>(image.header.image_type));
        // The colour map lies between the header and the pixels. A reader that started right after
        // the header would take map bytes for colours, or for packet headers in the run-length
        // file.
        const auto path = folder.write("picture.tga", with_unused_colormap(tga_bytes(image)));
        std::string problem;
        const auto shown = read_tga_picture(path.string(), problem);
        ASSERT_TRUE(shown.has_value()) << problem;
        // No descriptor is passed to tga_header, and the expected order is the bottom-left one:
        // the second stored row on top.
        EXPECT_EQ(shown->pixels, joined({2, 3, 0, 1}));
    }
}
