// SPDX-License-Identifier: GPL-2.0-or-later
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/grey_game.h"
#include "support/platform_expectations.h"
#include "support/tga_builder.h"
#include "support/unused_colormap.h"

using namespace walsmith;

namespace {

// A TGA of grey pixels given in file order (bottom row first); with alphas it is 32-bit.
std::vector<uint8_t> grey_tga(uint16_t width, uint16_t height, const std::vector<uint8_t>& greys,
                              const std::vector<uint8_t>& alphas = {}) {
    // The pixels are copied as they come, with no row flip here, so the order of the greys is the
    // order of the file. When alphas are given there must be at least as many as greys, because
    // both are read with the same index.
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, width, height, alphas.empty() ? 24 : 32);
    for (size_t i = 0; i < greys.size(); ++i) {
        // Blue, green and red get the same value, so the channel order within a pixel has no
        // effect. In the 32-bit form the alpha byte follows them, so grey 50 with alpha 127
        // becomes 50 50 50 127.
        image.data.insert(image.data.end(), 3, greys[i]);
        if (!alphas.empty()) {
            image.data.push_back(alphas[i]);
        }
    }
    return tga_bytes(image);
}

// Stores the value least significant byte first, whatever the byte order of the host: 1025 (0x401)
// becomes 01 04 00 00. The vector is not grown, so at + 4 must not pass its size.
void put_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The three numbers a textureinfo.ini section can set, as they stand in the WAL header. The tests
// fill it by position, so the field order matters: {1, 1, 7} means flags 1, contents 1, value 7.
// The defaults give the header of a texture without metadata.
struct Surface {
    uint32_t flags = 0;
    uint32_t contents = 0;
    uint32_t value = 0;
};

// The WAL file the tool must write, built field by field.
std::vector<uint8_t> wal_bytes(const std::string& name, uint32_t width, uint32_t height,
                               const std::vector<std::vector<uint8_t>>& levels,
                               Surface surface = {}) {
    // The header takes 100 bytes: the name from 0, width and height at 32 and 36, four level
    // offsets from 40, and the surface numbers from 88. Starting with zeros pads the name and also
    // fixes bytes 56 to 87 as zero, since nothing below writes there.
    std::vector<uint8_t> bytes(100, 0);
    // There is no length check, so a name of more than 32 characters would run into the width. A
    // name of 31 characters still leaves a zero at byte 31.
    std::copy(name.begin(), name.end(), bytes.begin());
    put_u32(bytes, 32, width);
    put_u32(bytes, 36, height);
    const uint32_t n = width * height;
    // Offsets follow from the area with integer division, not from the levels passed in. For 4x4
    // they are 100, 116, 120 and 121; the fourth level has 16 / 64 = 0 bytes, so its offset is the
    // end of the file. For 3x3 they are 100, 109, 111 and 111.
    const uint32_t offsets[4] = {100, 100 + n, 100 + n + n / 4, 100 + n + n / 4 + n / 16};
    for (int k = 0; k < 4; ++k) {
        put_u32(bytes, 40 + 4 * k, offsets[k]);
    }
    put_u32(bytes, 88, surface.flags);
    put_u32(bytes, 92, surface.contents);
    put_u32(bytes, 96, surface.value);
    // Levels are appended back to back, so each must have exactly the size the offsets assume: n,
    // n/4, n/16 and n/64 bytes. A level of size zero can be left out of the list, as the small
    // textures below do.
    for (const auto& level : levels) {
        bytes.insert(bytes.end(), level.begin(), level.end());
    }
    return bytes;
}

// Returns the first count bytes after the 100-byte header. A file that is too short gives an empty
// vector, so the caller's comparison fails instead of reading past the end.
std::vector<uint8_t> level0_of(const std::vector<uint8_t>& wal, size_t count) {
    if (wal.size() < 100 + count) {
        return {};
    }
    return std::vector<uint8_t>(wal.begin() + 100, wal.begin() + 100 + static_cast<long>(count));
}

// Walks all subfolders, because an unfinished file may lie beside its target deep in the tree.
// Paths are returned rather than a count, so that a caller can show what was found.
std::vector<std::string> temporaries_in(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // rfind with position 0 can match at the very start alone, which makes this a prefix test
        // that does not search the rest of the name.
        if (entry.path().filename().string().rfind(".walsmith-tmp-", 0) == 0) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

}  // namespace

// Checks one small conversion completely: exit status, both output streams and each byte of the
// WAL. The sixteen greys all differ, so a swapped row or column shows up in the comparison.
TEST(Conversion, HandCheckedFourByFour) {
    GreyGame game;
    // File order is bottom row first: rows (bottom to top) 10..13, 20..23, 30..33, 40..43.
    const std::vector<uint8_t> greys = {10, 11, 12, 13, 20, 21, 22, 23,
                                        30, 31, 32, 33, 40, 41, 42, 43};
    const std::string tga = game.add_texture("metal/plate.tga", grey_tga(4, 4, greys));
    const ToolResult result = game.run({});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The whole output is compared, which also fixes the order: palette, then the texture, then
    // the report. The three numbers given to conversion_report are converted textures, skipped
    // existing WALs, and invalid or failed ones.
    EXPECT_EQ(result.out, "Loaded palette from colormap.pcx\nConverted " + tga +
                              " -> ./textures/metal/plate.wal\n" + conversion_report(1, 0, 0));

    // Levels are filtered on bottom-up rows, then stored top row first.
    const uint8_t b0 = grey_mip(10, 11, 20, 21), b1 = grey_mip(12, 13, 22, 23);
    // b0 and b1 come from the two lower rows of the picture, t0 and t1 from the two upper ones.
    // For example, t0 joins 30 and 31 with 40 and 41, which lie directly above them.
    const uint8_t t0 = grey_mip(30, 31, 40, 41), t1 = grey_mip(32, 33, 42, 43);
    const std::vector<uint8_t> level0 = {40, 41, 42, 43, 30, 31, 32, 33,
                                         20, 21, 22, 23, 10, 11, 12, 13};
    const std::vector<uint8_t> level1 = {t0, t1, b0, b1};
    // The last level is made from the level 1 results, not from the sixteen pixels, so rounding
    // carries over from level to level. The arguments are again bottom row first, although level 1
    // is stored top row first.
    const std::vector<uint8_t> level2 = {grey_mip(b0, b1, t0, t1)};
    EXPECT_EQ(read_file(game.folder().path() / "textures/metal/plate.wal"),
              wal_bytes("metal/plate", 4, 4, {level0, level1, level2}));
}

