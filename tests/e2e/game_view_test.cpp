// SPDX-License-Identifier: GPL-2.0-or-later
// What a GL engine draws: index 255 is a hole there. The modes that are ours and -reserve255
// give it to transparent pixels alone, at every level; the default's mips keep holes where the
// source is transparent, not where an opaque pixel took 255 as its nearest colour.
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/text_format.h"
#include "core/palette/nearest_color.h"
#include "core/palette/palette.h"
#include "formats/tga/tga_header.h"
#include "formats/wal/wal_file.h"
#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"
#include "support/wal_builder.h"

using namespace walsmith;

namespace {

namespace fs = std::filesystem;

const uint8_t* const kCutoutColour = &builtin_q2_palette[kCutoutIndex * 3];

// Colours about entry 255's, its own among them, bottom row first; at 32 bits, alpha 0 where
// `hole(x, y)`.
template <typename Hole>
std::vector<uint8_t> near_cutout_tga(uint16_t size, bool with_alpha, Hole&& hole) {
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, size, size, with_alpha ? 32 : 24);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const int step = static_cast<int>((x * 7 + y * 3) % 9) - 4;
            image.data.push_back(static_cast<uint8_t>(kCutoutColour[2] + step));
            image.data.push_back(static_cast<uint8_t>(kCutoutColour[1] - step / 2));
            image.data.push_back(static_cast<uint8_t>(kCutoutColour[0] + (x + y) % 3));
            if (with_alpha) {
                image.data.push_back(hole(x, y) ? 0 : 255);
            }
        }
    }
    return tga_bytes(image);
}

std::vector<uint8_t> converted(const TempFolder& game, const std::string& name,
                               const std::vector<std::string>& options) {
    std::vector<std::string> args = {"-q2palette"};
    args.insert(args.end(), options.begin(), options.end());
    const ToolResult result = run_tool(game.path(), args);
    EXPECT_EQ(result.status, 0) << result.err;
    return read_file(game.path() / "textures" / (name + ".wal"));
}

size_t count_255(std::span<const uint8_t> level) {
    return static_cast<size_t>(std::count(level.begin(), level.end(), kCutoutIndex));
}

}  // namespace

// In -perceptual, -dither, a section's Dither= and with -reserve255, no opaque pixel takes
// 255 at any level: not a colour next to entry 255's, not entry 255's own, not in a cutout
// whose one hole keeps its 255.
TEST(GameView, OpaquePixelsNeverTakeTheHoleIndexInOurModes) {
    const TempFolder game;
    game.write("textures/wall.tga",
               near_cutout_tga(64, false, [](uint32_t, uint32_t) { return false; }));
    game.write("textures/grate.tga",
               near_cutout_tga(16, true, [](uint32_t x, uint32_t y) { return x == 5 && y == 9; }));
    game.write("textures/lit.tga",
               near_cutout_tga(16, false, [](uint32_t, uint32_t) { return false; }));
    game.write("textures/textureinfo.ini", std::string("[lit]\nDither=60\n"));
    ASSERT_EQ(nearest_palette_index(kCutoutColour[0], kCutoutColour[1], kCutoutColour[2],
                                    builtin_q2_palette),
              kCutoutIndex);
    const std::vector<std::vector<std::string>> modes = {
        {"-perceptual"}, {"-dither", "50"}, {"-perceptual", "-dither", "100"}, {"-reserve255"}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(::testing::PrintToString(mode));
        for (const std::string name : {"wall", "grate", "lit"}) {
            SCOPED_TRACE(name);
            const std::vector<uint8_t> wal = converted(game, name, mode);
            const auto parsed = parse_wal(wal);
            ASSERT_TRUE(parsed.view);
            // The grate's hole is its one 255; too small a share to be a hole below.
            EXPECT_EQ(count_255(parsed.view->levels[0]), name == "grate" ? 1u : 0u);
            for (int level = 1; level < kMipLevels; ++level) {
                EXPECT_EQ(count_255(parsed.view->levels[static_cast<size_t>(level)]), 0u)
                    << "level " << level;
            }
        }
    }
    // The default still searches all 256 entries, as always.
    const std::vector<uint8_t> plain_wal = converted(game, "wall", {});
    const auto plain = parse_wal(plain_wal);
    ASSERT_TRUE(plain.view);
    EXPECT_GT(count_255(plain.view->levels[0]), 0u);
}

