// SPDX-License-Identifier: GPL-2.0-or-later
// Game-sized WALs from high-resolution sources (Scale=, -scale) and animation chains
// (Animation=) through the programs: conversion, sidecars, the export and back, the checker.
#include <chrono>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "common/byte_buffer.h"
#include "common/message_sink.h"
#include "core/mips/mip_chain.h"
#include "core/palette/nearest_color.h"
#include "core/quantise/quantise.h"
#include "core/source/source_reduction.h"
#include "core/source/tga_gate.h"
#include "formats/tga/tga_file.h"
#include "formats/tga/tga_header.h"
#include "formats/wal/wal_file.h"
#include "formats/wal/wal_header.h"
#include "runs/conversion/convert_texture.h"
#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/jpeg_builder.h"
#include "support/platform_expectations.h"
#include "support/png_builder.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Builds small game folders in a temporary directory, runs the converter, exporter and checker on
// them, and compares exit status, printed text and written files with exact expectations. Painted
// TGAs go in with a textureinfo.ini. The WALs that come out are read back through the WAL parser
// or compared byte for byte with ones the linked library makes in this process. Paths in the
// expected messages are relative because the programs start in the temporary directory. The order
// inside a test matters: the checker judges what an earlier conversion left, so files added or
// re-dated between the two runs are what it reports on.
const std::string kPalette = "Loaded Quake II hardcoded palette\n";

// A noisy gradient; at 32 bits with round holes and thin bars of holes.
Bytes painted_tga(uint16_t width, uint16_t height, bool with_alpha, uint32_t seed = 1) {
    // A fixed seed makes the picture the same on every run and platform, since the standard
    // prescribes the output of mt19937. Another seed gives other noise, so two frames of one size
    // still differ in their bytes.
    std::mt19937 generator(seed);
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, width, height, with_alpha ? 32 : 24);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Gives -4 to 4. The plain remainder is used because the results of the standard's
            // distributions differ between library implementations. Each call advances the
            // generator, so reordering the pushes below changes the picture.
            const auto noise = [&] { return static_cast<int>(generator() % 9) - 4; };
            // TGA stores blue, green, red, then alpha. The clamp keeps the cast from wrapping: at
            // x = 0 a noise of -4 would otherwise become 252.
            image.data.push_back(static_cast<uint8_t>(std::clamp(int(x) + noise(), 0, 255)));
            image.data.push_back(static_cast<uint8_t>(std::clamp(200 - int(y) + noise(), 0, 255)));
            image.data.push_back(
                static_cast<uint8_t>(std::clamp(60 + int(x + 2 * y) / 3 + noise(), 0, 255)));
            if (with_alpha) {
                const int dx = static_cast<int>(x % 32) - 16;
                const int dy = static_cast<int>(y % 32) - 16;
                // The condition is the whole "or", as ?: binds more loosely. Discs sit at the
                // centre of each 32x32 tile and bars cover the first 3 of every 16 rows. At (20,
                // 20) dx and dy are 4, and 32 < 60 makes a hole; at (24, 24) the sum is 128 and
                // the row remainder 8, so the pixel is opaque.
                image.data.push_back(dx * dx + dy * dy < 60 || y % 16 < 3 ? 0 : 255);
            }
        }
    }
    return tga_bytes(image);
}

// The WAL of `tga` as the library makes it in this process, with the run's -scale.
Bytes library_wal(const fs::path& game, const fs::path& tga, uint32_t scale) {
    // Only the scale departs from the default settings. Sections of a textureinfo.ini beside the
    // TGA still apply, which the callers rely on.
    ConversionSettings settings;
    settings.scale = scale;
    const ColorMatcher matcher(builtin_q2_palette);
    BufferSink sink;
    const GameFolder folder = locate_game_folder(game.string());
    ConversionRun run{settings, matcher, sink, folder};
    // Goes into the game's root under another extension, so it cannot overwrite the WAL the
    // program wrote. Only the stem is kept: two sources of one stem in different folders would
    // share this file.
    const fs::path wal = game / (tga.stem().string() + ".expected");
    // Conversion runs only if validation passed. On failure the messages collected in the sink are
    // shown. EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_TRUE(validate_tga(tga.string(), sink) &&
                convert_texture(tga.string(), wal.string(), run))
        << sink.text(Stream::err);
    return read_file(wal);
}

