// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <tuple>

#include <gtest/gtest.h>

#include "common/text_format.h"
#include "core/palette/palette_choice.h"
#include "formats/wal/wal_file.h"
#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/grey_game.h"
#include "support/pak_builder.h"
#include "support/palette_fixtures.h"
#include "support/pcx_builder.h"
#include "support/platform_expectations.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"
#include "support/tie_palettes.h"
#include "support/wal_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

// Every test runs in a working folder holding the game folder "game" and a colormap.pcx,
// and exports into "out" beside the game.
ToolResult run_export(const TempFolder& folder, std::vector<std::string> args) {
    // The caller's options come first and the fixed arguments last, so run_export(temp,
    // {"-wal_json"}) runs the tool with -wal_json game -o out. Tests that need another game folder
    // or output folder call run_named_tool themselves.
    args.insert(args.end(), {"game", "-o", "out"});
    return run_named_tool("walsmith-export", folder.path(), args);
}

// The first line of standard output once the palette is loaded. Runs refused earlier, for a bad
// folder or a bad option, are expected to print nothing there, so those tests leave it out.
const std::string kGreyPalette = "Loaded palette from colormap.pcx\n";

// The three header fields that an export carries beside the pixels, in textureinfo.ini and in the
// sidecar. A texture left at the default, all three 0, is expected to get neither a section nor a
// sidecar.
struct Numbers {
    uint32_t flags = 0;
    uint32_t contents = 0;
    uint32_t value = 0;
};

// A WAL of `width` x `height` whose level 0 counts up from `first`, with the mip levels the
// converter makes of it in the grey palette: its export converts back to it.
std::vector<uint8_t> wal(uint32_t width, uint32_t height, uint8_t first, Numbers numbers = {}) {
    // The starting value marks the texture: wal(4, 4, 10) holds 10 to 25 and wal(4, 4, 100) holds
    // 100 to 115, so a TGA made from the wrong source shows in its pixels. As neither reaches 255,
    // both export without alpha.
    return converted_numbered_wal(
        wal_test_header("x", width, height, numbers.flags, numbers.contents, numbers.value),
        grey_ramp_palette(), first);
}

std::vector<uint8_t> level0_of(const std::vector<uint8_t>& bytes) {
    const WalParse parse = parse_wal(bytes);
    EXPECT_TRUE(parse.view);
    // EXPECT_TRUE records a failure but does not leave the function, so the view is tested again
    // before it is read; a WAL that does not parse gives an empty vector.
    return parse.view
               ? std::vector<uint8_t>(parse.view->levels[0].begin(), parse.view->levels[0].end())
               : std::vector<uint8_t>{};
}

// The TGA of a WAL in the grey palette (index i is grey i): bottom row first, 32 bits with
// alpha 0 at index 255 when `alpha`.
std::vector<uint8_t> grey_tga(const std::vector<uint8_t>& wal_file, bool alpha) {
    const WalParse parse = parse_wal(wal_file);
    EXPECT_TRUE(parse.view);
    // A TGA holds each side in 16 bits, so this helper is only for a WAL of at most 65535 on a
    // side; the 70000 wide one of the damage test is never passed here.
    const auto width = static_cast<uint16_t>(parse.view->header.width);
    const auto height = static_cast<uint16_t>(parse.view->header.height);
    // Type 2 is an uncompressed true-colour TGA. The 8 goes with the 32-bit depth and counts the
    // alpha bits of a pixel; at 24 bits there are none.
    TgaImage image{tga_header(2, width, height, alpha ? 32 : 24, alpha ? 8 : 0), {}, {}, {}};
    // The test comes before the decrement, so the body sees height - 1 down to 0: for a height of
    // 2, rows 1 and 0. A plain row >= 0 would always hold for an unsigned row.
    for (uint16_t row = height; row-- > 0;) {
        for (uint16_t column = 0; column < width; ++column) {
            // Without the cast both factors would be promoted to int, which 65535 times 65535
            // overflows.
            const uint8_t index = parse.view->levels[0][static_cast<size_t>(row) * width + column];
            // Blue, green and red are equal in a grey, so one index written three times is the
            // whole colour and the byte order of the channels does not matter.
            image.data.insert(image.data.end(), 3, index);
            if (alpha) {
                image.data.push_back(index == 255 ? 0 : 255);
            }
        }
    }
    return tga_bytes(image);
}