// A fully opaque 32-bit source gives the WAL of the same picture at 24 bits, every level, in
// the default as in every mode; in a cutout, a level below keeps holes where the source had
// transparent pixels alone.
TEST(GameView, AnOpaqueThirtyTwoBitSourceGivesTheTwentyFourBitWal) {
    const TempFolder game;
    const auto never = [](uint32_t, uint32_t) { return false; };
    game.write("textures/rgb.tga", near_cutout_tga(64, false, never));
    game.write("textures/rgba.tga", near_cutout_tga(64, true, never));
    for (const std::vector<std::string>& mode :
         std::vector<std::vector<std::string>>{{}, {"-perceptual"}, {"-dither", "100"}}) {
        SCOPED_TRACE(::testing::PrintToString(mode));
        std::vector<uint8_t> rgb = converted(game, "rgb", mode);
        std::vector<uint8_t> rgba = converted(game, "rgba", mode);
        ASSERT_EQ(rgb.size(), rgba.size());
        // The names differ; everything after the 32 name bytes is the same.
        EXPECT_TRUE(std::equal(rgb.begin() + 32, rgb.end(), rgba.begin() + 32));
    }
    // A cutout whose left half is transparent, its right half a checkerboard of entry 255's
    // colour and a grey: the default's level 1 is holes on the left, and on the right the
    // colour the two average to, where 255 read as a hole made every block a hole.
    TgaImage half;
    half.header = tga_header(kTgaTrueColor, 16, 16, 32);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            const bool red = (x + y) % 2 == 0;
            half.data.insert(
                half.data.end(),
                {red ? kCutoutColour[2] : uint8_t{100}, red ? kCutoutColour[1] : uint8_t{100},
                 red ? kCutoutColour[0] : uint8_t{100}, uint8_t(x < 8 ? 0 : 255)});
        }
    }
    game.write("textures/half.tga", tga_bytes(half));
    const std::vector<uint8_t> half_wal = converted(game, "half", {});
    const auto parsed = parse_wal(half_wal);
    ASSERT_TRUE(parsed.view);
    ASSERT_EQ(count_255(parsed.view->levels[0]), 16u * 8 + 16u * 4);
    const auto level1 = parsed.view->levels[1];
    ASSERT_EQ(level1.size(), 64u);
    for (size_t i = 0; i < level1.size(); ++i) {
        EXPECT_EQ(level1[i] == kCutoutIndex, i % 8 < 4) << i;
    }
}

// -reserve255 is a conversion option: the standalone modes refuse it as they refuse the others.
TEST(GameView, TheStandaloneModesRefuseReserve255) {
    const TempFolder game;
    game.write("textures/wall.tga",
               near_cutout_tga(16, false, [](uint32_t, uint32_t) { return false; }));
    const ToolResult scan = run_tool(game.path(), {"-scantga", "-reserve255"});
    EXPECT_EQ(scan.status, 1);
    EXPECT_EQ(scan.err,
              "Error: scan modes (-scantga / -scanini /-scanalpha) are standalone. All conversion "
              "options are disabled in scan modes.\n");
    const ToolResult fix = run_tool(game.path(), {"-fixtga", "-reserve255"});
    EXPECT_EQ(fix.status, 1);
    EXPECT_EQ(fix.err,
              "Error: -fixtga is a standalone mode. All conversion options are disabled in fix "
              "mode.\n");
}

namespace {

// Grey (91, 91, 91) and (195, 115, 83), entries 6 and 248 of the Quake II palette, in a
// checkerboard: neither is near entry 255, but their average in linear light is.
std::vector<uint8_t> checkerboard_tga(uint16_t size) {
    const uint8_t* const grey = &builtin_q2_palette[6 * 3];
    const uint8_t* const tan = &builtin_q2_palette[248 * 3];
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, size, size, 24);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const uint8_t* colour = (x + y) % 2 == 0 ? grey : tan;
            image.data.insert(image.data.end(), {colour[2], colour[1], colour[0]});
        }
    }
    return tga_bytes(image);
}