// A WAL without a readable header fails the test here but still returns a default header, so
// callers go on and may report further mismatches that follow from this one.
WalHeader header_of(const Bytes& wal) {
    const auto header = wal_header_of(wal);
    EXPECT_TRUE(header);
    return header.value_or(WalHeader{});
}

// Copies the pixels out, so the result may outlive `wal`; one caller passes a temporary. A failed
// parse is recorded and gives an empty vector.
Bytes level0_of(const Bytes& wal) {
    const WalParse parse = parse_wal(wal);
    EXPECT_TRUE(parse.view);
    return parse.view ? Bytes(parse.view->levels[0].begin(), parse.view->levels[0].end()) : Bytes{};
}

// Fits only runs over 'game' that skip no existing WAL, as both are fixed in the text. A refused
// source counts in `failed`, while a setting that is merely ignored does not.
std::string summary(int converted, int failed) {
    return "\nConverted " + std::to_string(converted) +
           " textures, skipped 0 existing WAL, skipped " + std::to_string(failed) +
           " invalid/failed\nrootpath = 'game'\n";
}

// Cuts at the last occurrence, since what follows varies from run to run. Without the marker rfind
// gives npos and the whole text is returned.
std::string without_date(const std::string& out) {
    return out.substr(0, out.rfind("Created by MILOR on "));
}

}  // namespace

