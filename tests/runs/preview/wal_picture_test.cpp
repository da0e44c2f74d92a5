// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/wal_picture.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "core/loading/wal_load.h"
#include "core/mips/mip_chain.h"
#include "core/palette/palette.h"
#include "formats/wal/wal_header.h"
#include "runs/conversion/texture_writer.h"
#include "runs/preview/picture_folder.h"
#include "runs/preview/written_png.h"
#include "support/game_folder.h"

using namespace walsmith;

namespace {

// Levels whose every byte differs, written by the converter's own writer.
MipChain numbered_levels(const WalHeader& header) {
    MipChain levels;
    const auto sizes = mip_level_sizes(header.width, header.height);
    // The counter carries on from one level to the next and wraps after 255. An 8 x 4 texture uses
    // 0 to 41 without repeats. A 16 x 16 one has 340 pixels, so its level 0 ends in the
    // transparent index 255 and level 1 starts again at 0.
    uint8_t next = 0;
    for (int level = 0; level < kMipLevels; ++level) {
        for (uint64_t i = 0; i < sizes[static_cast<size_t>(level)]; ++i) {
            levels[static_cast<size_t>(level)].push_back(next++);
        }
    }
    return levels;
}

// Overwrites a header field in place, lowest byte first as WAL stores it. The four bytes from at
// must lie within the vector, as nothing is checked or grown.
void put_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

namespace {

// The pictures as reported for the page, and the sheet read back from disk. The sheet stays at its
// defaults when level 0 was not shown.
struct ShownWal {
    WalPictures pictures;
    WrittenPng png;
};

ShownWal show_file(const std::string& path, uint64_t largest_full = kLargestFullPicture) {
    TempFolder out;
    BufferSink sink;
    const std::string folder = out.path().string();
    PngCompressor compressor;
    PictureFolder pictures(folder, sink, compressor);
    ShownWal shown;
    // A low largest_full makes even a small texture take the reduced path, so no test needs a huge
    // file.
    shown.pictures =
        show_wal(load_wal(path), "sheet.png", builtin_q2_palette, pictures, largest_full);
    if (shown.pictures.levels[0]) {
        shown.png = read_written_png(read_file(out.path() / "sheet.png"));
    }
    // Checked in the helper, so each test that shows a file also proves that nothing went to the
    // error stream.
    EXPECT_EQ(sink.text(Stream::err), "");
    return shown;
}

}  // namespace

// The levels side by side in one 8-bit sheet: level 0 on the left, levels 1 to 3 below one
// another to its right, index 255 (transparent) around them.
TEST(WalPicture, WritesTheLevelsAsOneSheetOfPaletteIndices) {
    TempFolder folder;
    WalHeader header = make_wal_header("metal/plate", 8, 4);
    // The fields get different values other than zero, so a header read from the wrong place would
    // not pass by chance.
    header.flags = 0x18;
    header.contents = 2;
    header.value = 7;
    const MipChain levels = numbered_levels(header);
    BufferSink sink;
    const std::string path = (folder.path() / "plate.wal").string();
    WriteFailures failures;
    ASSERT_TRUE(write_wal(path, header, levels, sink, failures));

    const ShownWal shown = show_file(path);
    ASSERT_TRUE(shown.pictures.header.has_value());
    EXPECT_EQ(std::string(shown.pictures.header->name.data()), "metal/plate");
    EXPECT_EQ(shown.pictures.header->flags, 0x18u);
    EXPECT_EQ(shown.pictures.header->value, 7u);
    ASSERT_TRUE(shown.png.ok) << shown.png.problem;
    EXPECT_EQ(shown.png.colour_type, 3);
    EXPECT_EQ(shown.png.palette,
              std::vector<uint8_t>(builtin_q2_palette.begin(), builtin_q2_palette.end()));
    // The alpha table makes index 255 transparent, which is what hides the filler around the
    // smaller levels.
    const auto clear = index_255_clear();
    EXPECT_EQ(shown.png.alpha, std::vector<uint8_t>(clear.begin(), clear.end()));
    // Levels of 8x4, 4x2, 2x1 and 1x0 pixels: the last has none.
    const uint8_t o = 255;
    // The sheet is 8 + 4 = 12 wide and 4 high. Level 0 holds 0 to 31, level 1 holds 32 to 39 from
    // column 8, and level 2 holds 40 and 41 below it in the third row. The rest is filler.
    const std::vector<uint8_t> sheet = {
        0,  1,  2,  3,  4,  5,  6,  7,  32, 33, 34, 35,  //
        8,  9,  10, 11, 12, 13, 14, 15, 36, 37, 38, 39,  //
        16, 17, 18, 19, 20, 21, 22, 23, 40, 41, o,  o,   //
        24, 25, 26, 27, 28, 29, 30, 31, o,  o,  o,  o,
    };
    EXPECT_EQ(shown.png.width, 12u);
    EXPECT_EQ(shown.png.samples, sheet);
    struct Place {
        uint32_t width, height, x, y;
    };
    const Place places[] = {{8, 4, 0, 0}, {4, 2, 8, 0}, {2, 1, 8, 2}};
    for (size_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        const auto& link = shown.pictures.levels[level];
        ASSERT_TRUE(link.has_value());
        EXPECT_EQ(link->file, "sheet.png");
        // A link gives the level's own size, its place in the sheet and the size of the whole
        // sheet, so one file can serve all the levels.
        EXPECT_EQ((std::array<uint32_t, 6>{link->width, link->height, link->x, link->y,
                                           link->file_width, link->file_height}),
                  (std::array<uint32_t, 6>{places[level].width, places[level].height,
                                           places[level].x, places[level].y, 12, 4}));
    }
    // The fourth level has a height of 0, so it gets no link rather than an empty one.
    EXPECT_FALSE(shown.pictures.levels[3].has_value());
    EXPECT_EQ(shown.pictures.level0_pixels, 32u);
    // The 255s in the sheet are filler. The cutout count looks at level 0 alone, which has none.
    EXPECT_EQ(shown.pictures.cutout, 0u);
}

TEST(WalPicture, ASheetTooLargeIsWrittenReduced) {
    TempFolder folder;
    const WalHeader header = make_wal_header("big", 16, 16);
    const MipChain levels = numbered_levels(header);
    BufferSink sink;
    const std::string path = (folder.path() / "big.wal").string();
    WriteFailures failures;
    ASSERT_TRUE(write_wal(path, header, levels, sink, failures));
    const ShownWal full = show_file(path);
    // The count compared with the limit is the sheet's area, filler included: (16 + 8) x 16 = 384,
    // while the levels themselves have 340 pixels.
    const ShownWal reduced = show_file(path, 100);
    EXPECT_EQ(reduced.pictures.notes,
              std::vector<std::string>{
                  "WAL shown reduced only: its levels' 384 pixels are more than the 100 shown in "
                  "full"});
    ASSERT_TRUE(reduced.png.ok) << reduced.png.problem;
    // Within 256 pixels a reduced copy is the picture itself, in RGBA (a clear pixel black).
    EXPECT_EQ(reduced.png.colour_type, 6);
    std::vector<uint8_t> expected = png_rgba(full.png);
    // In the indexed sheet a clear pixel still carries the colour of palette entry 255. Reducing
    // weights colours by alpha, which leaves 0 for such a pixel, so the expected colours are
    // cleared to match.
    for (size_t at = 0; at < expected.size(); at += 4) {
        if (expected[at + 3] == 0) {
            std::fill_n(expected.begin() + static_cast<long>(at), 3, 0);
        }
    }
    EXPECT_EQ(png_rgba(reduced.png), expected);
    // Places stay those of the full sheet, with level 1 starting right of the 16 columns of level
    // 0.
    EXPECT_EQ(reduced.pictures.levels[1]->x, 16u);
}

TEST(WalPicture, RefusesDamagedFilesWithoutReadingPastThem) {
    TempFolder folder;
    const WalHeader header = make_wal_header("a", 16, 16);
    const MipChain levels = numbered_levels(header);
    BufferSink sink;
    const std::string whole_path = (folder.path() / "whole.wal").string();
    WriteFailures failures;
    ASSERT_TRUE(write_wal(whole_path, header, levels, sink, failures));
    const std::vector<uint8_t> whole = read_file(whole_path);

    // Every shorter file fails, and says where.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const auto path = folder.write(
            "cut.wal",
            std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)));
        std::string problem;
        EXPECT_FALSE(read_wal_view(load_wal(path.string()), problem).has_value());
        EXPECT_FALSE(problem.empty());
    }

    struct Case {
        const char* label;
        size_t field;
        uint32_t value;
        std::string problem;
    };
    // Offsets 32 and 36 are the width and height, and 48 is the offset of level 2. That level is 4
    // x 4, so 0xFFFFFFF0 + 16 wraps to 0 in 32 bits and would look in range; the check has to be
    // made in wider arithmetic or by subtraction.
    const std::vector<Case> cases = {
        {"huge sides on a small file", 32, 60000, "WAL is too large to show"},
        {"level 0 larger than the file", 32, 1000, "WAL level 0 lies past the end of the file"},
        {"level 2 offset past the end", 48, 0xFFFFFFF0,
         "WAL level 2 lies past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint8_t> bytes = whole;
        put_u32(bytes, c.field, c.value);
        // The height is set along with the width to keep the texture square. At 1000 x 1000, level
        // 0 alone would need a million bytes.
        if (c.field == 32) {
            put_u32(bytes, 36, c.value);
        }
        const auto path = folder.write("bad.wal", bytes);
        std::string problem;
        EXPECT_FALSE(read_wal_view(load_wal(path.string()), problem).has_value());
        EXPECT_EQ(problem, c.problem);
    }
}