// A cutout of grey whose left quarter is transparent: its 255s are holes alone.
std::vector<uint8_t> fence_tga(uint16_t size) {
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, size, size, 32);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            image.data.insert(image.data.end(), {100, 100, 100, uint8_t(x < size / 4 ? 0 : 255)});
        }
    }
    return tga_bytes(image);
}

// The textures of the index-255 tests, below `game`/textures/base: an opaque wall near entry
// 255's colour, a grate of holes and such colours, a checkerboard whose mip levels alone
// average to it, and a fence of holes alone.
void write_index255_textures(const TempFolder& folder, const std::string& game = "game") {
    const std::string base = game + "/textures/base/";
    folder.write(base + "wall.tga",
                 near_cutout_tga(16, false, [](uint32_t, uint32_t) { return false; }));
    folder.write(base + "grate.tga",
                 near_cutout_tga(16, true, [](uint32_t x, uint32_t) { return x < 4; }));
    folder.write(base + "checker.tga", checkerboard_tga(16));
    folder.write(base + "fence.tga", fence_tga(16));
}

ToolResult run_program(const std::string& program, const TempFolder& folder,
                       const std::vector<std::string>& args) {
    return run_named_tool(program, folder.path(), args);
}

// The levels of a WAL file.
std::array<std::vector<uint8_t>, kMipLevels> levels_of(const std::vector<uint8_t>& wal) {
    std::array<std::vector<uint8_t>, kMipLevels> levels;
    const auto parsed = parse_wal(wal);
    EXPECT_TRUE(parsed.view);
    for (size_t level = 0; parsed.view && level < levels.size(); ++level) {
        levels[level].assign(parsed.view->levels[level].begin(), parsed.view->levels[level].end());
    }
    return levels;
}

// Per level, the 255s of a default conversion where one with -reserve255 has none: the
// opaque pixels a GL engine draws as holes.
std::array<uint64_t, kMipLevels> opaque_255(const std::vector<uint8_t>& plain,
                                            const std::vector<uint8_t>& reserved) {
    const auto a = levels_of(plain);
    const auto b = levels_of(reserved);
    std::array<uint64_t, kMipLevels> counts{};
    for (size_t level = 0; level < counts.size(); ++level) {
        for (size_t i = 0; i < a[level].size(); ++i) {
            counts[level] += a[level][i] == kCutoutIndex && b[level][i] != kCutoutIndex ? 1 : 0;
        }
    }
    return counts;
}

// What the finding counts of each of those textures, by its definition: the 255s of a
// default conversion where one with -reserve255 has none.
std::map<std::string, std::array<uint64_t, kMipLevels>> opaque_255_counts() {
    TempFolder copy;
    write_index255_textures(copy);
    const fs::path base = copy.path() / "game/textures/base";
    const std::vector<std::string> names = {"wall", "grate", "checker", "fence"};
    std::map<std::string, std::vector<uint8_t>> reserved;
    EXPECT_EQ(run_tool(copy.path(), {"-q2palette", "-reserve255", "game"}).status, 0);
    for (const std::string& name : names) {
        reserved[name] = read_file(base / (name + ".wal"));
    }
    EXPECT_EQ(run_tool(copy.path(), {"-q2palette", "game"}).status, 0);
    std::map<std::string, std::array<uint64_t, kMipLevels>> counts;
    for (const std::string& name : names) {
        counts[name] = opaque_255(read_file(base / (name + ".wal")), reserved[name]);
    }
    return counts;
}

}  // namespace

