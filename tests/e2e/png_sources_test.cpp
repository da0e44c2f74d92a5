// SPDX-License-Identifier: GPL-2.0-or-later
// PNG sources through the program: every fixture of the decoder's table converts as the TGA of
// its pixels does under every rule (same messages, same bytes) or is refused with its reason;
// without -png a PNG is never looked at; a TGA of the same WAL wins.
#include <filesystem>
#include <map>
#include <regex>

#include <gtest/gtest.h>

#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/grey_game.h"
#include "support/png_fixtures.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const std::string kPngMode =
    "PNG mode: .png files are textures too (a .tga of the same name wins)\n";
const std::string kQuake2 = "Loaded Quake II hardcoded palette\n";

// The TGA of a picture given as a decoder gives it (red, green, blue[, alpha], top row first).
Bytes tga_of(uint32_t width, uint32_t height, const Bytes& top_first) {
    const size_t channels = top_first.size() / (size_t{width} * height);
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, static_cast<uint16_t>(width),
                              static_cast<uint16_t>(height), static_cast<uint8_t>(channels * 8));
    for (uint32_t y = height; y-- > 0;) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* px = &top_first[(size_t{y} * width + x) * channels];
            image.data.insert(image.data.end(), {px[2], px[1], px[0]});
            if (channels == 4) {
                image.data.push_back(px[3]);
            }
        }
    }
    return tga_bytes(image);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// Every WAL and sidecar below the game folder, by its path there.
std::map<std::string, Bytes> outputs_of(const fs::path& game) {
    std::map<std::string, Bytes> outputs;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".wal" || extension == ".wal_json") {
            outputs[fs::relative(entry.path(), game).generic_string()] = read_file(entry.path());
        }
    }
    return outputs;
}

void remove_outputs(const fs::path& game) {
    for (const auto& [relative, bytes] : outputs_of(game)) {
        fs::remove(game / relative);
    }
}

// Runs `args` with -png over `png` and without over `tga`, the same tree with a TGA of the
// same pixels for each PNG that decodes, and expects the same lines (in any order: the two
// folders list their files in orders of their own) and the same files written. The PNG run
// also prints `refusals`, each counted as failed.
void expect_alike(const TempFolder& png, const TempFolder& tga,
                  const std::vector<std::string>& args, const std::vector<std::string>& refusals) {
    SCOPED_TRACE(::testing::PrintToString(args));
    remove_outputs(png.path());
    remove_outputs(tga.path());
    std::vector<std::string> png_args = {"-q2palette", "-png"};
    png_args.insert(png_args.end(), args.begin(), args.end());
    std::vector<std::string> tga_args = {"-q2palette"};
    tga_args.insert(tga_args.end(), args.begin(), args.end());
    const ToolResult from_png = run_tool(png.path(), png_args);
    const ToolResult from_tga = run_tool(tga.path(), tga_args);
    ASSERT_EQ(from_tga.status, 0) << from_tga.err;
    EXPECT_EQ(from_png.status, 0);

    std::string out = kPngMode + replaced(from_tga.out, ".tga", ".png");
    std::smatch failed;
    ASSERT_TRUE(std::regex_search(out, failed, std::regex("skipped (\\d+) invalid/failed")));
    out.replace(static_cast<size_t>(failed.position(1)), static_cast<size_t>(failed.length(1)),
                std::to_string(std::stoi(failed[1]) + static_cast<int>(refusals.size())));
    EXPECT_EQ(sorted_lines(from_png.out), sorted_lines(out));
    std::string err = replaced(from_tga.err, ".tga", ".png");
    for (const std::string& refusal : refusals) {
        err += refusal;
    }
    EXPECT_EQ(sorted_lines(from_png.err), sorted_lines(err));
    EXPECT_EQ(outputs_of(png.path()), outputs_of(tga.path()));
}

}  // namespace

