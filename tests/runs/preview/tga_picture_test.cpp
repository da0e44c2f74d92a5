// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/tga_picture.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "core/palette/palette.h"
#include "runs/preview/picture_folder.h"
#include "runs/preview/shown_source.h"
#include "runs/preview/thumbnail.h"
#include "runs/preview/written_png.h"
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
    // The stored bytes run blue, green, red, so reading offsets 2, 1, 0 gives RGB. Stored pixel 0
    // is 1, 2, 3 and comes out as 3, 2, 1, 255. The index must be 0 to 3, as nothing checks it.
    return {kStored[stored * 3 + 2], kStored[stored * 3 + 1], kStored[stored * 3], 255};
}

// Builds an expected picture by listing stored pixel numbers in shown order, top row first. For
// example {2, 3, 0, 1} puts the second stored row above the first.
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
    // Bit 0x20 of the descriptor says the first stored row is the top one, and bit 0x10 says rows
    // run right to left. With neither set the rows are swapped, with both set only the columns
    // are, so the four cases cover each combination of the two flips.
    const std::vector<Case> cases = {
        {"bottom-left: the first stored row is the bottom", 0x00, {2, 3, 0, 1}},
        {"top-left: as stored", 0x20, {0, 1, 2, 3}},
        {"bottom-right: rows mirrored too", 0x10, {3, 2, 1, 0}},
        {"top-right", 0x30, {1, 0, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The four pixels have different colours, so a missing or extra flip changes the result. A
        // one-colour picture would pass under any descriptor.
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
    // The 16-bit pixel is little-endian: 0x1F, 0xFC is 0xFC1F, which is a set top bit, red 31,
    // green 0 and blue 31. Five-bit 31 must widen to the full 255, not to 248. The last case shows
    // that the depth settles the layout: a file typed greyscale with 24-bit pixels is still read
    // as BGR.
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
    // True colour at 8 bits has no decoding, so the result is empty even though the data is long
    // enough for the one pixel.
    EXPECT_FALSE(
        tga_to_rgba(tga_header(kTgaTrueColor, 1, 1, 8), std::vector<uint8_t>{5}).has_value());
    // Two 24-bit pixels need 6 bytes and 3 are given, so the decoder has to check the length
    // before it reads.
    EXPECT_FALSE(tga_to_rgba(tga_header(kTgaTrueColor, 2, 1, 24), std::vector<uint8_t>{1, 2, 3})
                     .has_value());
}

namespace {

// What one call to show_bytes gave: the picture and notes, the PNG as read back, and the text sent
// to the error stream. When no picture was shown, png keeps its defaults, with ok false.
struct Shown {
    MeasuredPicture picture;
    WrittenPng png;
    std::string messages;
};

// Shows the TGA of `bytes` as a row does, and reads its PNG back.
Shown show_bytes(const std::vector<uint8_t>& bytes, const std::optional<Level0>& level0 = {},
                 uint64_t largest_full = kLargestFullPicture) {
    TempFolder folder;
    const auto path = folder.write("picture.tga", bytes);
    BufferSink sink;
    const std::string output = folder.path().string();
    PngCompressor compressor;
    PictureFolder pictures(output, sink, compressor);
    Shown shown;
    shown.picture = show_tga_load(load_tga(path.string()), "out.png", level0, builtin_q2_palette,
                                  pictures, largest_full);
    // A refused file has no PNG to read back, so the output is opened only after a picture is
    // reported.
    if (shown.picture.picture) {
        shown.png = read_written_png(read_file(folder.path() / "out.png"));
    }
    shown.messages = sink.text(Stream::err);
    return shown;
}

// A 24-bit picture of `width` x `height` whose pixels all differ, bottom row first.
TgaImage many_colours(uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor = 0) {
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, width, height, depth, descriptor);
    // The first two bytes hold the low and high half of i, which keeps colours distinct up to
    // 65536 pixels. Pixel 256 is 0, 1, 0 where pixel 0 is 0, 0, 0. The depth should be 24 or 32,
    // since three or four bytes are stored per pixel.
    for (int i = 0; i < width * height; ++i) {
        image.data.insert(image.data.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                                             static_cast<uint8_t>(i * 3)});
        // Every third pixel, starting with the first, is fully transparent, so alpha varies within
        // the picture and has to be kept.
        if (depth == 32) {
            image.data.push_back(static_cast<uint8_t>(i % 3 == 0 ? 0 : 255));
        }
    }
    return image;
}

// The same image as a run-length file, one raw packet per pixel.
TgaImage as_run_length(const TgaImage& plain) {
    // Starting from a copy keeps the size, depth and descriptor, so the run-length file describes
    // the same picture in the same orientation.
    TgaImage rle = plain;
    rle.header.image_type = kTgaTrueColorRle;
    rle.data.clear();
    const size_t size = plain.header.pixel_depth / 8;
    // Steps by whole pixels. The plain data must be a whole number of pixels long, or the last
    // slice would reach past its end.
    for (size_t at = 0; at < plain.data.size(); at += size) {
        append_raw(rle.data,
                   {std::vector<uint8_t>(plain.data.begin() + static_cast<long>(at),
                                         plain.data.begin() + static_cast<long>(at + size))});
    }
    return rle;
}

}  // namespace