// walsmith-check reports a texture whose opaque pixels have index 255: before a first
// conversion from the source as the converter would match it, then from the WAL, in text and
// JSON; holes alone are no finding, nor a WAL without a source to tell them; -reserve255
// mends it; without a palette the finding is left out with a note.
TEST(GameView, TheCheckerReportsOpaquePixelsOfIndex255) {
    std::map<std::string, std::array<uint64_t, kMipLevels>> counts = opaque_255_counts();
    const auto mips = [](const std::array<uint64_t, kMipLevels>& c) { return c[1] + c[2] + c[3]; };
    // The wall's level 0: every pixel whose nearest entry is 255.
    const auto wall = near_cutout_tga(16, false, [](uint32_t, uint32_t) { return false; });
    uint64_t nearest_255 = 0;
    for (size_t at = kTgaHeaderSize; at + 3 <= wall.size(); at += 3) {
        nearest_255 += nearest_palette_index(wall[at + 2], wall[at + 1], wall[at],
                                             builtin_q2_palette) == kCutoutIndex;
    }
    ASSERT_EQ(counts["wall"][0], nearest_255);
    ASSERT_GT(mips(counts["wall"]), 0u);
    ASSERT_GT(counts["grate"][0], 0u);
    ASSERT_GT(mips(counts["grate"]), 0u);
    ASSERT_EQ(counts["checker"][0], 0u);
    ASSERT_GT(mips(counts["checker"]), 0u);
    ASSERT_EQ(counts["fence"], (std::array<uint64_t, kMipLevels>{}));

    const std::string remedy =
        ": GL engines draw them as holes; convert it %swith -reserve255 or -perceptual, which keep "
        "index 255 for transparent pixels [opaque-index-255]";
    const auto pixels = [&](const std::string& name) {
        const auto& c = counts[name];
        return c[0] == 0 ? format_text("%llu pixels of the mip levels (none of level 0)",
                                       static_cast<unsigned long long>(mips(c)))
                         : format_text(
                               "%llu of the 256 pixels of level 0, and %llu of the mip "
                               "levels,",
                               static_cast<unsigned long long>(c[0]),
                               static_cast<unsigned long long>(mips(c)));
    };
    const auto before = [&](const std::string& name) {
        return "game/textures/base/" + name + ".tga: warning: a conversion with walsmith gives " +
               "index 255 to " + pixels(name) + " where it is opaque" +
               format_text(remedy.c_str(), "");
    };
    const auto after = [&](const std::string& name) {
        return "game/textures/base/" + name + ".wal: warning: " + pixels(name) +
               " have index 255 where the TGA is opaque" + format_text(remedy.c_str(), "again ");
    };

    TempFolder folder;
    write_index255_textures(folder);
    folder.write("game/textures/base/lone.wal",
                 numbered_wal(wal_test_header("base/lone", 16, 16), 200));
    const std::string lone =
        "game/textures/base/lone.wal: warning: has no TGA beside it: the converter cannot make it "
        "again (walsmith-export makes a TGA of it) [wal-without-tga]";
    const ToolResult first = run_program("walsmith-check", folder, {"-q2palette", "game"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(sorted_lines(first.out),
              sorted_lines(before("wall") + "\n" + before("grate") + "\n" + before("checker") +
                           "\n" + lone +
                           "\ngame/textures: warning: no TGA has a WAL yet: a conversion with "
                           "walsmith makes the WALs of the 4 that it accepts [tga-without-wal]\n"
                           "0 errors, 5 warnings\n"));

    ASSERT_EQ(run_tool(folder.path(), {"-q2palette", "game"}).status, 0);
    const ToolResult second = run_program("walsmith-check", folder, {"-q2palette", "game"});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(sorted_lines(second.out),
              sorted_lines(after("wall") + "\n" + after("grate") + "\n" + after("checker") + "\n" +
                           lone + "\n0 errors, 4 warnings\n"));
    const ToolResult json = run_program(
        "walsmith-check", folder, {"-q2palette", "-json", "-only", "opaque-index-255", "game"});
    const std::string checker = after("checker");
    const std::string message = checker.substr(
        checker.find(": warning: ") + 11, checker.rfind(" [") - checker.find(": warning: ") - 11);
    EXPECT_NE(json.out.find("{\"code\": \"opaque-index-255\", \"level\": \"warning\", \"path\": "
                            "\"game/textures/base/checker.wal\", \"message\": \"" +
                            message + "\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"errors\": 0,\n  \"warnings\": 3\n"), std::string::npos);

    ASSERT_EQ(run_tool(folder.path(), {"-q2palette", "-reserve255", "game"}).status, 0);
    const ToolResult mended = run_program("walsmith-check", folder, {"-q2palette", "game"});
    EXPECT_EQ(mended.out, lone + "\n0 errors, 1 warning\n");

    // No palette: the finding is left out, with the note, unless the report leaves it out.
    ASSERT_EQ(run_tool(folder.path(), {"-q2palette", "game"}).status, 0);
    const ToolResult blind = run_program("walsmith-check", folder, {"game"});
    EXPECT_EQ(blind.out, lone + "\n0 errors, 1 warning\n");
    EXPECT_EQ(blind.err, kCheckWithoutPalette);
    const ToolResult skipped =
        run_program("walsmith-check", folder, {"-skip", "opaque-index-255", "game"});
    EXPECT_EQ(skipped.out, lone + "\n0 errors, 1 warning\n");
    EXPECT_EQ(skipped.err, "");
}

// The preview shows the finding in the texture's row, and its Index 255 column tells the
// holes the source asks for from the colour of opaque pixels.
TEST(GameView, ThePreviewTellsHolesFromColour) {
    std::map<std::string, std::array<uint64_t, kMipLevels>> counts = opaque_255_counts();
    TempFolder folder;
    write_index255_textures(folder);
    folder.write("game/textures/base/lone.wal",
                 numbered_wal(wal_test_header("base/lone", 16, 16), 200));
    ASSERT_EQ(run_tool(folder.path(), {"-q2palette", "game"}).status, 0);
    const ToolResult preview =
        run_program("walsmith-preview", folder, {"-q2palette", "game", "-o", "page"});
    ASSERT_EQ(preview.status, 0) << preview.err;
    const std::string page = read_text(folder.path() / "page/index.html");
    const auto row = [&](const std::string& name) {
        const size_t start = page.find("data-name=\"base/" + name + "\"");
        EXPECT_NE(start, std::string::npos) << name;
        return page.substr(start, page.find("</tr>", start) - start);
    };
    const auto count = [](uint64_t n) { return static_cast<unsigned long long>(n); };
    const auto mips = [](const std::array<uint64_t, kMipLevels>& c) { return c[1] + c[2] + c[3]; };
    const auto& grate = counts["grate"];
    EXPECT_NE(
        row("grate.tga")
            .find(format_text(
                "<td class=\"measure\">25.0%%&nbsp;holes, %.1f%%&nbsp;colour<div "
                "class=\"small\">64 and %llu of&nbsp;256</div><div class=\"note\">colour: "
                "opaque pixels a GL engine draws as holes; %llu more in levels "
                "1&ndash;3</div></td>",
                100.0 * static_cast<double>(grate[0]) / 256, count(grate[0]), count(mips(grate)))),
        std::string::npos)
        << row("grate.tga");
    EXPECT_NE(row("grate.tga")
                  .find("<code>opaque-index-255</code> " +
                        format_text("%llu of the 256 pixels of level 0", count(grate[0]))),
              std::string::npos);
    EXPECT_NE(row("checker.tga")
                  .find(format_text("<td class=\"measure\">0.0%%&nbsp;holes<div "
                                    "class=\"small\">0 of&nbsp;256</div><div class=\"note\">colour "
                                    "in levels 1&ndash;3: %llu opaque pixels a GL engine draws as "
                                    "holes</div></td>",
                                    count(mips(counts["checker"])))),
              std::string::npos)
        << row("checker.tga");
    const std::string fence = row("fence.tga");
    EXPECT_NE(fence.find("<td class=\"measure\">25.0%&nbsp;holes<div class=\"small\">64 "
                         "of&nbsp;256</div></td>"),
              std::string::npos)
        << fence;
    EXPECT_EQ(fence.find("opaque-index-255"), std::string::npos);
    const std::string lone = row("lone.wal");
    EXPECT_NE(lone.find(", holes and colour not told apart</div>"), std::string::npos) << lone;
    EXPECT_EQ(lone.find("opaque-index-255"), std::string::npos);
}

namespace {

// Grey with every fourth column in entry 255's own colour: read back as holes, its 255s would
// make holes of the mip levels too.
std::vector<uint8_t> stripes_tga(uint16_t size) {
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, size, size, 24);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            if (x % 4 == 0) {
                image.data.insert(image.data.end(),
                                  {kCutoutColour[2], kCutoutColour[1], kCutoutColour[0]});
            } else {
                image.data.insert(image.data.end(), 3, 100);
            }
        }
    }
    return tga_bytes(image);
}