TEST(PngSources, EveryFixtureConvertsAsTheTgaOfItsPixelsOrIsRefusedWithItsReason) {
    const TempFolder png;
    const TempFolder tga;
    std::vector<std::string> refusals;
    const std::vector<PngFixture> fixtures = png_fixtures();
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const PngFixture& fixture = fixtures[i];
        const std::string stem = "textures/f/" + std::to_string(100 + i);
        png.write(stem + ".png", fixture.bytes);
        if (fixture.picture) {
            tga.write(stem + ".tga", tga_of(fixture.picture->width, fixture.picture->height,
                                            png_expected_pixels(*fixture.picture)));
        } else {
            refusals.push_back("Error: ./" + stem + ".png: " + png_fault_reason(fixture.fault) +
                               "\n");
        }
    }
    for (const auto& args : std::vector<std::vector<std::string>>{
             {},
             {"-perceptual", "-dither", "60"},
             {"-alphathreshsemi", "200"},
             {"-onlyalpha", "-alphathresh", "100"},
         }) {
        expect_alike(png, tga, args, refusals);
    }
}

// The rules of a texture are the same whatever its file: the ini and its sidecars, the size
// rule, an existing WAL, the cutout's mip levels.
TEST(PngSources, FollowTheRulesOfATga) {
    const TempFolder png;
    const TempFolder tga;
    const std::string ini = "[wall]\nFlags=1024\nValue=3\n[grate]\nContents=2\nDither=40\n";
    PngPicture wall = random_png_picture(16, 8, 8, kPngRgb, false, 7);
    PngPicture grate = random_png_picture(8, 8, 8, kPngRgba, true, 8);
    for (size_t i = 3; i < grate.samples.size(); i += 4) {
        grate.samples[i] = grate.samples[i] < 128 ? 0 : 255;
    }
    PngPicture odd = random_png_picture(6, 4, 16, kPngGreyAlpha, false, 9);
    for (const auto& [name, picture] : {std::pair{"wall", wall}, {"grate", grate}, {"odd", odd}}) {
        png.write(std::string("textures/set/") + name + ".png", png_bytes(picture));
        tga.write(std::string("textures/set/") + name + ".tga",
                  tga_of(picture.width, picture.height, png_expected_pixels(picture)));
    }
    png.write("textures/set/textureinfo.ini", ini);
    tga.write("textures/set/textureinfo.ini", ini);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"-wal_json"},
             {"-onlyini", "-q2flags"},
             {"-powerof2", "-skipalpha"},
             {"-skipini", "-dither", "30"},
             {"-scale", "2", "-perceptual"},  // a high-resolution PNG, as engines draw one
         }) {
        expect_alike(png, tga, args, {});
    }
    // An existing WAL is skipped alike: the outputs of the last run stay.
    for (const TempFolder* game : {&png, &tga}) {
        game->write("textures/set/wall.wal", std::string("kept"));
    }
    const ToolResult skipped = run_tool(png.path(), {"-q2palette", "-png", "-skipoverwrite"});
    EXPECT_NE(skipped.err.find("Skipping ./textures/set/wall.png (WAL exists: "
                               "./textures/set/wall.wal)\n"),
              std::string::npos)
        << skipped.err;
    EXPECT_EQ(read_text(png.path() / "textures/set/wall.wal"), "kept");
}