// Checks that the file size follows the area. 8x8 gives 100 + 64 + 16 + 4 + 1 = 185 and 16x16
// gives 100 + 256 + 64 + 16 + 4 = 440, while 1x1 has room for level 0 alone.
TEST(Conversion, SizesAndSurplusBytes) {
    struct Case {
        uint16_t width, height;
        size_t file_size;
    };
    // A width of 0 still succeeds and leaves a bare header of 100 bytes. For 3x3 the second level
    // takes 9 / 4 = 2 bytes although halving each side gives just one pixel; that extra byte is
    // the surplus.
    const std::vector<Case> cases = {
        {8, 8, 185}, {16, 16, 440}, {1, 1, 101}, {0, 5, 100}, {3, 3, 100 + 9 + 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        GreyGame game;
        game.add_texture("t.tga", grey_tga(c.width, c.height,
                                           std::vector<uint8_t>(size_t{c.width} * c.height, 7)));
        const ToolResult result = game.run({});
        EXPECT_EQ(result.status, 0);
        const auto wal = read_file(game.folder().path() / "textures/t.wal");
        EXPECT_EQ(wal.size(), c.file_size);
    }
}

// Halving 3x3 leaves one whole 2x2 block, and it is taken from the corner where the file begins:
// 1, 2, 4 and 5. The right column and the top row do not enter level 1. Its size is still 9 / 4 =
// 2 bytes, and the second one must be zero.
TEST(Conversion, ThreeByThreeUsesTheBottomLeftBlock) {
    GreyGame game;
    // Bottom row 1 2 3, middle 4 5 6, top 7 8 9.
    game.add_texture("odd.tga", grey_tga(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_EQ(game.run({}).status, 0);
    EXPECT_EQ(read_file(game.folder().path() / "textures/odd.wal"),
              wal_bytes("odd", 3, 3, {{7, 8, 9, 4, 5, 6, 1, 2, 3}, {grey_mip(1, 2, 4, 5), 0}}));
}

TEST(Conversion, UniformGreyGivesTheSameLevelsOnEveryPlatform) {
    // The levels of a flat grey are the Linux (glibc) bytes everywhere: pow(56 / 255.0, 2.2)
    // there is one ULP below the average where the value steps to 56, so 56 drops to 55 and
    // 55 to 54. The C library's pow on Windows rounds the other way and kept 56.
    GreyGame game;
    // An 8x8 texture is the smallest square that fills all four levels, with 64, 16, 4 and 1
    // pixels. The expected greys are 56, 55, 54 and 54: the last step stays at 54, so the drop is
    // not a fixed loss per level.
    game.add_texture("grey56.tga", grey_tga(8, 8, std::vector<uint8_t>(64, 56)));
    ASSERT_EQ(game.run({}).status, 0);
    EXPECT_EQ(read_file(game.folder().path() / "textures/grey56.wal"),
              wal_bytes("grey56", 8, 8,
                        {std::vector<uint8_t>(64, 56), std::vector<uint8_t>(16, 55),
                         std::vector<uint8_t>(4, 54), std::vector<uint8_t>(1, 54)}));
}

// Runs one 2x2 texture through the alpha options. Each pixel has its own grey and its own alpha,
// so the level 0 bytes show directly which pixels were made transparent (255) and which kept their
// colour.
TEST(Conversion, AlphaRules) {
    // Bottom row: alphas 0 and 127; top row: 128 and 255. Level 0 is stored top row first.
    const std::vector<uint8_t> greys = {50, 60, 70, 80};
    const std::vector<uint8_t> alphas = {0, 127, 128, 255};
    struct Case {
        std::vector<std::string> args;
        std::vector<uint8_t> level0;  // top row first
        std::string err;              // %s stands for the TGA path
        bool converted;
    };
    // Without alpha handling level 0 is 70 80 50 60, with alphas 128, 255, 0 and 127. A pixel
    // turns transparent when its alpha is below the threshold: at 128 the 70 stays, at 0 nothing
    // is cut, and by default even alpha 128 is cut. With -onlyalpha the opaque pixels become 0
    // instead of keeping their grey. The semi-transparency limit of 200 covers 127 and 128 and
    // turns the cutout off; with 100 just alpha 0 is in range, and that does not count as
    // semi-transparent.
    const std::vector<Case> cases = {
        {{}, {255, 80, 255, 255}, "", true},
        {{"-alphathresh", "128"}, {70, 80, 255, 255}, "", true},
        {{"-alphathresh", "0"}, {70, 80, 50, 60}, "", true},
        {{"-onlyalpha"}, {255, 0, 255, 255}, "", true},
        {{"-onlyalpha", "-alphathresh", "128"}, {0, 0, 255, 255}, "", true},
        {{"-skipalpha"},
         {70, 80, 50, 60},
         "Skipping alpha on %s: -skipalpha set (RGB only)\n",
         true},
        {{"-alphathreshsemi", "200"},
         {70, 80, 50, 60},
         "Note %s has semi-transparent alpha (0..200); ignoring alpha channel (no pink cutout)\n",
         true},
        {{"-alphathreshsemi", "100"}, {255, 80, 255, 255}, "", true},
        // The explicit alpha-only request wins over the semi-transparency note.
        {{"-onlyalpha", "-alphathreshsemi", "200"}, {255, 0, 255, 255}, "", true},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const auto& arg : c.args) {
            label += arg + " ";
        }
        SCOPED_TRACE(label);
        // A new game folder for each case keeps the WAL of an earlier case from being mistaken for
        // this one's result.
        GreyGame game;
        const std::string tga = game.add_texture("a.tga", grey_tga(2, 2, greys, alphas));
        const ToolResult result = game.run(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, with_path(c.err, tga));
        EXPECT_EQ(level0_of(read_file(game.folder().path() / "textures/a.wal"), 4), c.level0);
    }
}

// Checks how transparency survives into the smaller levels. With a cutout, a level 1 pixel is
// either fully transparent or opaque, and a block that is half clear must not blend into a grey.
// With -skipalpha the same pixels are averaged as plain colours.
TEST(Conversion, CutoutLevelsKeepTheirTransparentPixels) {
    // Black opaque pixels and white transparent ones (alpha 0), file order: the four 2x2
    // blocks have 2 (bottom left), 1 (bottom right), 0 (top left) and 4 (top right)
    // transparent pixels.
    const std::vector<uint8_t> alphas = {0,   0,   0, 255, 255, 255, 255, 255,
                                         255, 255, 0, 0,   255, 255, 0,   0};
    std::vector<uint8_t> greys;
    for (const uint8_t alpha : alphas) {
        // Transparent pixels are already 255 and opaque ones already 0, so level 0 has the same
        // bytes in the three modes below. Differences between the cases can therefore come from
        // the smaller levels alone.
        greys.push_back(alpha == 0 ? 255 : 0);
    }
    const std::vector<uint8_t> level0 = {0, 0, 255, 255, 0,   0,   255, 255,
                                         0, 0, 0,   0,   255, 255, 255, 0};
    // With 255 transparent, the carried share turns the first block clear, the second not.
    const std::vector<uint8_t> cutout1 = {0, 255, 255, 0};
    // With 255 white, blocks blend.
    const uint8_t two = grey_mip(255, 255, 0, 0), one = grey_mip(255, 0, 0, 0);
    const std::vector<uint8_t> colour1 = {0, 255, two, one};
    struct Case {
        std::vector<std::string> args;
        std::vector<std::vector<uint8_t>> levels;
    };
    // The first two cases agree because the opaque pixels are black, the value -onlyalpha gives
    // them anyway. In the third, level 2 averages the level 1 colours bottom row first: two and
    // one, then 0 and 255.
    const std::vector<Case> cases = {
        {{}, {level0, cutout1, {255}}},
        {{"-onlyalpha"}, {level0, cutout1, {255}}},
        {{"-skipalpha"}, {level0, colour1, {grey_mip(two, one, 0, 255)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "cutout" : c.args[0]);
        GreyGame game;
        game.add_texture("grate.tga", grey_tga(4, 4, greys, alphas));
        ASSERT_EQ(game.run(c.args).status, 0);
        EXPECT_EQ(read_file(game.folder().path() / "textures/grate.wal"),
                  wal_bytes("grate", 4, 4, c.levels));
    }
}

// An alpha channel that is 255 throughout must change nothing: the header fields after the name
// and all levels have to match those of the 24-bit file.
TEST(Conversion, OpaqueThirtyTwoBitMatchesTwentyFourBit) {
    GreyGame game;
    const std::vector<uint8_t> greys = {5, 90, 180, 250};
    game.add_texture("rgb.tga", grey_tga(2, 2, greys));
    game.add_texture("rgba.tga", grey_tga(2, 2, greys, {255, 255, 255, 255}));
    ASSERT_EQ(game.run({}).status, 0);
    auto rgb = read_file(game.folder().path() / "textures/rgb.wal");
    auto rgba = read_file(game.folder().path() / "textures/rgba.wal");
    ASSERT_EQ(rgb.size(), rgba.size());
    rgb.erase(rgb.begin(), rgb.begin() + 32);  // the names differ
    rgba.erase(rgba.begin(), rgba.begin() + 32);
    EXPECT_EQ(rgb, rgba);
}

// A true-colour TGA may carry a colour map that its pixels do not use. The reader has to step over
// it before the pixel data, both in a stored file and in a run-length encoded one; otherwise map
// bytes would be taken as pixels.
TEST(Conversion, ColourMapOfATrueColourFileIsSkipped) {
    GreyGame game;
    const std::vector<uint8_t> greys = {10, 20, 30, 40};
    TgaImage rle;
    rle.header = tga_header(kTgaTrueColorRle, 2, 2, 24);
    // The same four greys as in the stored files, so a correct decoder gives the same WAL for all
    // three textures.
    append_raw(rle.data, {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40}});
    game.add_texture("bare.tga", grey_tga(2, 2, greys));
    game.add_texture("plain.tga", with_unused_colormap(grey_tga(2, 2, greys)));
    game.add_texture("packed.tga", with_unused_colormap(tga_bytes(rle)));
    const ToolResult result = game.run({});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find(conversion_report(3, 0, 0)), std::string::npos) << result.out;
    auto without_name = [&](const char* wal) {
        auto bytes = read_file(game.folder().path() / "textures" / wal);
        // The name field is dropped because the three textures are named differently. The limit
        // keeps the erase within bounds when the file read is shorter than 32 bytes.
        bytes.erase(bytes.begin(), bytes.begin() + std::min<size_t>(32, bytes.size()));
        return bytes;
    };
    const auto bare = without_name("bare.wal");
    // Pins the reference to known pixels first. Without this, the two comparisons below would also
    // pass if all three WALs were wrong in the same way.
    EXPECT_EQ(level0_of(read_file(game.folder().path() / "textures/bare.wal"), 4),
              (std::vector<uint8_t>{30, 40, 10, 20}));
    EXPECT_EQ(without_name("plain.wal"), bare);
    EXPECT_EQ(without_name("packed.wal"), bare);
}

// Each case is one TGA the converter turns down. A refused texture does not fail the run: the
// status stays 0, the texture is counted as invalid or failed, and no WAL appears.
TEST(Conversion, RefusalsAndTheirMessages) {
    struct Case {
        std::string what;
        std::vector<std::string> args;
        std::vector<uint8_t> bytes;
        std::string err;  // %s stands for the TGA path
    };
    // Builds a run-length encoded TGA from raw packet bytes, so a case can also describe a stream
    // that does not fit its size. The descriptor 0 means bottom-left origin, the one that is
    // accepted.
    auto rle = [](uint16_t w, uint16_t h, uint8_t depth, std::vector<uint8_t> stream,
                  uint8_t descriptor = 0) {
        TgaImage image;
        image.header = tga_header(kTgaTrueColorRle, w, h, depth, descriptor);
        image.data = std::move(stream);
        return tga_bytes(image);
    };
    // Takes the image by value and changes its descriptor, which leaves the pixel data as it was;
    // the origin is then the sole reason for the refusal.
    auto stored_as = [](TgaImage image, uint8_t descriptor) {
        image.header.descriptor = descriptor;
        return tga_bytes(image);
    };
    // In a packet byte the high bit marks a run and the low seven bits hold its length minus one:
    // 0x82 is a run of 3, too long for a 2x1 image, while 0x81 fills it exactly. In the descriptor
    // 0x20 means top and 0x10 means right; 0x30 sets both and is reported as top-left, so the
    // vertical check wins. The 16-bit stream is well formed, so its refusal comes from the depth.
    // A 24-bit file under -onlyalpha is skipped without a message.
    const std::vector<Case> cases = {
        {"24-bit under -onlyalpha", {"-onlyalpha"}, grey_tga(2, 2, {1, 2, 3, 4}), ""},
        {"opaque under -onlyalpha",
         {"-onlyalpha"},
         grey_tga(2, 2, {1, 2, 3, 4}, {255, 255, 255, 255}),
         "Skipping %s (no alpha channel data)\n"},
        {"not a power of two",
         {"-powerof2"},
         grey_tga(4, 3, std::vector<uint8_t>(12, 1)),
         "Skipping %s (dimensions 4x3 not power-of-two)\n"},
        {"16-bit run-length decoded then refused",
         {},
         rle(1, 1, 16, {0x80, 1, 2}),
         "Skipping %s (TGA must be 24-bit RGB or 32-bit RGBA)\n"},
        {"run-length run past the end",
         {},
         rle(2, 1, 24, {0x82, 1, 2, 3}),
         "Error %s: invalid RLE packet run (count=3)\n"},
        {"top-left",
         {},
         stored_as(solid_tga(1, 1, {1, 2, 3}), 0x20),
         "Error: %s has top-left origin. Only bottom-left origin supported.\n"},
        {"run-length top-left",
         {},
         rle(2, 1, 24, {0x81, 1, 2, 3}, 0x20),
         "Error: %s has top-left origin. Only bottom-left origin supported.\n"},
        {"run-length top-right",
         {},
         rle(2, 1, 24, {0x81, 1, 2, 3}, 0x30),
         "Error: %s has top-left origin. Only bottom-left origin supported.\n"},
        {"right-to-left",
         {},
         stored_as(solid_tga(2, 1, {1, 2, 3}), 0x10),
         "Error: %s has right-to-left origin. Only left-to-right origin supported.\n"},
        {"run-length right-to-left",
         {},
         rle(2, 1, 24, {0x81, 1, 2, 3}, 0x10),
         "Error: %s has right-to-left origin. Only left-to-right origin supported.\n"},
        {"too short",
         {},
         [] {
             auto bytes = grey_tga(2, 2, {1, 2, 3, 4});
             // A 2x2 file at 24 bits takes 18 header bytes and 12 pixel bytes, 30 in all. Dropping
             // the last one leaves 29, the smallest possible shortage.
             bytes.pop_back();
             return bytes;
         }(),
         "Error: %s truncated: expected 30 bytes, got 29\n"},
        {"-onlyini without textureinfo.ini",
         {"-onlyini"},
         grey_tga(1, 1, {1}),
         "Warning: -onlyini requested, but no textureinfo.ini was found.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GreyGame game;
        const std::string tga = game.add_texture("bad.tga", c.bytes);
        const ToolResult result = game.run(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, with_path(c.err, tga));
        EXPECT_NE(result.out.find("Converted 0 textures, skipped 0 existing WAL, skipped 1 "
                                  "invalid/failed"),
                  std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(game.folder().path() / "textures/bad.wal"));
    }
}

// Two textures share a folder, but just one has a section in the ini. The other shows the default:
// zeros in the header and no sidecar, even though -wal_json is on.
TEST(Conversion, TextureInfoSidecarsAndFlagMask) {
    GreyGame game;
    const std::string wall = game.add_texture("e1u1/wall1.tga", grey_tga(1, 1, {9}));
    const std::string other = game.add_texture("e1u1/other.tga", grey_tga(1, 1, {9}));
    game.folder().write("textures/e1u1/textureinfo.ini",
                        "[wall1]\nFlags=1025\nContents=65\nValue=7\n");
    const ToolResult result = game.run({"-wal_json", "-q2flags"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string matched =
        "Matched [wall1] in ./textures/e1u1/textureinfo.ini\n  -> Flags = 1025\n"
        "  -> Contents = 65\n  -> Value = 7\n";
    // Searching for the joined text proves that the match is reported directly before its own
    // texture is converted. The second texture is looked up separately, so the order of the two is
    // left open.
    EXPECT_NE(result.out.find(matched + "Converted " + wall), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Converted " + other), std::string::npos);

    const auto root = game.folder().path() / "textures/e1u1";
    // The sidecar keeps the numbers as read; the header gets them masked.
    const std::string sidecar = "{\n  \"flags\": 1025,\n  \"contents\": 65,\n  \"value\": 7\n}\n";
    EXPECT_EQ(read_file(root / "wall1.wal_json"), text_file_bytes(sidecar));
    // With -q2flags, 1025 (1024 + 1) and 65 (64 + 1) both keep just their lowest bit, so the
    // header holds 1 and 1. The value 7 is not masked.
    EXPECT_EQ(read_file(root / "wall1.wal"), wal_bytes("e1u1/wall1", 1, 1, {{9}}, {1, 1, 7}));
    EXPECT_EQ(read_file(root / "other.wal"), wal_bytes("e1u1/other", 1, 1, {{9}}));
    EXPECT_FALSE(std::filesystem::exists(root / "other.wal_json"));
}

// Lines of a matched section that a modder plainly meant but that the converter reads
// otherwise are heard, each once with its line and what was done instead; the numbers stay
// as read. A key before any section is heard once for the file, however many textures read it.
TEST(Conversion, IniLinesNotReadAsWrittenAreHeard) {
    GreyGame game;
    const std::string glass = game.add_texture("e1/glass.tga", grey_tga(1, 1, {9}));
    game.add_texture("e1/brick.tga", grey_tga(1, 1, {9}));
    const std::string ini = "./textures/e1/textureinfo.ini";
    game.folder().write("textures/e1/textureinfo.ini",
                        "Contents=1\n[glass]\nFlags = 32\nvalue=10\nFlags=0x10\n"
                        "Flags=99999999999\n[brick]\nValue=3\n");
    const ToolResult result = game.run({});
    EXPECT_EQ(result.status, 0);
    // Both sides are sorted, so the order in which the warnings come out is not part of the test.
    EXPECT_EQ(sorted_lines(result.err),
              sorted_lines("Warning: " + ini +
                           ":1: \"Contents=1\" is ignored: it comes before any section\n"
                           "Warning: " +
                           ini +
                           ":3: \"Flags = 32\" is ignored: only a line that starts with "
                           "\"Flags=\" is read\n"
                           "Warning: " +
                           ini +
                           ":4: \"value=10\" is ignored: only a line that starts with \"Value=\" "
                           "is read\n"
                           "Warning: " +
                           ini +
                           ":5: \"Flags=0x10\" is read as 0: hexadecimal is not read (write 16)\n"
                           "Warning: " +
                           ini +
                           ":6: \"Flags=99999999999\" is read as 4294967295: the number does not "
                           "fit in 32 bits\n"));
    // Each accepted Flags line is reported, and the ignored ones leave no trace here. The two
    // readings are 0 and then 4294967295.
    EXPECT_NE(result.out.find("Matched [glass] in " + ini +
                              "\n  -> Flags = 0\n  -> Flags = 4294967295\nConverted " + glass),
              std::string::npos)
        << result.out;
    const auto root = game.folder().path() / "textures/e1";
    const auto written = read_file(root / "glass.wal");
    // The later Flags line wins over the earlier 0. Value stays 0 because value=10 was ignored,
    // and without -q2flags the full number reaches the header unmasked.
    EXPECT_EQ(written, wal_bytes("e1/glass", 1, 1, {{9}}, {4294967295u, 0, 0}));

    // The same numbers written as the converter reads them: the same WAL, and not a word.
    game.folder().write("textures/e1/textureinfo.ini",
                        "; glass\n[glass]\nFlags=4294967295 ; all bits\n\n[brick]\nValue=3\n");
    const ToolResult clean = game.run({});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.err, "");
    EXPECT_EQ(read_file(root / "glass.wal"), written);
}

// A UTF-8 byte order mark sits directly before the first bracket. If it were kept as part of the
// line, the section would not be recognised and the texture would convert with zeros.
TEST(Conversion, ByteOrderMarkBeforeTheFirstSection) {
    GreyGame game;
    const std::string tga = game.add_texture("wall1.tga", grey_tga(1, 1, {9}));
    // The last hex escape ends at the bracket because that is no hex digit. A letter from a to f
    // or a digit in its place would be read as part of the escape.
    game.folder().write("textures/textureinfo.ini", "\xEF\xBB\xBF[wall1]\nFlags=3\nValue=4\n");
    const ToolResult result = game.run({"-wal_json"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("Matched [wall1] in ./textures/textureinfo.ini\n  -> Flags = 3\n"
                              "  -> Value = 4\nConverted " +
                              tga),
              std::string::npos)
        << result.out;
    const auto root = game.folder().path() / "textures";
    EXPECT_EQ(read_file(root / "wall1.wal"), wal_bytes("wall1", 1, 1, {{9}}, {3, 0, 4}));
    // The sidecar lists all three numbers, with contents as 0 although the ini does not mention
    // it.
    EXPECT_EQ(read_file(root / "wall1.wal_json"),
              text_file_bytes("{\n  \"flags\": 3,\n  \"contents\": 0,\n  \"value\": 4\n}\n"));
}

// The name is the path below the game folder's own textures folder, whatever lies above it.
TEST(Conversion, TextureNameIsTakenBelowTheGameFoldersTexturesFolder) {
    struct Case {
        const char* what;
        std::string game;  // below the working folder
        bool absolute;     // typed as an absolute path
    };
    // In the first case the text textures/ already occurs inside mytextures/, so a plain search
    // from the left would cut the name too early. In the second, the path above the game folder is
    // over 240 characters long and must not count towards the length of the texture name.
    const std::vector<Case> cases = {
        {"a parent folder named mytextures", "mytextures/quake2/baseq2", false},
        {"a long absolute path", std::string(120, 'p') + "/" + std::string(120, 'q'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder top;
        top.write(c.game + "/textures/e1u1/wall1.tga", grey_tga(1, 1, {9}));
        top.write(c.game + "/textures/e1u1/textureinfo.ini", std::string("[wall1]\nFlags=5\n"));
        const std::string typed =
            c.absolute ? typed_absolute(top.path() / c.game) : typed_relative(c.game);
        // These folders have no colormap.pcx, so the built-in palette is requested; without it the
        // run would end before converting.
        const ToolResult result = run_tool(top.path(), {"-q2palette", typed});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("Matched [wall1] in " + typed +
                                  "/textures/e1u1/textureinfo.ini\n  -> Flags = 5\n"),
                  std::string::npos)
            << result.out;
        const auto wal = read_file(top.path() / c.game / "textures/e1u1/wall1.wal");
        EXPECT_EQ(wal_name(wal), "e1u1/wall1");
        // The size is checked before the index below is used. Byte 88 is the lowest byte of the
        // flags, enough for the value 5.
        ASSERT_EQ(wal.size(), 101u);
        EXPECT_EQ(wal[88], 5);
    }
}

// The name field has 32 bytes, which leaves 31 characters and a closing zero. A longer name is cut
// and reported, but the texture still counts as converted.
TEST(Conversion, NamesLongerThan31CharactersAreStoredCutWithAWarning) {
    GreyGame game;
    const std::string name = "stone_walls/cobblestone_dark_mossy_1";
    const std::string stored = name.substr(0, 31);
    ASSERT_EQ(name.size(), 36u);
    const std::string tga = game.add_texture(name + ".tga", grey_tga(1, 1, {9}));
    // The prefix has 12 characters, and 12 + 19 = 31 is the longest name that fits. Its silence is
    // checked through the exact comparison of the error output below.
    const std::string fits = "stone_walls/" + std::string(19, 'x');  // 31: no warning
    game.add_texture(fits + ".tga", grey_tga(1, 1, {9}));
    const ToolResult result = game.run({});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "Warning: " + tga + ": texture name '" + name +
                              "' is longer than 31 characters; stored as '" + stored + "'\n");
    EXPECT_NE(result.out.find(conversion_report(2, 0, 0)), std::string::npos);
    const auto root = game.folder().path() / "textures";
    // The file on disk keeps its full name; just the copy inside the header is shortened.
    EXPECT_EQ(read_file(root / (name + ".wal")), wal_bytes(stored, 1, 1, {{9}}));
    EXPECT_EQ(read_file(root / (fits + ".wal")), wal_bytes(fits, 1, 1, {{9}}));
}

// A texture without a section is passed over without a message, yet it appears in the report as
// invalid or failed. That count is the sole sign of it in the output.
TEST(Conversion, OnlyIniConvertsListedTexturesSilently) {
    GreyGame game;
    game.add_texture("listed.tga", grey_tga(1, 1, {3}));
    game.add_texture("unlisted.tga", grey_tga(1, 1, {3}));
    game.folder().write("textures/textureinfo.ini", "[listed]\nValue=2\n");
    const ToolResult result = game.run({"-onlyini"});
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("Converted 1 textures, skipped 0 existing WAL, skipped 1 invalid"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(game.folder().path() / "textures/listed.wal"));
    EXPECT_FALSE(std::filesystem::exists(game.folder().path() / "textures/unlisted.wal"));
}

// With no ini at all, both options have nothing to work on. Each gets its own warning, in this
// order, and the run still ends with status 0.
TEST(Conversion, BothWarningsWithoutAnyIni) {
    GreyGame game;
    game.add_texture("a.tga", grey_tga(1, 1, {3}));
    const ToolResult result = game.run({"-onlyini", "-wal_json"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "Warning: -onlyini requested, but no textureinfo.ini was found.\n"
              "Warning: -wal_json requested, but no textureinfo.ini was found; no .wal_json files "
              "were written.\n");
    EXPECT_EQ(result.out,
              "INI-only mode: textures will be generated from textureinfo.ini without pixel "
              "conversion\nwal_json mode: will write per-texture .wal_json files for textures "
              "with textureinfo.ini metadata\nLoaded palette from colormap.pcx\n" +
                  conversion_report(0, 0, 1));
}

// An existing WAL is left as it is and its texture is counted as skipped, not as failed. The skip
// is reported on the error output although the status is 0.
TEST(Conversion, SkipOverwriteLeavesExistingWalsAlone) {
    GreyGame game;
    const std::string tga = game.add_texture("a.tga", grey_tga(1, 1, {3}));
    game.folder().write("textures/a.wal", std::string("keep"));
    // A folder of the WAL's name counts as existing too; its TGA is not even validated.
    game.add_texture("b.TGA", std::vector<uint8_t>{1, 2, 3});
    game.folder().make_folder("textures/b.wal");
    const ToolResult result = game.run({"-skipoverwrite"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find("Skipping " + tga + " (WAL exists: ./textures/a.wal)\n"),
              std::string::npos);
    EXPECT_NE(result.err.find("Skipping ./textures/b.TGA (WAL exists: ./textures/b.wal)\n"),
              std::string::npos);
    EXPECT_NE(result.out.find(conversion_report(0, 2, 0)), std::string::npos);
    EXPECT_EQ(read_file(game.folder().path() / "textures/a.wal"),
              std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
}

// The extension is matched without regard to case and must end the name, so backup.tga.bak is
// passed over. Hidden folders are entered, while a folder that is itself named folder.tga is not
// taken for a texture. That leaves three conversions.
TEST(Conversion, NamesAndFoldersTheWalkAccepts) {
    GreyGame game;
    game.add_texture("Upper.TgA", grey_tga(1, 1, {3}));
    // For this name std::filesystem reports an empty extension, since a leading dot starts the
    // stem. A walk that relied on extension() would miss the file, which must become .wal.
    game.add_texture(".tga", grey_tga(1, 1, {3}));
    game.add_texture("backup.tga.bak", grey_tga(1, 1, {3}));
    game.add_texture(".hidden/inner.tga", grey_tga(1, 1, {3}));
    game.folder().make_folder("textures/folder.tga");
    const ToolResult result = game.run({});
    EXPECT_EQ(result.err, "");
    const auto root = game.folder().path() / "textures";
    EXPECT_TRUE(std::filesystem::exists(root / "Upper.wal"));
    EXPECT_TRUE(std::filesystem::exists(root / ".wal"));
    EXPECT_TRUE(std::filesystem::exists(root / ".hidden/inner.wal"));
    EXPECT_FALSE(std::filesystem::exists(root / "backup.wal"));
    EXPECT_FALSE(std::filesystem::exists(root / "folder.wal"));
    EXPECT_NE(result.out.find(conversion_report(3, 0, 0)), std::string::npos);
}

// A file named "textures" is no textures folder: the run ends as if there were none, and
// detection goes on to the next candidate.
TEST(Conversion, TexturesThatIsAFileIsNoTexturesFolder) {
    TempFolder folder;
    folder.write("textures", std::string("not a folder"));
    folder.write("game/textures", std::string("not a folder"));
    const std::string none =
        "Error: could not find textures folder (main/textures or baseq2/textures).\n"
        "Run this tool from your Kingpin/Quake2 folder,\n"
        "or pass a path like \"kingpin\\main\" or \"quake2\\baseq2\".\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string out;
        std::string err;
    };
    // The empty output shows that the folder is looked for before the palette is loaded. Deleted
    // mode announces itself even before that. An explicit argument is not replaced by detection;
    // it gets its own message naming the path.
    const std::vector<Case> cases = {
        {"detected", {"-q2palette"}, "", none},
        {"deleted mode",
         {"-deletedwal"},
         "Deleted mode: WALs corresponding to TGAs will be removed\n",
         none},
        {"as the argument",
         {"-q2palette", "game"},
         "",
         "Error: could not find textures folder at game/textures\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolResult result = run_tool(folder.path(), c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    // Now both ./textures and main/textures are files, and baseq2/textures is a real folder.
    // Detection has to pass over the first two and use the third.
    folder.write("main/textures", std::string("not a folder"));
    folder.write("baseq2/textures/a.tga", grey_tga(1, 1, {3}));
    const ToolResult result = run_tool(folder.path(), {"-q2palette"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "Loaded Quake II hardcoded palette\nConverted baseq2/textures/a.tga -> "
              "baseq2/textures/a.wal\n" +
                  conversion_report(1, 0, 0, "baseq2"));
}

// The textures folder exists, so the run gets as far as the palette. A plain TempFolder is used
// because it has no colormap.pcx, and an empty textures folder does not spare the run the error.
TEST(Conversion, NoPaletteEndsTheRun) {
    TempFolder game;
    game.make_folder("textures");
    const ToolResult result = run_tool(game.path(), {});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "Error: Could not locate a valid 'colormap.pcx'.\nSearched in:\n  - Current "
              "directory\n  - main/pics/\n  - baseq2/pics/\n  - main/pak0.pak\n  - "
              "baseq2/pak0.pak\n");
}

namespace {
// Makes writes beyond 1024 bytes fail. It is passed to game.run as a hook, so the test chooses it
// for a single run.
void limit_file_size() {
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write itself fails with EFBIG, and the tool can report the error and tidy up.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
}
}  // namespace

TEST(Conversion, FailedWalWriteLeavesNothingBehind) {
    GreyGame game;
    // The WAL would need 100 + 4096 + 1024 + 256 + 64 = 5540 bytes, well over the limit of 1024,
    // so the write cannot complete. The input TGA is put in place before the limited run starts.
    const std::string tga =
        game.add_texture("big.tga", grey_tga(64, 64, std::vector<uint8_t>(4096, 5)));
    const ToolResult result = game.run({}, limit_file_size);
    // Status 2 sets a failed write apart from a refused texture, which leaves 0, and from a run
    // that cannot start, which gives 1. The failure is reported twice, at once and again in the
    // closing summary.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "write WAL: ./textures/big.wal: " + file_too_large_text() +
                              "\nError: 1 file was not written: ./textures/big.wal: " +
                              file_too_large_text() + "\n");
    EXPECT_NE(result.out.find(conversion_report(0, 0, 1)), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(game.folder().path() / "textures/big.wal"));
    // Looking for the target alone would miss a partly written temporary file, so the whole game
    // folder is searched.
    EXPECT_TRUE(temporaries_in(game.folder().path()).empty());
}

// Outputs are found through their TGA, not by looking for WAL files. The orphan therefore stays,
// and so do the TGAs themselves.
TEST(DeletedMode, RemovesWalsAndSidecarsOfTgas) {
    GreyGame game;
    const auto root = game.folder().path() / "textures";
    game.add_texture("a.tga", std::vector<uint8_t>{1});  // would fail validation: still handled
    game.folder().write("textures/a.wal", std::string("w"));
    game.folder().write("textures/a.wal_json", std::string("j"));
    game.add_texture("sub/b.tga", grey_tga(1, 1, {3}));
    game.folder().write("textures/sub/b.wal", std::string("w"));
    game.folder().write("textures/orphan.wal", std::string("w"));

    const ToolResult result = game.run({"-deletedwal", "-deletedwal_json"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(
        result.out.find("Deleted WAL ./textures/a.wal\nDeleted waljson ./textures/a.wal_json\n"),
        std::string::npos);
    EXPECT_NE(result.out.find("Deleted WAL ./textures/sub/b.wal\n"), std::string::npos);
    // The second texture has no sidecar. A missing output is passed over without a message or an
    // error.
    EXPECT_EQ(result.out.find("Deleted waljson ./textures/sub"), std::string::npos);
    // Deleting needs no colours, so the palette is not loaded in this mode.
    EXPECT_EQ(result.out.find("Loaded palette"), std::string::npos);
    EXPECT_NE(result.out.find(conversion_report(0, 0, 0)), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root / "a.wal"));
    EXPECT_FALSE(std::filesystem::exists(root / "a.wal_json"));
    EXPECT_FALSE(std::filesystem::exists(root / "sub/b.wal"));
    EXPECT_TRUE(std::filesystem::exists(root / "orphan.wal"));
    EXPECT_TRUE(std::filesystem::exists(root / "a.tga"));
}

// A backslash is part of a file name here: the outputs of "a\\b.tga" lie beside it, and the
// files of "a/b.tga" are someone else's.
TEST(DeletedMode, BackslashIsPartOfTheName) {
    SKIP_UNLESS_SUPPORTED(Needs::backslash_names);
    GreyGame game;
    game.add_texture("a\\b.tga", grey_tga(1, 1, {3}));
    const auto root = game.folder().path() / "textures";
    game.folder().write("textures/a/b.wal", std::string("unrelated"));
    game.folder().write("textures/a/b.wal_json", std::string("unrelated"));
    ASSERT_EQ(game.run({}).status, 0);
    // Inside the header the backslash becomes a slash, although it stays in the file name. The
    // stored name thus equals that of a texture b in folder a, and must not be used to find the
    // files on disk.
    EXPECT_EQ(wal_name(read_file(root / "a\\b.wal")), "a/b");
    // The conversion above ran without -wal_json, so the sidecar is put there by the test.
    game.folder().write("textures/a\\b.wal_json", std::string("j"));

    const ToolResult result = game.run({"-deletedwal", "-deletedwal_json"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "Deleted mode: WALs corresponding to TGAs will be removed\n"
              "Deleted mode: .wal_json sidecars corresponding to TGAs will be removed\n"
              "Deleted WAL ./textures/a\\b.wal\nDeleted waljson ./textures/a\\b.wal_json\n" +
                  conversion_report(0, 0, 0));
    EXPECT_FALSE(std::filesystem::exists(root / "a\\b.wal"));
    EXPECT_FALSE(std::filesystem::exists(root / "a\\b.wal_json"));
    EXPECT_EQ(read_text(root / "a/b.wal"), "unrelated");
    EXPECT_EQ(read_text(root / "a/b.wal_json"), "unrelated");
}

// A game folder typed as the platform types it (a backslash on Windows, where it separates
// folders) is shown with "/" in what deleted mode prints.
TEST(DeletedMode, AGameFolderTypedWithTheSystemsSeparatorIsShownWithSlashes) {
    TempFolder temp;
    temp.write("game/textures/x.tga", grey_tga(1, 1, {3}));
    temp.write("game/textures/x.wal", std::string("w"));
    const std::string typed = typed_relative("../game");
    // The tool starts in the sibling folder work and reaches the game through a relative path with
    // two dots. No palette option is given and none is needed for deleting.
    const ToolResult result = run_tool(temp.make_folder("work"), {"-deletedwal", typed});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "Deleted mode: WALs corresponding to TGAs will be removed\n"
              "Deleted WAL ../game/textures/x.wal\n" +
                  conversion_report(0, 0, 0, typed));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "game/textures/x.wal"));
}

// Each delete option must act on its own kind of file and leave the other in place. Comparing the
// full output also shows that the unused option is not announced.
TEST(DeletedMode, EachBitAlone) {
    struct Case {
        const char* option;
        bool wal_gone, sidecar_gone;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"-deletedwal", true, false,
         "Deleted mode: WALs corresponding to TGAs will be removed\nDeleted WAL "
         "./textures/a.wal\n"},
        {"-deletedwal_json", false, true,
         "Deleted mode: .wal_json sidecars corresponding to TGAs will be removed\n"
         "Deleted waljson ./textures/a.wal_json\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        GreyGame game;
        game.add_texture("a.tga", grey_tga(1, 1, {3}));
        game.folder().write("textures/a.wal", std::string("w"));
        game.folder().write("textures/a.wal_json", std::string("j"));
        const ToolResult result = game.run({c.option});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out + conversion_report(0, 0, 0));
        const auto root = game.folder().path() / "textures";
        EXPECT_EQ(std::filesystem::exists(root / "a.wal"), !c.wal_gone);
        EXPECT_EQ(std::filesystem::exists(root / "a.wal_json"), !c.sidecar_gone);
    }
}