// The levels of the WAL at `converted` that differ from those at `stored`.
std::array<bool, kMipLevels> differing_levels(const fs::path& stored, const fs::path& converted) {
    const auto a = levels_of(read_file(stored));
    const auto b = levels_of(read_file(converted));
    std::array<bool, kMipLevels> differs{};
    for (size_t level = 0; level < differs.size(); ++level) {
        differs[level] = a[level] != b[level];
    }
    return differs;
}

// The export's warning of a texture whose mip levels alone come back otherwise, or nothing.
std::string round_trip_warning(const std::string& wal, const std::array<bool, kMipLevels>& differs,
                               const char* more = "") {
    std::vector<int> mips;
    for (int level = 1; level < kMipLevels; ++level) {
        if (differs[static_cast<size_t>(level)]) {
            mips.push_back(level);
        }
    }
    if (mips.empty()) {
        return "";
    }
    const std::string what = mips.size() == 1 ? format_text("mip level %d differs", mips[0])
                             : mips.size() == 2
                                 ? format_text("mip levels %d and %d differ", mips[0], mips[1])
                                 : std::string("mip levels 1 to 3 differ");
    return "Warning: the TGA of textures/base/" + wal +
           " does not convert back to the same WAL: " + what + more + "\n";
}

}  // namespace