TEST(TgaPicture, ShowsALoadedFileOrSaysWhyNot) {
    // One run packet fills the whole 2 x 2 image, the smallest valid run-length file used here.
    // The damaged case below reuses its header.
    TgaImage rle;
    rle.header = tga_header(kTgaTrueColorRle, 2, 2, 24);
    append_run(rle.data, 4, {1, 2, 3});
    TgaImage broken_rle = rle;
    // The high bit of 0x83 marks a run and the low seven bits hold the length less one, so 3 means
    // four pixels.
    broken_rle.data = {0x83};  // a run of four whose pixel value is missing
    TgaImage mapped;
    mapped.header = tga_header(kTgaColorMapped, 1, 1, 8);
    mapped.data = {0};
    // A 4 x 4 picture at 24 bits has 48 pixel bytes. Dropping the last byte of the file leaves it
    // one short, which tests the exact boundary.
    auto short_data = tga_bytes(solid_tga(4, 4, {1, 2, 3}));
    short_data.resize(short_data.size() - 1);

    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        std::vector<std::string> notes;  // empty when the picture is shown
    };
    // The cases stop at different stages: the loader reports the short header, the cut data and
    // the damaged runs, while the last two files have all their bytes and are refused for their
    // type or depth. All the reasons reach the page with the same prefix.
    const std::vector<Case> cases = {
        {"uncompressed", tga_bytes(solid_tga(3, 2, {1, 2, 3})), {}},
        {"run-length", tga_bytes(rle), {}},
        {"no header", {0, 0, 2}, {"TGA not shown: TGA header is cut short"}},
        {"pixel data cut short", short_data, {"TGA not shown: TGA pixel data is cut short"}},
        {"damaged run-length data",
         tga_bytes(broken_rle),
         {"TGA not shown: TGA run-length data is damaged"}},
        {"colour-mapped", tga_bytes(mapped), {"TGA not shown: TGA image type 1 is not shown"}},
        {"8-bit true colour",
         tga_bytes(solid_tga(1, 1, {7})),
         {"TGA not shown: 8-bit TGA pixels are not shown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Shown shown = show_bytes(c.bytes);
        EXPECT_EQ(shown.picture.notes, c.notes);
        // A file gives either a picture or a note here, never both and never neither.
        EXPECT_EQ(shown.picture.picture.has_value(), c.notes.empty());
        if (shown.picture.picture) {
            ASSERT_TRUE(shown.png.ok) << shown.png.problem;
            // Both files that are shown hold the BGR pixel 1, 2, 3, so the first byte of the RGBA
            // result is the red value 3.
            EXPECT_EQ(png_rgba(shown.png)[0], 3);
        }
        // A refusal is told in the notes, not on the error stream.
        EXPECT_EQ(shown.messages, "");
    }
    // A missing file needs its own setup, because show_bytes writes the file before loading it.
    // The load failure is passed on as a note with the system's reason.
    TempFolder folder;
    BufferSink sink;
    PngCompressor compressor;
    PictureFolder pictures(folder.path().string(), sink, compressor);
    const SourcePicture absent =
        show_tga_load(load_tga((folder.path() / "absent.tga").string()), "out.png", std::nullopt,
                      builtin_q2_palette, pictures);
    EXPECT_EQ(absent.notes, std::vector<std::string>{
                                "TGA not shown: cannot open TGA: No such file or directory"});
}

// PNG colour type 3 is indexed, 2 is RGB and 6 is RGBA. An indexed PNG holds at most 256 entries,
// so 300 colours must go as true colour, and as type 6 when alpha has to be kept.
TEST(TgaPicture, FewColoursGoAsIndicesAndManyAsTrueColour) {
    TgaImage translucent = solid_tga(4, 4, {1, 2, 3, 255});
    // Byte 3 is the alpha of the first stored pixel. Its colour is unchanged, so the picture has
    // two palette entries that differ only in alpha.
    translucent.data[3] = 0;  // one pixel cut out
    struct Case {
        const char* label;
        TgaImage image;
        uint8_t colour_type;
    };
    const std::vector<Case> cases = {
        {"one colour", solid_tga(5, 3, {9, 8, 7}), 3},
        {"two colours, one clear", translucent, 3},
        {"300 colours", many_colours(20, 15, 24), 2},
        {"300 colours with alpha", many_colours(20, 15, 32), 6},
        {"run-length, 300 colours, top-right", as_run_length(many_colours(20, 15, 24, 0x30)), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Shown shown = show_bytes(tga_bytes(c.image));
        ASSERT_TRUE(shown.png.ok) << shown.png.problem;
        EXPECT_EQ(shown.png.colour_type, c.colour_type);
        TgaImage plain = c.image;
        // The data of the run-length case holds packets, not bare pixels, so the expected picture
        // comes from the uncompressed image it was built from. The arguments must stay the same as
        // in the case above.
        if (plain.header.image_type == kTgaTrueColorRle) {
            plain = many_colours(20, 15, 24, 0x30);
        }
        const auto expected = tga_to_rgba(plain.header, plain.data);
        ASSERT_TRUE(expected.has_value());
        // Whichever colour type was picked, the decoded pixels must match the source exactly.
        EXPECT_EQ(png_rgba(shown.png), expected->pixels);
    }
}

// A picture of more pixels than are shown in full is reduced as its pixels stream by, from
// any stored orientation, to what the whole picture reduced gives.
TEST(TgaPicture, APictureTooLargeIsShownReducedFromItsStream) {
    // The descriptors cover all four corners a file can start from, so the reducer receives its
    // rows in both directions and its columns in both directions.
    for (const uint8_t descriptor : {0x00, 0x10, 0x20, 0x30}) {
        SCOPED_TRACE(static_cast<int>(descriptor));
        const TgaImage plain = many_colours(600, 3, 32, descriptor);
        // Raw packets, and two runs of 128, the first across the end of the first row.
        TgaImage rle = plain;
        rle.header.image_type = kTgaTrueColorRle;
        rle.data.clear();
        const size_t count = 600 * 3;
        for (size_t i = 0; i < count;) {
            // This is tested at packet starts only. The first run starts at 550 and covers 550 to
            // 677, across the row end at 600; the next starts at 678, still below 680, and covers
            // 678 to 805. Single raw pixels resume at 806.
            const bool run = i >= 550 && i < 680;
            const unsigned n = run ? 128 : 1;
            const auto at = static_cast<long>(i * 4);
            const std::vector<uint8_t> pixel(plain.data.begin() + at, plain.data.begin() + at + 4);
            if (run) {
                append_run(rle.data, n, pixel);
            } else {
                // Outside the runs each pixel is a packet of its own, so the stream keeps
                // switching between packet headers and pixel data.
                append_raw(rle.data, {pixel});
            }
            i += n;
        }
        // What the stream holds, decoded in full.
        TgaImage decoded = plain;
        // A run repeats its first pixel 128 times, so the stream no longer shows the same picture
        // as plain: pixels 551 to 677 all take the colour of pixel 550. The expected picture is
        // therefore rebuilt here, and this loop must use the same run bounds as the one above.
        decoded.data.clear();
        for (size_t i = 0; i < count;) {
            const bool run = i >= 550 && i < 680;
            const unsigned n = run ? 128 : 1;
            for (unsigned k = 0; k < n; ++k) {
                const auto at = static_cast<long>(i * 4);
                decoded.data.insert(decoded.data.end(), plain.data.begin() + at,
                                    plain.data.begin() + at + 4);
            }
            i += n;
        }
        for (const TgaImage& image : {plain, rle}) {
            // Level 0 is given at the picture's own 600 x 3, so a size mismatch cannot be why the
            // colour error is missing. The limit of 1000 pixels against 1800 is the one reason
            // left.
            const std::vector<uint8_t> level0(count, 7);
            const Shown shown = show_bytes(tga_bytes(image), Level0{level0, 600, 3}, 1000);
            ASSERT_TRUE(shown.png.ok) << shown.png.problem;
            EXPECT_EQ(shown.picture.notes,
                      (std::vector<std::string>{
                          "TGA shown reduced only: its 1800 pixels are more than the 1000 shown "
                          "in full",
                          "colour error not measured: the TGA is too large"}));
            EXPECT_FALSE(shown.picture.difference.has_value());
            // The run-length image is compared with its decoded form, because its own data holds
            // packets.
            const auto& source = image.header.image_type == kTgaTrueColorRle ? decoded : plain;
            const auto whole = tga_to_rgba(source.header, source.data);
            ASSERT_TRUE(whole.has_value());
            // The side of 600 needs a factor of 3 to come within 256, so the reduced picture is
            // 200 x 1. Reducing the whole picture at once is the reference the streamed result
            // must equal byte for byte.
            const RgbaImage reduced = make_thumbnail(*whole);
            EXPECT_EQ(shown.png.width, reduced.width);
            EXPECT_EQ(png_rgba(shown.png), reduced.pixels);
            // The page shows it at the picture's own size all the same.
            EXPECT_EQ(shown.picture.picture->width, 600u);
            EXPECT_EQ(shown.picture.picture->file_width, 600u);
        }
    }
}

TEST(TgaPicture, MeasuresTheColourDifferenceFromLevelZeroOfTheSameSize) {
    // Quake II palette entry 0 is black: a black picture differs by nothing.
    const auto black = tga_bytes(solid_tga(4, 2, {0, 0, 0}));
    // Eight indices of 0, one for each pixel of the 4 x 2 picture.
    const std::vector<uint8_t> level0(8, 0);
    const Shown same = show_bytes(black, Level0{level0, 4, 2});
    ASSERT_TRUE(same.picture.difference.has_value());
    EXPECT_EQ(same.picture.difference->compared, 8u);
    // Equal colours must give exactly zero, so the comparison has no tolerance.
    EXPECT_EQ(same.picture.difference->delta_e, 0.0);
    EXPECT_EQ(same.picture.difference->blurred_delta_e, 0.0);
    // A 2 x 4 level has the same eight pixels as the 4 x 2 picture, so comparing counts alone
    // would let it through. Width and height must each match.
    const Shown other = show_bytes(black, Level0{level0, 2, 4});
    EXPECT_FALSE(other.picture.difference.has_value());
    EXPECT_EQ(other.picture.notes,
              std::vector<std::string>{"TGA is 4x2 but WAL is 2x4: colour error not measured"});
    // The mismatch costs only the measurement; the picture is still shown.
    EXPECT_TRUE(other.picture.picture.has_value());
    // A source its scale factor times its WAL's size: ScaledSourcePicture's table.
}

TEST(TgaPicture, PixelsStartAfterTheColourMapOfATrueColourFile) {
    TgaImage rle;
    rle.header = tga_header(kTgaTrueColorRle, 2, 2, 24);
    // One raw packet with the same four pixels as kStored, so the plain and run-length files share
    // one expected picture.
    append_raw(rle.data, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
    TgaImage plain;
    plain.header = tga_header(kTgaTrueColor, 2, 2, 24);
    plain.data = kStored;
    for (const TgaImage& image : {plain, rle}) {
        SCOPED_TRACE(static_cast<int>(image.header.image_type));
        // The colour map sits between the header and the pixels although a true-colour file does
        // not use it. A reader that did not skip it would take its bytes for pixels, or for packet
        // headers in the run-length file.
        const Shown shown = show_bytes(with_unused_colormap(tga_bytes(image)));
        ASSERT_TRUE(shown.png.ok) << shown.png.problem;
        // The rows are stored bottom first, so the second stored row is shown on top.
        EXPECT_EQ(png_rgba(shown.png), joined({2, 3, 0, 1}));
    }
}