// The files below `root`, "/"-separated and sorted.
std::vector<std::string> files_below(const fs::path& root) {
    // Only regular files are listed, so a stray empty folder does not show up in the tests that
    // compare this list.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().lexically_relative(root).generic_string());
        }
    }
    // Directory iteration has no set order, so the list is sorted to compare with a fixed one. The
    // order is by character code: "Upper.tga" comes before "e1u1/wall.tga" because capitals sort
    // first.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Sets up each way two sources can compete for one name: a loose file against an archive, pak1
// against pak0, and two entries of the same name in one archive. The losing copy has different
// pixels in each pair, so comparing the TGAs proves which one was taken.
TEST(Export, TakesLooseFilesAndArchiveEntriesAsAnEngineFindsThem) {
    TempFolder temp;
    temp.write("colormap.pcx", grey_pcx());
    const auto wall = wal(4, 4, 10, {1, 2, 3});
    // Its numbers are all 0, so it is the one texture here that must get no textureinfo.ini
    // section and, later, no sidecar.
    const auto deep = wal(2, 2, 50);
    const auto upper = wal(2, 1, 70, {0, 0, 9});
    const auto both = wal(2, 2, 140, {0, 0, 5});
    const auto only0 = wal(3, 2, 130, {0, 64, 0});
    temp.write("game/textures/e1u1/wall.wal", wall);
    temp.write("game/textures/e1u1/sub/deep.wal", deep);
    // Checks that the extension is matched whatever its case, and that a texture directly in
    // textures gets its numbers in the textureinfo.ini of that folder.
    temp.write("game/textures/Upper.WAL", upper);
    // A file that is no WAL must be passed over in silence: it is neither reported nor counted
    // among the damaged.
    temp.write("game/textures/e1u1/notes.txt", std::string("not a texture"));
    temp.write("game/pak0.pak",
               pak_bytes({.members = {
                              {"textures/e1u1/wall.wal", wal(4, 4, 100, {7, 7, 7})},  // loose wins
                              {"textures/e2/both.wal", wal(2, 2, 120)},               // pak1 wins
                              {"textures/e2/only0.wal", only0},
                              {"textures/e2/only0.wal", wal(3, 2, 1)},  // hidden by the first
                              {"maps/e2/x.wal", wal(2, 2, 1)},          // not a texture
                          }}));
    temp.write("game/pak1.pak", pak_bytes({.members = {{"textures/e2/both.wal", both}}}));

    const ToolResult result = run_export(temp, {});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The textures are named in path order whether loose or archived, and only archived ones name
    // their source. The .ini lines follow by folder; e1u1/sub has none, since its only texture has
    // no numbers. Copies that lose to another are not counted as skipped.
    EXPECT_EQ(result.out,
              kGreyPalette +
                  "Exported textures/Upper.WAL -> out/textures/Upper.tga\n"
                  "Exported textures/e1u1/sub/deep.wal -> out/textures/e1u1/sub/deep.tga\n"
                  "Exported textures/e1u1/wall.wal -> out/textures/e1u1/wall.tga\n"
                  "Exported textures/e2/both.wal -> out/textures/e2/both.tga (from pak1.pak)\n"
                  "Exported textures/e2/only0.wal -> out/textures/e2/only0.tga (from pak0.pak)\n"
                  "Wrote out/textures/textureinfo.ini\n"
                  "Wrote out/textures/e1u1/textureinfo.ini\n"
                  "Wrote out/textures/e2/textureinfo.ini\n"
                  "Exported 5 textures, skipped 0 damaged\n");
    const fs::path out = temp.path() / "out/textures";
    EXPECT_EQ(files_below(out),
              (std::vector<std::string>{"Upper.tga", "e1u1/sub/deep.tga", "e1u1/textureinfo.ini",
                                        "e1u1/wall.tga", "e2/both.tga", "e2/only0.tga",
                                        "e2/textureinfo.ini", "textureinfo.ini"}));
    EXPECT_EQ(read_file(out / "e1u1/wall.tga"), grey_tga(wall, false));
    EXPECT_EQ(read_file(out / "e1u1/sub/deep.tga"), grey_tga(deep, false));
    EXPECT_EQ(read_file(out / "Upper.tga"), grey_tga(upper, false));
    EXPECT_EQ(read_file(out / "e2/both.tga"), grey_tga(both, false));
    EXPECT_EQ(read_file(out / "e2/only0.tga"), grey_tga(only0, false));
    EXPECT_EQ(read_file(out / "textureinfo.ini"),
              text_file_bytes("[Upper]\nFlags=0\nContents=0\nValue=9\n"));
    EXPECT_EQ(read_file(out / "e1u1/textureinfo.ini"),
              text_file_bytes("[wall]\nFlags=1\nContents=2\nValue=3\n"));
    // Two textures of one folder share a file: the sections are in name order with a blank line
    // between them.
    EXPECT_EQ(read_file(out / "e2/textureinfo.ini"),
              text_file_bytes("[both]\nFlags=0\nContents=0\nValue=5\n"
                              "\n[only0]\nFlags=0\nContents=64\nValue=0\n"));

    // With -wal_json each texture with numbers also gets the converter's sidecar.
    const ToolResult sidecars = run_export(temp, {"-wal_json"});
    // This run goes over the output of the first one. The files already there are what it would
    // write, so it warns of nothing and prints the same text; the new sidecars are not named in
    // it.
    EXPECT_EQ(sidecars.status, 0);
    EXPECT_EQ(sidecars.out, result.out);
    const auto files = files_below(out);
    // Four sidecars for five textures, because deep.wal has only zeros.
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& f) { return f.ends_with(".wal_json"); }),
              4);
    EXPECT_EQ(read_file(out / "e1u1/wall.wal_json"),
              text_file_bytes("{\n  \"flags\": 1,\n  \"contents\": 2,\n  \"value\": 3\n}\n"));
    EXPECT_EQ(read_file(out / "e2/only0.wal_json"),
              text_file_bytes("{\n  \"flags\": 0,\n  \"contents\": 64,\n  \"value\": 0\n}\n"));
    EXPECT_FALSE(fs::exists(out / "e1u1/sub/deep.wal_json"));
}