// The section alone sets the factor, as the command line has no -scale: 256x128 divided by 4 is
// 64x32.
TEST(Scale, ASectionsScaleOf4MakesA64x32WalOfTheReducedPicture) {
    const TempFolder folder;
    const fs::path game = folder.path() / "game";
    const Bytes source = painted_tga(256, 128, false);
    const auto tga = folder.write("game/textures/set/big.tga", source);
    folder.write("game/textures/set/textureinfo.ini", std::string("[big]\nScale=4\n"));
    const ToolResult result = run_tool(folder.path(), {"-q2palette", "game"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(without_date(result.out),
              kPalette + "Matched [big] in game/textures/set/textureinfo.ini\n  -> Scale = 4\n" +
                  "Converted game/textures/set/big.tga -> game/textures/set/big.wal\n" +
                  summary(1, 0));
    const Bytes wal = read_file(game / "textures/set/big.wal");
    const WalHeader header = header_of(wal);
    EXPECT_EQ(header.width, 64u);
    EXPECT_EQ(header.height, 32u);
    // Four levels, each a quarter of the one before: 2048 + 512 + 128 + 32 = 2720 = 2048 * 85 /
    // 64. Multiplying before dividing keeps the integer arithmetic exact.
    EXPECT_EQ(wal.size(), kWalHeaderSize + 64 * 32 * 85 / 64);

    // Level 0 is the library's reduction, matched to the palette, top row first.
    const auto view = parse_tga(source);
    ASSERT_TRUE(view);
    const auto reduced =
        reduce_source(tga_pixels(*view).pixels, 3, 256, 128, 4, PixelRule::colour, 255);
    ASSERT_TRUE(reduced);
    ASSERT_EQ(reduced->size(), 64u * 32 * 3);
    Bytes expected =
        quantise_pixels(*reduced, 3, PixelRule::colour, 255, ColorMatcher(builtin_q2_palette));
    // The pixels are palette indices by now, one byte each, so a row is 64 bytes. Without the flip
    // the rows would be compared in the opposite order to the WAL's.
    flip_rows(expected.data(), 64, 32);
    EXPECT_EQ(level0_of(wal), expected);
    // And the mip levels follow from it, as this process makes them.
    EXPECT_EQ(wal, library_wal(game, tga, 1));
}

// Covers the ways a factor is settled: the option alone, a section that overrides it, an invalid
// section value that falls back to it, and a source it does not divide. The last is refused
// without making the exit status nonzero.
TEST(Scale, TheOptionForEveryTextureAndASectionsOwnFactor) {
    const TempFolder folder;
    const fs::path game = folder.path() / "game";
    const auto cutout = folder.write("game/textures/set/grate.tga", painted_tga(128, 64, true, 2));
    const auto plain = folder.write("game/textures/set/wall.tga", painted_tga(64, 64, false, 3));
    folder.write("game/textures/set/own.tga", painted_tga(16, 8, false, 4));
    folder.write("game/textures/set/odd.tga", painted_tga(20, 15, false, 5));
    folder.write("game/textures/set/bad.tga", painted_tga(32, 16, false, 6));
    folder.write("game/textures/set/textureinfo.ini",
                 std::string("[own]\nScale=1\n[bad]\nScale=3\n"));
    const ToolResult result = run_tool(folder.path(), {"-q2palette", "-scale", "2", "game"});
    EXPECT_EQ(result.status, 0);
    const std::string ini = "game/textures/set/textureinfo.ini";
    // Compared as sorted lines, so the order in which the two messages arrive does not matter.
    EXPECT_EQ(sorted_lines(result.err),
              sorted_lines("Skipping game/textures/set/odd.tga (dimensions 20x15 are not "
                           "multiples of the scale 2)\n"
                           "Warning: " +
                           ini +
                           ":4: \"Scale=3\" is ignored: Scale must be 1, 2, 4 "
                           "or 8\n"));
    // 71 is the length of this line with its newline, and must change with the wording. The
    // comparison also pins it as the first thing printed.
    EXPECT_EQ(result.out.substr(0, 71),
              "Scale mode: each WAL is its source reduced 2 times in width and height\n");
    EXPECT_NE(result.out.find(summary(4, 1)), std::string::npos) << result.out;
    struct Expected {
        const char* stem;
        uint32_t width;
        uint32_t height;
    };
    // own and bad reach 16x8 by different routes: 16x8 divided by 1, and 32x16 divided by the
    // option's 2.
    for (const Expected& e : {Expected{"grate", 64, 32}, Expected{"wall", 32, 32},
                              Expected{"own", 16, 8}, Expected{"bad", 16, 8}}) {
        SCOPED_TRACE(e.stem);
        const WalHeader header =
            header_of(read_file(game / "textures/set" / (std::string(e.stem) + ".wal")));
        EXPECT_EQ(header.width, e.width);
        EXPECT_EQ(header.height, e.height);
    }
    EXPECT_FALSE(fs::exists(game / "textures/set/odd.wal"));
    // A cutout keeps its holes where most of each block is one; the program writes the
    // library's bytes, here and under Wine.
    EXPECT_EQ(read_file(game / "textures/set/grate.wal"), library_wal(game, cutout, 2));
    EXPECT_EQ(read_file(game / "textures/set/wall.wal"), library_wal(game, plain, 2));
    const Bytes holes = level0_of(read_file(game / "textures/set/grate.wal"));
    // In every 8 reduced rows one lies wholly within a bar, which gives 4 rows of 64, or 256
    // holes. The strict comparison demands more than those.
    EXPECT_GT(std::count(holes.begin(), holes.end(), kCutoutIndex), 64 * 32 / 8);
}

TEST(Animation, AThreeFrameChainThroughConversionSidecarsExportAndBack) {
    const TempFolder folder;
    const fs::path game = folder.path() / "game";
    // A different seed for each frame lets the byte comparisons below notice frames that were
    // swapped.
    for (const auto& [stem, seed] : {std::pair{"w1", 1u}, {"w2", 2u}, {"w3", 3u}}) {
        folder.write("game/textures/water/" + std::string(stem) + ".tga",
                     painted_tga(16, 16, false, seed));
    }
    // The last value has spaces around it; the output, the header and the sidecar must all hold
    // the trimmed name, or the chain would not lead back to w1.
    folder.write(
        "game/textures/water/textureinfo.ini",
        std::string("[w1]\nFlags=8\nAnimation=water/w2\n[w2]\nFlags=8\nAnimation=water/w3\n"
                    "[w3]\nFlags=8\nAnimation= water/w1 \n"));
    const ToolResult converted = run_tool(folder.path(), {"-q2palette", "-wal_json", "game"});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(converted.err, "");
    EXPECT_NE(converted.out.find("Matched [w3] in game/textures/water/textureinfo.ini\n"
                                 "  -> Flags = 8\n  -> Animation = water/w1\n"),
              std::string::npos)
        << converted.out;
    const std::map<std::string, std::string> next = {
        {"w1", "water/w2"}, {"w2", "water/w3"}, {"w3", "water/w1"}};
    // Kept for the round trip: the WALs made from the exported folder must equal these.
    std::map<std::string, Bytes> wals;
    for (const auto& [stem, frame] : next) {
        SCOPED_TRACE(stem);
        wals[stem] = read_file(game / "textures/water" / (stem + ".wal"));
        EXPECT_EQ(wal_name_text(header_of(wals[stem]).anim_name), frame);
        EXPECT_EQ(read_file(game / "textures/water" / (stem + ".wal_json")),
                  text_file_bytes("{\n  \"flags\": 8,\n  \"contents\": 0,\n  \"value\": 0,\n  "
                                  "\"animation\": \"" +
                                  frame + "\"\n}\n"));
    }

    const ToolResult exported =
        run_named_tool("walsmith-export", folder.path(), {"-q2palette", "game", "-o", "out"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    // Contents=0 and Value=0 appear although the first ini never set them, because the export
    // works from the WAL headers, where they are zero.
    EXPECT_EQ(read_file(folder.path() / "out/textures/water/textureinfo.ini"),
              text_file_bytes("[w1]\nFlags=8\nContents=0\nValue=0\nAnimation=water/w2\n"
                              "\n[w2]\nFlags=8\nContents=0\nValue=0\nAnimation=water/w3\n"
                              "\n[w3]\nFlags=8\nContents=0\nValue=0\nAnimation=water/w1\n"));
    const ToolResult back = run_tool(folder.path(), {"-q2palette", "out"});
    ASSERT_EQ(back.status, 0) << back.err;
    // Whole files are compared, so flags, next frame and every mip level have to survive the
    // export and the second conversion.
    for (const auto& [stem, bytes] : wals) {
        SCOPED_TRACE(stem);
        EXPECT_EQ(read_file(folder.path() / "out/textures/water" / (stem + ".wal")), bytes);
    }

    const ToolResult clean = run_named_tool("walsmith-check", folder.path(), {"game"});
    EXPECT_EQ(clean.out, "0 errors, 0 warnings\n");
    EXPECT_EQ(clean.status, 0);
}

// Scale=2 added to a converted chain, with a new frame: the old WALs are stale (their sections
// changed since), and the chain's frames are the sizes the next conversion makes, so they agree.
TEST(Animation, AScaleAddedAfterAConversionStalesTheWalsAndNotTheChain) {
    const TempFolder folder;
    const fs::path water = folder.path() / "game/textures/water";
    folder.write("game/textures/water/w1.tga", painted_tga(16, 16, false, 1));
    folder.write("game/textures/water/w2.tga", painted_tga(16, 16, false, 2));
    folder.write("game/textures/water/textureinfo.ini",
                 std::string("[w1]\nAnimation=water/w2\n[w2]\nAnimation=water/w1\n"));
    ASSERT_EQ(run_tool(folder.path(), {"-q2palette", "game"}).status, 0);
    // As converted an hour ago, from sources older still.
    const auto now = fs::file_time_type::clock::now();
    // Explicit times avoid depending on the file system's clock resolution. Each WAL is newer than
    // its TGA, so only the ini can make it stale.
    for (const char* stem : {"w1", "w2"}) {
        fs::last_write_time(water / (std::string(stem) + ".tga"), now - std::chrono::hours(2));
        fs::last_write_time(water / (std::string(stem) + ".wal"), now - std::chrono::hours(1));
    }
    folder.write("game/textures/water/w3.tga", painted_tga(16, 16, false, 3));
    fs::last_write_time(water / "w3.tga", now - std::chrono::hours(2));
    // Rewriting the ini gives it the present time, an hour after the WALs. All three sources are
    // 16x16 with Scale=2, so the next conversion makes 8x8 frames throughout.
    folder.write("game/textures/water/textureinfo.ini",
                 std::string("[w1]\nScale=2\nAnimation=water/w2\n[w2]\nScale=2\n"
                             "Animation=water/w3\n[w3]\nScale=2\nAnimation=water/w1\n"));

    const ToolResult stale = run_named_tool("walsmith-check", folder.path(), {"game"});
    const std::string older =
        ": warning: is older than its folder's textureinfo.ini, whose section gives it its "
        "numbers: convert it again to ship the current ones [wal-stale]\n";
    // The WALs on disk are still 16x16 and w3 has none, yet no animation error may appear: two
    // stale WALs and one unconverted TGA make up the three warnings.
    EXPECT_EQ(
        sorted_lines(stale.out),
        sorted_lines("game/textures/water/w1.wal" + older + "game/textures/water/w2.wal" + older +
                     "game/textures/water/w3.tga: warning: has no WAL yet: a conversion "
                     "with walsmith makes it [tga-without-wal]\n"
                     "0 errors, 3 warnings\n"));
    EXPECT_EQ(stale.status, 0);

    // Replaces the two old WALs and adds the third, after which the checker has nothing left to
    // report.
    ASSERT_EQ(run_tool(folder.path(), {"-q2palette", "game"}).status, 0);
    const ToolResult clean = run_named_tool("walsmith-check", folder.path(), {"game"});
    EXPECT_EQ(clean.out, "0 errors, 0 warnings\n");
}

// The chain c, a, b ends at a frame the game lacks: reported as missing, not also as a
// chain that does not return.
TEST(Animation, ALongNameIsStoredCutWithAWarningAndTheCheckerFindsABrokenChain) {
    const TempFolder folder;
    const fs::path game = folder.path() / "game";
    folder.write("game/textures/fx/a.tga", painted_tga(16, 16, false, 1));
    folder.write("game/textures/fx/b.tga", painted_tga(32, 32, false, 2));
    folder.write("game/textures/fx/c.tga", painted_tga(16, 16, false, 3));
    // 3 + 36 = 39 characters, 8 more than the header holds. The stored name is "fx/" and 28 of the
    // n's.
    const std::string long_name = "fx/" + std::string(36, 'n');
    // a leads to the larger b, which gives the size error, and b leads to the missing frame. c
    // only leads into the chain and matches a in size, so it gets no message.
    folder.write("game/textures/fx/textureinfo.ini",
                 "[a]\nAnimation=fx/b\n[b]\nAnimation=" + long_name + "\n[c]\nAnimation=fx/a\n");
    const ToolResult converted = run_tool(folder.path(), {"-q2palette", "game"});
    ASSERT_EQ(converted.status, 0);
    const std::string stored = long_name.substr(0, 31);
    EXPECT_EQ(converted.err, "Warning: game/textures/fx/b.tga: next frame '" + long_name +
                                 "' is longer than 31 characters; stored as '" + stored + "'\n");
    EXPECT_EQ(wal_name_text(header_of(read_file(game / "textures/fx/b.wal")).anim_name), stored);

    const ToolResult check = run_named_tool("walsmith-check", folder.path(), {"game"});
    // Errors make the checker's status 1; the tests with warnings alone expect 0.
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(
        check.out,
        "game/textures/fx/textureinfo.ini:4: error: \"Animation=" + long_name +
            "\": the next frame's name has 39 characters, more than the 31 a WAL header holds; "
            "the converter stores \"" +
            stored +
            "\", which names another texture or none [animation-name-too-long]\n"
            "game/textures/fx/a.tga: error: is 16x16 and its next frame \"fx/b\" 32x32: the "
            "frames of an animation share the first frame's texture coordinates, so a frame of "
            "another size shows stretched; give every frame one size [animation-sizes]\n"
            "game/textures/fx/b.tga: error: next frame \"" +
            stored +
            "\" (named by its section's Animation= in textureinfo.ini) is no texture of the "
            "game, neither a TGA nor a WAL: the animation shows the engine's missing texture "
            "there [animation-missing]\n"
            "3 errors, 0 warnings\n");
}

// Each file breaks one rule, so each warning can be traced to a single cause, and hires breaks
// none.
TEST(Check, ImagesBesideAWalAndSidesThatAreNotMultiplesOf8) {
    const TempFolder folder;
    folder.write("game/textures/set/small.tga", painted_tga(16, 16, false));
    folder.write("game/textures/set/wide.tga", painted_tga(16, 16, false));
    folder.write("game/textures/set/odd.tga", painted_tga(12, 16, false));
    folder.write("game/textures/set/hires.tga", painted_tga(64, 64, false));
    folder.write("game/textures/set/textureinfo.ini", std::string("[hires]\nScale=4\n"));
    ASSERT_EQ(run_tool(folder.path(), {"-q2palette", "game"}).status, 0);
    // Added after the conversion, so that run had only TGAs to work from. A width of 8 against 16
    // is enough for the warning, although the height matches.
    folder.write("game/textures/set/small.png",
                 png_bytes(random_png_picture(8, 16, 8, kPngRgba, false, 1)));
    // Large enough on both sides, but 2:1 beside a square WAL, so only the proportions are at
    // fault.
    folder.write("game/textures/set/wide.jpg", jpeg_bytes(64, 32));
    // The scaled source beside its WAL, and a PNG of its proportions: what the engines want.
    folder.write("game/textures/set/hires.png",
                 png_bytes(random_png_picture(32, 32, 8, kPngRgb, false, 2)));
    const ToolResult check = run_named_tool("walsmith-check", folder.path(), {"game"});
    EXPECT_EQ(check.status, 0);
    // 12 is the only WAL side here that 8 does not divide. The hires WAL is 64 / 4 = 16 square,
    // and its 64x64 TGA and 32x32 PNG are larger squares, so none of them is listed.
    EXPECT_EQ(sorted_lines(check.out),
              sorted_lines("game/textures/set/small.png: warning: is 8x16, its WAL 16x16: engines "
                           "draw an image in place of its WAL only when it is at least as large, "
                           "so they ignore this one [image-smaller]\n"
                           "game/textures/set/wide.jpg: warning: is 64x32, its WAL 16x16: engines "
                           "stretch an image drawn in place of its WAL over the WAL's texture "
                           "coordinates, so this one shows out of proportion; give it the WAL's "
                           "proportions [image-aspect]\n"
                           "game/textures/set/odd.wal: warning: size 12x16: the software renderer "
                           "needs sides that are multiples of 8 (its smallest mip level is an "
                           "eighth of each side) and draws this one wrongly; give the source such "
                           "sides [wal-not-multiple-of-8]\n"
                           "0 errors, 3 warnings\n"));
}
