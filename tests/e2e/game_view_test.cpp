// SPDX-License-Identifier: GPL-2.0-or-later
// What a GL engine draws: index 255 is a hole there. The modes that are ours and -reserve255
// give it to transparent pixels alone, at every level; the default's mips keep holes where the
// source is transparent, not where an opaque pixel took 255 as its nearest colour.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/palette/nearest_color.h"
#include "core/palette/palette.h"
#include "formats/tga/tga_header.h"
#include "formats/wal/wal_file.h"
#include "support/game_folder.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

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