TEST(Export, OfTwoLooseFilesForOneTgaTheFirstNameIsTaken) {
    // Where names differing only in case mean one file, the second write below would replace the
    // first and there would be no clash to test.
    SKIP_UNLESS_SUPPORTED(Needs::case_sensitivity);
    TempFolder temp;
    temp.write("colormap.pcx", grey_pcx());
    const auto upper = wal(2, 2, 20);
    temp.write("game/textures/a/wall.wal", wal(2, 2, 10));
    temp.write("game/textures/a/wall.WAL", upper);  // "W" sorts before "w"
    const ToolResult result = run_export(temp, {});
    EXPECT_EQ(result.status, 0);
    // The file passed over gets a message on standard error but is not damaged, so the run still
    // succeeds and counts 0 skipped.
    EXPECT_EQ(result.err, "Skipping textures/a/wall.wal: textures/a/wall.WAL gives the same TGA\n");
    EXPECT_EQ(result.out, kGreyPalette +
                              "Exported textures/a/wall.WAL -> out/textures/a/wall.tga\n"
                              "Exported 1 textures, skipped 0 damaged\n");
    EXPECT_EQ(read_file(temp.path() / "out/textures/a/wall.tga"), grey_tga(upper, false));
}

// Alpha depends on the pixels of level 0 alone: one index 255 there makes the whole TGA 32 bits
// deep, unless -opaque255 is given, which keeps 24 bits and writes 255 as a plain colour.
TEST(Export, IndexTwoFiftyFiveBecomesAlphaUnlessOpaque) {
    const auto cutout = wal_bytes(wal_test_header("c", 2, 1), {255, 7});
    // 255 only in level 1, which is not exported.
    const auto below = wal_bytes(wal_test_header("b", 2, 2), {1, 2, 3, 4, 255});
    struct Case {
        const char* what;
        std::vector<uint8_t> wal;
        std::vector<std::string> args;
        std::vector<uint8_t> tga;
    };
    // The expected bytes are written out by hand, which also checks the layout without grey_tga.
    // In the first case index 255 becomes 255, 255, 255 with alpha 0 and index 7 becomes 7, 7, 7
    // with alpha 255. In the last, the rows 1 2 and 3 4 come out bottom first, as 3 4 1 2.
    const std::vector<Case> cases = {
        {"255 in level 0",
         cutout,
         {},
         tga_bytes({tga_header(2, 2, 1, 32, 8), {}, {}, {255, 255, 255, 0, 7, 7, 7, 255}})},
        {"-opaque255",
         cutout,
         {"-opaque255"},
         tga_bytes({tga_header(2, 2, 1, 24), {}, {}, {255, 255, 255, 7, 7, 7}})},
        {"255 below level 0 only",
         below,
         {},
         tga_bytes({tga_header(2, 2, 2, 24), {}, {}, {3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh folder: a t.tga left by an earlier case would differ from the
        // new export and be kept instead of replaced.
        TempFolder temp;
        temp.write("colormap.pcx", grey_pcx());
        temp.write("game/textures/t.wal", c.wal);
        const ToolResult result = run_export(temp, c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(read_file(temp.path() / "out/textures/t.tga"), c.tga);
    }
}

// Puts one example of each kind of damage beside two sound textures. The run must name every bad
// one, export the sound ones and still return 0, since something was exported.
TEST(Export, DamagedFilesAreReportedAndTheRunGoesOn) {
    TempFolder temp;
    temp.write("colormap.pcx", grey_pcx());
    const auto good = wal(2, 2, 5);
    const auto fine = wal(2, 2, 9);
    auto cut = wal(8, 8, 0);
    // The header takes 100 bytes and level 0 of an 8x8 texture 64 more, so 120 bytes leave the
    // header whole and cut level 0 after 20 pixels. The archived copy below, of 110 bytes, keeps
    // 10.
    cut.resize(120);
    temp.write("game/textures/a/good.wal", good);
    temp.write("game/textures/a/short.wal", std::vector<uint8_t>(50, 1));
    temp.write("game/textures/a/zero.wal", wal_bytes(wal_test_header("z", 0, 4), {}));
    temp.write("game/textures/a/cut.wal", cut);
    // A sound WAL that cannot be exported: 70000 is past the 65535 a TGA side can hold. It is
    // counted with the damaged ones.
    temp.write("game/textures/a/wide.wal", wal(70000, 1, 0));
    // bad.wal claims 100000 bytes, far more than the archive holds. The entry with ".." would be
    // written outside out/textures if its name were used as a path. Neither may keep fine.wal, in
    // the same archive, from being exported.
    temp.write(
        "game/pak0.pak",
        pak_bytes({.members = {
                       {.name = "textures/b/bad.wal", .data = fine, .size = 100000},
                       {"textures/b/cut.wal", std::vector<uint8_t>(cut.begin(), cut.begin() + 110)},
                       {"textures/../evil.wal", fine},
                       {"textures/b/fine.wal", fine},
                   }}));
    temp.write("game/pak1.pak",
               pak_bytes({.members = {{"textures/b/x.wal", fine}}, .magic = "PACX"}));
    // The directory is said to be 640 bytes long in an archive that holds one small texture, so it
    // would run past the end of the file. Such an archive is left out as a whole and counts as one
    // skipped item.
    temp.write("game/pak2.pak",
               pak_bytes({.members = {{"textures/b/y.wal", fine}}, .dir_length = 640}));

    const ToolResult result = run_export(temp, {});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              kGreyPalette +
                  "Exported textures/a/good.wal -> out/textures/a/good.tga\n"
                  "Exported textures/b/fine.wal -> out/textures/b/fine.tga (from pak0.pak)\n"
                  "Exported 2 textures, skipped 9 damaged\n");
    // Nine messages for the nine counted above. Faults found while the archives are listed come
    // first, then those found in the textures themselves, in path order, so textures/a comes
    // before textures/b.
    EXPECT_EQ(
        result.err,
        "Skipping pak0.pak:textures/../evil.wal: the name has an empty, \".\" or \"..\" part\n"
        "Skipping pak1.pak: not a PAK file (it does not start with PACK)\n"
        "Skipping pak2.pak: the directory lies past the end of the file\n"
        "Skipping textures/a/cut.wal: level 0 lies past the end of the file\n"
        "Skipping textures/a/short.wal: shorter than a WAL header (100 bytes)\n"
        "Skipping textures/a/wide.wal: 70000x1 is larger than a TGA can be (65535 on a side)\n"
        "Skipping textures/a/zero.wal: the width or height is 0\n"
        "Skipping pak0.pak:textures/b/bad.wal: the entry's offset or size lies outside the "
        "PAK file\n"
        "Skipping pak0.pak:textures/b/cut.wal: level 0 lies past the end of the file\n");
    // Nothing else may be in the output folder: no part of a damaged texture, no evil.tga beside
    // textures, and no textureinfo.ini, as the two exported textures have no numbers.
    EXPECT_EQ(files_below(temp.path() / "out"),
              (std::vector<std::string>{"textures/a/good.tga", "textures/b/fine.tga"}));
    EXPECT_EQ(read_file(temp.path() / "out/textures/b/fine.tga"), grey_tga(fine, false));
    EXPECT_FALSE(fs::exists(temp.path() / "evil.tga"));
}

// No loose textures folder is made here: pak0.pak alone must be enough for the folder to count as
// a game folder.
TEST(Export, AGameFolderAsShippedHasOnlyItsArchive) {
    TempFolder temp;
    temp.write("colormap.pcx", grey_pcx());
    const auto sky = wal(2, 2, 30, {4, 0, 0});
    temp.write("game/pak0.pak", pak_bytes({.members = {{"textures/e1/sky.wal", sky}}}));
    const ToolResult result = run_export(temp, {});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, kGreyPalette +
                              "Exported textures/e1/sky.wal -> out/textures/e1/sky.tga (from "
                              "pak0.pak)\n"
                              "Wrote out/textures/e1/textureinfo.ini\n"
                              "Exported 1 textures, skipped 0 damaged\n");
    EXPECT_EQ(read_file(temp.path() / "out/textures/e1/sky.tga"), grey_tga(sky, false));

    // A folder with neither a textures folder nor an archive is no game folder.
    temp.make_folder("empty");
    const ToolResult none = run_named_tool("walsmith-export", temp.path(), {"empty", "-o", "out2"});
    EXPECT_EQ(none.status, 1);
    // A colormap.pcx is there, yet no palette line is printed: the game folder is checked before
    // the palette is announced.
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "Error: could not find textures folder or pak0.pak in empty\n");
}

// Status 1 covers both ways to export nothing. A damaged WAL has already been reported by itself,
// so the general error about missing WAL files appears only when none was found.
TEST(Export, ARunThatExportsNothingFails) {
    struct Case {
        const char* what;
        std::vector<uint8_t> wal;  // empty: no WAL at all
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"only a damaged WAL",
         {1, 2, 3},
         kGreyPalette + "Exported 0 textures, skipped 1 damaged\n",
         "Skipping textures/t.wal: shorter than a WAL header (100 bytes)\n"},
        {"no WAL",
         {},
         kGreyPalette + "Exported 0 textures, skipped 0 damaged\n",
         "Error: no WAL files in game/textures or in its PAK files\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        temp.write("colormap.pcx", grey_pcx());
        // The folder is made even for the case without a WAL. Otherwise the run would stop at the
        // error for a folder that is no game folder and never get as far as looking for textures.
        temp.make_folder("game/textures");
        if (!c.wal.empty()) {
            temp.write("game/textures/t.wal", c.wal);
        }
        const ToolResult result = run_export(temp, {});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// Blocks the first and the last of three textures in different ways and leaves the middle one
// free, to show that a failed write does not stop the run. Status 2 sets this apart from a run
// with nothing to export, which gives 1.
TEST(Export, AFileThatCannotBeWrittenFailsTheRunAfterTheRest) {
    TempFolder temp;
    temp.write("colormap.pcx", grey_pcx());
    temp.write("game/textures/a/t.wal", wal(2, 2, 0));
    temp.write("game/textures/b/t.wal", wal(2, 2, 0));
    temp.write("game/textures/c/t.wal", wal(2, 2, 0));
    // With a plain file at this path the folder for a/t.tga cannot be created, so the failure
    // comes before the TGA itself is opened.
    temp.write("out/textures/a", std::string("a file where a folder belongs"));
    temp.make_folder("out/textures/c/t.tga");  // a folder where the TGA belongs
    const ToolResult result = run_export(temp, {});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, kGreyPalette +
                              "Exported textures/b/t.wal -> out/textures/b/t.tga\n"
                              "Exported 1 textures, skipped 0 damaged\n");
    const std::string closing =
        "Error: 2 files were not written; the first: out/textures/a/t.tga: its folder cannot be "
        "created\n";
    // Sorting puts the closing line at 0, as "2" sorts before "c", then "cannot create" at 1 and
    // "cannot write" at 2, whatever order they were printed in. That the closing line is really
    // printed last is checked separately on the unsorted text.
    const auto lines = sorted_lines(result.err);
    ASSERT_EQ(lines.size(), 3u) << result.err;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The reason after the colon comes from the system and differs between platforms, so it is not
    // compared.
    EXPECT_EQ(lines[1].rfind("Error: cannot create output folder out/textures/a: ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("Error: cannot write out/textures/c/t.tga: ", 0), 0u);
    EXPECT_TRUE(result.err.ends_with("\n" + closing)) << result.err;
    EXPECT_TRUE(fs::exists(temp.path() / "out/textures/b/t.tga"));
}

// The export is for retexturing: a run again over an edited earlier export keeps each edit and
// names it once, leaves alone the files it would write as they are, and -overwrite replaces
// the edits.
TEST(Export, ARunAgainKeepsEveryEditAndNamesItOnce) {
    TempFolder temp;
    temp.write("colormap.pcx", grey_pcx());
    const auto brick = wal(4, 4, 10);
    // Only glass has numbers, so the first export writes five files: two TGAs, glass.wal_json and
    // textureinfo.ini make four of the output, and no sidecar is made for brick.
    const auto glass = wal(2, 2, 50, {32, 0, 10});
    temp.write("game/textures/demo/brick.wal", brick);
    temp.write("game/textures/demo/glass.wal", glass);
    const ToolResult first = run_export(temp, {"-wal_json"});
    ASSERT_EQ(first.status, 0) << first.err;
    const fs::path out = temp.path() / "out/textures/demo";
    // Kept from before the edits, to compare with what -overwrite must bring back at the end.
    const auto exported_ini = read_file(out / "textureinfo.ini");
    const auto retextured = tga_bytes(solid_tga(4, 4, {200, 10, 10}));
    temp.write("out/textures/demo/brick.tga", retextured);
    const std::string edited_ini = read_text(out / "textureinfo.ini") + "\n[brick]\nFlags=1\n";
    temp.write("out/textures/demo/textureinfo.ini", edited_ini);
    const std::string edited_sidecar = "{ \"flags\": 33 }\n";
    temp.write("out/textures/demo/glass.wal_json", edited_sidecar);
    // Moved back an hour so that a rewrite with the same bytes would still show as a changed time,
    // even where the file system keeps times coarsely.
    const auto moment = fs::last_write_time(out / "glass.tga") - std::chrono::hours(1);
    fs::last_write_time(out / "glass.tga", moment);

    const auto kept = [](const std::string& path) {
        return "Warning: kept out/textures/demo/" + path +
               ", which differs from what the export writes there (-overwrite replaces it)\n";
    };
    // The second round checks that a run does not take the edits for its own output: the same
    // three files are named again, and nothing has changed.
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        const ToolResult again = run_export(temp, {"-wal_json"});
        EXPECT_EQ(again.status, 0);
        // brick.tga was kept, so it is not counted as exported, while glass.tga is, although its
        // file already matched. The kept textureinfo.ini gets no "Wrote" line.
        EXPECT_EQ(again.out, kGreyPalette +
                                 "Exported textures/demo/glass.wal -> out/textures/demo/glass.tga\n"
                                 "Exported 1 textures, skipped 0 damaged, kept 3 files that "
                                 "differ from the export\n");
        EXPECT_EQ(again.err, kept("brick.tga") + kept("glass.wal_json") + kept("textureinfo.ini"));
        EXPECT_EQ(read_file(out / "brick.tga"), retextured);
        EXPECT_EQ(read_text(out / "textureinfo.ini"), edited_ini);
        EXPECT_EQ(read_text(out / "glass.wal_json"), edited_sidecar);
        // The unedited TGA is not even written again.
        EXPECT_EQ(fs::last_write_time(out / "glass.tga"), moment);
    }

    const ToolResult replaced = run_export(temp, {"-wal_json", "-overwrite"});
    EXPECT_EQ(replaced.status, 0);
    EXPECT_EQ(replaced.err, "");
    // With the edits replaced the output is that of the first export, with both textures named and
    // no count of kept files.
    EXPECT_EQ(replaced.out, first.out);
    EXPECT_EQ(read_file(out / "brick.tga"), grey_tga(brick, false));
    EXPECT_EQ(read_file(out / "textureinfo.ini"), exported_ini);
}

TEST(Export, RefusesAnOutputFolderInsideTheGameFolder) {
    TempFolder temp;
    temp.write("colormap.pcx", grey_pcx());
    temp.write("game/textures/t.wal", wal(2, 2, 0));
    const std::string inside = typed_relative("game/out");
    const ToolResult typed = run_named_tool("walsmith-export", temp.path(), {"game", "-o", inside});
    EXPECT_EQ(typed.status, 1);
    // The refusal comes before the palette is loaded, so nothing is printed here.
    EXPECT_EQ(typed.out, "");
    EXPECT_EQ(typed.err, "Error: output folder " + inside +
                             " is inside the game folder game; choose another with -o DIR.\n");
    // Run from inside the game folder, the default output folder lies in it too.
    const ToolResult from_inside = run_named_tool("walsmith-export", temp.path() / "game", {});
    // Started with no arguments, the tool takes the current folder as the game and walsmith-export
    // below it as the output, which is why the message below names "." and that folder.
    EXPECT_EQ(from_inside.status, 1);
    EXPECT_EQ(from_inside.err,
              "Error: output folder walsmith-export is inside the game folder .; choose another "
              "with -o DIR.\n");
    // Both refusals must come before anything is written: the game folder still holds just its one
    // texture.
    EXPECT_EQ(files_below(temp.path() / "game"), (std::vector<std::string>{"textures/t.wal"}));
}

// No colormap.pcx is written here, so help and option errors must not depend on finding a palette.
TEST(Export, CommandLine) {
    TempFolder temp;
    temp.write("game/textures/t.wal", wal(2, 2, 0));
    const ToolResult help = run_named_tool("walsmith-export", temp.path(), {"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: ", 0), 0u);
    // Only fixed pieces of the help are compared, so other options can be added or reworded
    // without breaking the test.
    EXPECT_NE(help.out.find(" [options] [directory]\nWrites every WAL texture"), std::string::npos);
    EXPECT_NE(help.out.find("\n  -opaque255            : "), std::string::npos);
    EXPECT_NE(help.out.find("\n  -wal_json             : "), std::string::npos);

    const ToolResult unknown = run_named_tool("walsmith-export", temp.path(), {"game", "-skipini"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err.rfind("Error: unknown option -skipini\nSee ", 0), 0u);

    const ToolResult both =
        run_named_tool("walsmith-export", temp.path(), {"-q2palette", "-kppalette", "game"});
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.err, kPaletteClashText);
    // The last run named no output folder, so it would have used this default one; a refused
    // command line must not create it.
    EXPECT_FALSE(fs::exists(temp.path() / "walsmith-export"));
}

// The promise: converting the exported folder with the same palette gives every texture's
// level 0 back, index for index where the palette holds each colour once and colour for
// colour (the lowest index) where it holds one twice, with the same flags, contents and value;
// where it is not all back the export says so.
TEST(Export, ConvertingTheExportGivesTheTexturesBack) {
    struct Texture {
        std::string path;  // below the game folder; in pak0.pak when `archived`
        std::vector<uint8_t> wal;
        bool archived = false;
    };
    // The sizes choose the indices: 16x16 from 0 holds each of the 256 once, 6x3 from 3 holds 3 to
    // 20, and 8x4 from 240 passes 255 and goes on from 0. The value 4294967295 is the largest 32
    // bits can hold and must survive being written as text and read back.
    const std::vector<Texture> textures = {
        {"textures/e1u1/wall.wal", wal(16, 16, 0, {0x10, 0x8000001, 42})},     // every index
        {"textures/e1u1/plain.wal", wal(6, 3, 3)},                             // odd sides, no 255
        {"textures/e2/metal.wal", wal(8, 4, 240, {4, 0, 4294967295u}), true},  // 255 and others
    };
    struct Case {
        const char* what;
        Palette palette;
    };
    const std::vector<Case> cases = {
        {"each colour once", grey_ramp_palette()},
        {"colours held twice", duplicate_pairs_palette()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        // The palette lies in the working folder of both tools, so the export and the conversion
        // back use the same colours.
        temp.write("colormap.pcx", pcx_bytes(c.palette));
        PakArchive pak;
        for (const Texture& texture : textures) {
            if (texture.archived) {
                pak.members.push_back({texture.path, texture.wal});
            } else {
                temp.write("game/" + texture.path, texture.wal);
            }
        }
        temp.write("game/pak0.pak", pak_bytes(pak));
        const ToolResult exported = run_export(temp, {});
        ASSERT_EQ(exported.status, 0) << exported.err;
        // The export's output folder serves as the converter's game folder, with no file changed
        // in between.
        const ToolResult converted = run_tool(temp.path(), {"out"});
        ASSERT_EQ(converted.status, 0) << converted.err;
        EXPECT_NE(converted.out.find(conversion_report(3, 0, 0, "out")), std::string::npos)
            << converted.out;

        // Finds the first entry with the same three colour bytes. If entries 6 and 7 held one
        // colour, both would give 6. An index always matches itself at the latest, so the return
        // after the loop is never the one used.
        const auto lowest_of = [&](uint8_t index) {
            for (int i = 0; i < kPaletteEntries; ++i) {
                if (std::equal(&c.palette[i * 3u], &c.palette[i * 3u] + 3,
                               &c.palette[index * 3u])) {
                    return static_cast<uint8_t>(i);
                }
            }
            return index;
        };
        for (const Texture& texture : textures) {
            SCOPED_TRACE(texture.path);
            const auto back = read_file(temp.path() / "out" / texture.path);
            const WalParse original = parse_wal(texture.wal);
            const WalParse again = parse_wal(back);
            ASSERT_TRUE(again.view);
            const WalHeader& a = original.view->header;
            const WalHeader& b = again.view->header;
            EXPECT_EQ(std::make_tuple(b.width, b.height, b.flags, b.contents, b.value),
                      std::make_tuple(a.width, a.height, a.flags, a.contents, a.value));
            // The cutout stays 255; every other index becomes the lowest of its colour.
            std::vector<uint8_t> expected = level0_of(texture.wal);
            uint64_t lowered = 0;
            for (uint8_t& index : expected) {
                // Index 255 is left out of the lookup because it travels as alpha, not as a
                // colour, and so comes back as 255 even if a lower entry has the same colour.
                const uint8_t lowest = index == 255 ? 255 : lowest_of(index);
                // Counted before the index is overwritten on the next line, as the comparison
                // needs the old value. With the grey ramp this stays 0.
                lowered += lowest != index ? 1 : 0;
                index = lowest;
            }
            EXPECT_EQ(level0_of(back), expected);
            // Where they are all back, mip levels included, the export said nothing; else it
            // named the texture and how many pixels of level 0 it loses.
            const std::string shown = (texture.archived ? "pak0.pak:" : "") + texture.path;
            const std::string warning =
                "Warning: the TGA of " + shown + " does not convert back to the same WAL: ";
            if (lowered == 0) {
                // The first 32 bytes of a WAL are its name, which the test header sets to "x" and
                // the converter does not, so they are skipped. All the rest must match, and as
                // both ends are given, a difference in length fails too.
                EXPECT_TRUE(std::equal(back.begin() + 32, back.end(), texture.wal.begin() + 32,
                                       texture.wal.end()));
                EXPECT_EQ(exported.err.find(warning), std::string::npos) << exported.err;
            } else {
                EXPECT_NE(exported.err.find(warning +
                                            format_text("level 0 differs in %llu pixels",
                                                        static_cast<unsigned long long>(lowered))),
                          std::string::npos)
                    << exported.err;
            }
        }
    }
}

TEST(Export, TexturesThatShareASectionAreNamedAndGetTheNumbersTheConverterWillGive) {
    TempFolder temp;
    temp.write("colormap.pcx", grey_pcx());
    // Their names share the first 31 characters, "stone_walls/cobblestone_dark_mo": the
    // converter looks all three up as [cobblestone_dark_mo].
    const std::string folder = "textures/stone_walls/cobblestone_dark_mossy_";
    // The first and third agree and the second does not, so the warning must give own numbers for
    // the second alone.
    const std::vector<Numbers> numbers = {{8, 0, 0}, {16, 2, 5}, {8, 0, 0}};
    for (size_t i = 0; i < numbers.size(); ++i) {
        temp.write("game/" + folder + std::to_string(i + 1) + ".wal",
                   wal(2, 2, static_cast<uint8_t>(10 * i), numbers[i]));
    }
    // A texture of its own section beside them keeps its numbers.
    temp.write("game/textures/stone_walls/moss.wal", wal(2, 2, 40, {4, 0, 0}));

    const ToolResult exported = run_export(temp, {});
    // A shared section loses numbers but no pixels, so it is a warning and the run still succeeds.
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.err,
              "Warning: 3 textures share the section [cobblestone_dark_mo] of "
              "out/textures/stone_walls/textureinfo.ini, since the converter looks a texture up "
              "by the last part of its name's first 31 characters; converted back, they all get "
              "Flags=8 Contents=0 Value=0:\n"
              "  textures/stone_walls/cobblestone_dark_mossy_1.wal\n"
              "  textures/stone_walls/cobblestone_dark_mossy_2.wal, which has Flags=16 "
              "Contents=2 Value=5\n"
              "  textures/stone_walls/cobblestone_dark_mossy_3.wal\n");
    EXPECT_EQ(read_file(temp.path() / "out/textures/stone_walls/textureinfo.ini"),
              text_file_bytes("[cobblestone_dark_mo]\nFlags=8\nContents=0\nValue=0\n"
                              "\n[moss]\nFlags=4\nContents=0\nValue=0\n"));

    // The converter gives them what the warning said.
    const ToolResult converted = run_tool(temp.path(), {"out"});
    ASSERT_EQ(converted.status, 0) << converted.err;
    // The second texture went in with 16, 2, 5 and must come back with 8, 0, 0, just as the
    // warning foretold; moss, looked up under its own name, keeps its 4.
    const std::vector<std::pair<std::string, Numbers>> expected = {
        {folder + "1.wal", {8, 0, 0}},
        {folder + "2.wal", {8, 0, 0}},
        {folder + "3.wal", {8, 0, 0}},
        {"textures/stone_walls/moss.wal", {4, 0, 0}},
    };
    for (const auto& [path, want] : expected) {
        SCOPED_TRACE(path);
        const WalParse back = parse_wal(read_file(temp.path() / "out" / path));
        ASSERT_TRUE(back.view);
        const WalHeader& header = back.view->header;
        EXPECT_EQ(std::make_tuple(header.flags, header.contents, header.value),
                  std::make_tuple(want.flags, want.contents, want.value));
    }
}