// Without -png a PNG is not read, whatever it holds: one beside a WAL is often an engine's
// replacement for it. The scans and the repair read TGAs alone; deleted mode takes -png.
TEST(PngSources, LeftAloneWithoutTheOptionAndByTheScansAndTheRepair) {
    const TempFolder game;
    const Bytes engine_wal(300, 0x5A);
    const Bytes picture = png_bytes(random_png_picture(8, 8, 8, kPngRgb, false, 3));
    game.write("textures/e/wall.png", picture);
    game.write("textures/e/wall.wal", engine_wal);
    game.write("textures/e/broken.png", Bytes(40, 0x11));
    game.write("textures/e/textureinfo.ini", std::string("[wall]\nFlags=8\n"));
    const std::string counts = conversion_report(0, 0, 0);
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int status;
    };
    const std::vector<Case> cases = {
        {{"-q2palette"}, kQuake2 + counts, "", 0},
        {{"-q2palette", "-skipoverwrite", "-wal_json"},
         "wal_json mode: will write per-texture .wal_json files for textures with "
         "textureinfo.ini metadata\n" +
             kQuake2 + counts,
         "Warning: -wal_json requested, but no textureinfo.ini was found; no .wal_json files "
         "were written.\n",
         0},
        {{"-deletedwal"},
         "Deleted mode: WALs corresponding to TGAs will be removed\n" + counts,
         "",
         0},
        {{"-scantga"}, "0 TGAs, 0 corrupt/unsupported\n", "", 0},
        {{"-scanalpha"}, "0 TGAs with alpha, 0 with semi-transparent alpha\n", "", 0},
        {{"-fixtga"}, "0 TGAs fixed, 0 failed\n", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolResult result = run_tool(game.path(), c.args);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(read_file(game.path() / "textures/e/wall.wal"), engine_wal);
        EXPECT_EQ(read_file(game.path() / "textures/e/wall.png"), picture);
        EXPECT_FALSE(fs::exists(game.path() / "textures/e/wall.wal_json"));
    }
    // The section names no TGA, whatever lies beside it.
    const ToolResult scan = run_tool(game.path(), {"-scanini"});
    EXPECT_EQ(scan.status, 1);
    EXPECT_EQ(scan.err,
              "Missing TGA for INI entry: [wall] in ./textures/e/textureinfo.ini (expected "
              "./textures/e/wall.tga)\n");

    const ToolResult deleted = run_tool(game.path(), {"-png", "-deletedwal"});
    EXPECT_EQ(deleted.out, kPngMode + "Deleted mode: WALs corresponding to TGAs will be removed\n" +
                               "Deleted WAL ./textures/e/wall.wal\n" + counts);
    EXPECT_EQ(deleted.err, "");
    EXPECT_FALSE(fs::exists(game.path() / "textures/e/wall.wal"));
}

TEST(PngSources, ATgaOfTheSameWalWinsWithAWarning) {
    const TempFolder game;
    const TempFolder alone;
    const PngPicture picture = random_png_picture(8, 8, 8, kPngRgb, false, 5);
    const Bytes tga = tga_bytes(solid_tga(8, 8, {10, 200, 30}));
    game.write("textures/w/door.png", png_bytes(picture));
    game.write("textures/w/door.tga", tga);
    game.write("textures/w/sub/door.png", png_bytes(picture));  // another folder: its own WAL
    alone.write("textures/w/door.tga", tga);
    const ToolResult result = run_tool(game.path(), {"-q2palette", "-png"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "Warning: ./textures/w/door.png and ./textures/w/door.tga both make "
              "./textures/w/door.wal; converting ./textures/w/door.tga\n");
    EXPECT_EQ(sorted_lines(result.out),
              sorted_lines(kPngMode + kQuake2 +
                           "Converted ./textures/w/door.tga -> ./textures/w/door.wal\n"
                           "Converted ./textures/w/sub/door.png -> ./textures/w/sub/door.wal\n" +
                           conversion_report(2, 0, 0)));
    ASSERT_EQ(run_tool(alone.path(), {"-q2palette"}).status, 0);
    EXPECT_EQ(read_file(game.path() / "textures/w/door.wal"),
              read_file(alone.path() / "textures/w/door.wal"));

    const ToolResult deleted = run_tool(game.path(), {"-deletedwal", "-png"});
    EXPECT_EQ(sorted_lines(deleted.out),
              sorted_lines("Deleted mode: WALs corresponding to TGAs will be removed\n" + kPngMode +
                           "Deleted WAL ./textures/w/door.wal\n"
                           "Deleted WAL ./textures/w/sub/door.wal\n" +
                           conversion_report(0, 0, 0)));
    EXPECT_EQ(deleted.err, "");
}