// The export reads index 255 back per texture: a cutout with alpha 0, an opaque texture whose
// level 0 has 255 as a colour in that colour, so that converting the export gives each WAL
// again, mip levels included; the textures that no reading gives back are named with what
// differs (made with -reserve255, whose mip levels a default conversion does not make), and
// -opaque255 says where it loses what the reading of alpha keeps.
TEST(GameView, TheExportConvertsBackToEveryWalOrSaysWhatDiffers) {
    TempFolder folder;
    write_index255_textures(folder);
    folder.write("game/textures/base/stripes.tga", stripes_tga(16));
    ASSERT_EQ(run_tool(folder.path(), {"-q2palette", "game"}).status, 0);
    TempFolder other;
    other.write("game/textures/base/checker.tga", checkerboard_tga(16));
    ASSERT_EQ(run_tool(other.path(), {"-q2palette", "-reserve255", "game"}).status, 0);
    folder.write("game/textures/base/reserved.wal",
                 read_file(other.path() / "game/textures/base/checker.wal"));
    const std::vector<std::string> names = {"checker",  "fence",   "grate",
                                            "reserved", "stripes", "wall"};

    std::map<std::string, bool> whole;  // by the export's own reading
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "-opaque255" : "each texture's reading");
        const std::string out = forced ? "forced" : "out";
        std::vector<std::string> args = {"-q2palette", "game", "-o", out};
        if (forced) {
            args.insert(args.begin(), "-opaque255");
        }
        const ToolResult exported = run_program("walsmith-export", folder, args);
        ASSERT_EQ(exported.status, 0) << exported.err;
        std::string lines = "Loaded Quake II hardcoded palette\n";
        for (const std::string& name : names) {
            lines += "Exported textures/base/" + name + ".wal -> " + out + "/textures/base/" +
                     name + ".tga\n";
        }
        EXPECT_EQ(exported.out, lines + "Exported 6 textures, skipped 0 damaged\n");
        ASSERT_EQ(run_tool(folder.path(), {"-q2palette", out}).status, 0);
        std::string warnings;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const auto differs =
                differing_levels(folder.path() / "game/textures/base" / (name + ".wal"),
                                 folder.path() / out / "textures/base" / (name + ".wal"));
            EXPECT_FALSE(differs[0]);
            const bool back = differs == std::array<bool, kMipLevels>{};
            if (!forced) {
                whole[name] = back;
            }
            warnings += round_trip_warning(
                name + ".wal", differs,
                forced && !back && whole[name] ? "; without -opaque255 it does" : "");
        }
        EXPECT_EQ(exported.err, warnings);
    }
    // A cutout and an opaque texture whose level 0 has 255 as a colour, each read its own way.
    for (const std::string name : {"checker", "fence", "stripes", "wall"}) {
        EXPECT_TRUE(whole[name]) << name;
    }
    EXPECT_FALSE(whole["reserved"]);
    const auto depth = [&](const std::string& out, const std::string& name) {
        return read_file(folder.path() / out / "textures/base" / (name + ".tga"))[16];
    };
    EXPECT_EQ(depth("out", "fence"), 32);
    EXPECT_EQ(depth("out", "stripes"), 24);
    EXPECT_EQ(depth("out", "checker"), 24);
    EXPECT_EQ(depth("forced", "fence"), 24);
}
