// SPDX-License-Identifier: GPL-2.0-or-later
// Paths and file replacement, where Windows and POSIX systems differ most: folder arguments
// as users type them, paths past the classic 260-character Windows limit, names beyond
// ASCII, and outputs that replace existing files.

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "support/colormap_tga.h"
#include "support/expected_text.h"
#include "support/grey_game.h"
#include "support/platform_expectations.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

// One grey pixel of value `grey`: the grey-ramp palette maps it to index `grey`.
std::vector<uint8_t> grey_pixel_tga(uint8_t grey) {
    // Conversion tests with the grey-ramp palette read this value back as byte 100 of the WAL, the
    // first byte after the header.
    return tga_bytes(solid_tga(1, 1, {grey, grey, grey}));
}

// Searches all folder levels, since outputs lie beside their textures at any depth. Full paths are
// returned; callers expect an empty list after a run.
std::vector<std::string> temporaries_in(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".walsmith-tmp-")) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// The exact sidecar layout, with its key order and final newline. Keys that textureinfo.ini leaves
// out are expected as 0, so "Flags=4" alone gives sidecar_text(4, 0, 0).
std::string sidecar_text(unsigned flags, unsigned contents, unsigned value) {
    return "{\n  \"flags\": " + std::to_string(flags) +
           ",\n  \"contents\": " + std::to_string(contents) +
           ",\n  \"value\": " + std::to_string(value) + "\n}\n";
}

const char* const kWalJsonLine =
    "wal_json mode: will write per-texture .wal_json files for textures with textureinfo.ini "
    "metadata\n";

}  // namespace

TEST(PlatformPaths, FolderArgumentAsTyped) {
    struct Case {
        const char* what;
        std::string location;  // the game folder, relative to the working folder
        // A function rather than a string, because an absolute path can be built only once the
        // temporary working folder exists.
        std::function<std::string(const fs::path& working)> typed;
    };
    const std::vector<Case> cases = {
        {"forward slashes", "kingpin/main", [](const fs::path&) { return "kingpin/main"; }},
        {"the platform's separator", "kingpin/main",
         [](const fs::path&) { return typed_relative("kingpin/main"); }},
        {"absolute", "Games/Quake2/baseq2",
         [](const fs::path& working) { return typed_absolute(working / "Games/Quake2/baseq2"); }},
        {"beyond ASCII", "K\xc3\xb6nig/main",
         [](const fs::path&) { return typed_relative("K\xc3\xb6nig/main"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder working;
        // Created through `location`, never through the typed form, so the file's place does not
        // depend on the spelling under test.
        working.write(c.location + "/textures/wall.tga", grey_pixel_tga(9));
        const std::string root = c.typed(working.path());

        // The built-in palette is used because this game folder holds no colormap.pcx.
        const ToolResult converted = run_tool(working.path(), {"-q2palette", root});
        EXPECT_EQ(converted.status, 0);
        EXPECT_EQ(converted.err, "");
        // The game folder stays as typed; the tool joins on with "/".
        EXPECT_EQ(converted.out, "Loaded Quake II hardcoded palette\nConverted " + root +
                                     "/textures/wall.tga -> " + root + "/textures/wall.wal\n" +
                                     conversion_report(1, 0, 0, root));
        // The stored name starts below textures/, so it is "wall" however the game folder was
        // typed.
        EXPECT_EQ(wal_name(read_file(working.path() / c.location / "textures/wall.wal")), "wall");

        // The scan runs on the same folder after the conversion; the new wall.wal beside the
        // texture does not raise the count of TGAs.
        const ToolResult scanned = run_tool(working.path(), {"-scantga", root});
        EXPECT_EQ(scanned.status, 0);
        EXPECT_EQ(scanned.out, "1 TGAs, 0 corrupt/unsupported\n");
    }
}

TEST(PlatformPaths, MissingFolderArgumentIsReportedAsTyped) {
    TempFolder working;
    const std::string root = typed_relative("quake2/baseq2");
    const ToolResult result = run_tool(working.path(), {"-q2palette", root});
    EXPECT_EQ(result.status, 1);
    // Even the palette line is absent: the run stops at the missing textures folder before it
    // prints any progress.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Error: could not find textures folder at " + root + "/textures\n");
}

TEST(PlatformPaths, PathsPastTheClassicWindowsLimit) {
    GreyGame game;
    std::string shared = "./textures/";
    // Four folders of 50 letters, "a" to "d", with their slashes add 204 characters to the 11 of
    // "./textures/", giving 215. `near` then has 236 and `deep` 317.
    for (char letter = 'a'; letter < 'e'; ++letter) {
        shared += std::string(50, letter) + "/";
    }
    // Past 260 characters only as a full path: the texture name is still taken whole.
    const std::string near = shared + std::string(20, 'e') + "/";
    // Past 300 characters even relative to the game folder.
    const std::string deep = shared + std::string(50, 'e') + "/" + std::string(50, 'f') + "/";
    const fs::path near_folder = game.folder().path() / near;
    const fs::path deep_folder = game.folder().path() / deep;
    // Guards the setup: if the temporary folder's path or the names above became shorter, the test
    // would pass without reaching the lengths it is meant for.
    ASSERT_GT(near_folder.string().size(), 240u);
    ASSERT_GT(deep.size(), 300u);
    game.folder().write(near + "side.tga", grey_pixel_tga(9));
    const std::string name(31, 'a');  // the first 31 characters below textures/
    // The section carries the cut name because the lookup uses the name as stored in the WAL. The
    // file lies in the near folder, so it is side.tga that is matched.
    game.folder().write(near + "textureinfo.ini", "[" + name + "]\nFlags=4\n");
    game.folder().write(deep + "long.tga", grey_pixel_tga(9));

    const ToolResult converted = game.run({"-wal_json"});
    // Cut and clashing names are warnings and leave the status at 0.
    EXPECT_EQ(converted.status, 0);
    // Both names pass 31 characters and share their first 31: each gets its warning, and the
    // later of the two in walk order names both.
    const auto cut_warning = [&name](const std::string& stem) {
        // substr(11) drops "./textures/", leaving the texture name before it is cut.
        return "Warning: " + stem + ".tga: texture name '" + stem.substr(11) +
               "' is longer than 31 characters; stored as '" + name + "'\n";
    };
    // The walk order of the two sibling folders is not fixed, so it is read from the output and
    // the expected warnings are built to follow it.
    const bool near_first =
        converted.out.find("Converted " + near) < converted.out.find("Converted " + deep);
    const std::string first = near_first ? near + "side" : deep + "long";
    const std::string later = near_first ? deep + "long" : near + "side";
    EXPECT_EQ(converted.err, cut_warning(first) + cut_warning(later) + "Warning: " + first +
                                 ".tga and " + later + ".tga are both stored as texture name '" +
                                 name + "'\n");
    // Searched as one piece, so the match, its flag and the conversion must follow each other
    // directly, whichever folder came first.
    EXPECT_NE(converted.out.find("Matched [" + name + "] in " + near +
                                 "textureinfo.ini\n  -> Flags = 4\nConverted " + near +
                                 "side.tga -> " + near + "side.wal\n"),
              std::string::npos)
        << converted.out;
    EXPECT_NE(converted.out.find("Converted " + deep + "long.tga -> " + deep + "long.wal\n"),
              std::string::npos);
    EXPECT_TRUE(converted.out.ends_with(conversion_report(2, 0, 0))) << converted.out;
    for (const fs::path& wal : {near_folder / "side.wal", deep_folder / "long.wal"}) {
        SCOPED_TRACE(wal.string());
        const auto written = read_file(wal);
        // ASSERT rather than EXPECT, because the next line reads byte 100 and a shorter file would
        // be read out of range.
        ASSERT_EQ(written.size(), 101u);
        EXPECT_EQ(written[100], 9);
    }
    EXPECT_EQ(wal_name(read_file(near_folder / "side.wal")), name);
    EXPECT_EQ(read_file(near_folder / "side.wal_json"), text_file_bytes(sidecar_text(4, 0, 0)));

    // Works on the outputs of the run above, so the conversion has to come first.
    const ToolResult deleted = game.run({"-deletedwal", "-deletedwal_json"});
    EXPECT_EQ(deleted.err, "");
    EXPECT_NE(deleted.out.find("Deleted WAL " + near + "side.wal\nDeleted waljson " + near +
                               "side.wal_json\n"),
              std::string::npos)
        << deleted.out;
    EXPECT_NE(deleted.out.find("Deleted WAL " + deep + "long.wal\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(near_folder / "side.wal"));
    EXPECT_FALSE(fs::exists(near_folder / "side.wal_json"));
    EXPECT_FALSE(fs::exists(deep_folder / "long.wal"));

    TgaImage grey;
    // The last argument, 0x20, sets the top-left origin bit of the TGA descriptor, so the image
    // needs two repairs: its pixel depth and its row order.
    grey.header = tga_header(kTgaGreyscale, 1, 1, 8, 0x20);
    grey.data = {7};
    game.folder().write(deep + "grey.tga", tga_bytes(grey));
    const ToolResult repaired = game.run({"-fixtga"});
    EXPECT_EQ(repaired.err, "");
    // Each repair prints its own line, but the total counts files, so two "Fixed" lines end in "1
    // TGAs fixed". The two earlier textures need nothing and are not mentioned.
    EXPECT_EQ(repaired.out, "Fixed " + deep +
                                "grey.tga: converted 8-bit grayscale -> 24-bit RGB\nFixed " + deep +
                                "grey.tga: flipped top-left -> bottom-left\n"
                                "1 TGAs fixed, 0 failed\n");
    EXPECT_EQ(read_file(deep_folder / "grey.tga"), repaired_tga_bytes(1, 1, {7, 7, 7}));

    const ToolResult scanned = game.run({"-scantga"});
    // side.tga, long.tga and grey.tga; the last passes validation now that it has been repaired.
    EXPECT_EQ(scanned.out, "3 TGAs, 0 corrupt/unsupported\n");
    // Checked last, so it covers the conversion, deletion and repair runs together.
    EXPECT_TRUE(temporaries_in(game.folder().path()).empty());
}

TEST(PlatformPaths, NamesBeyondAscii) {
    GreyGame game;
    const std::string folder = "m\xc3\xa9tal";   // métal
    const std::string name = "plaque_\xc3\xbc";  // plaque_ü
    const std::string tga = game.add_texture(folder + "/" + name + ".tga", grey_pixel_tga(12));
    // The section name holds the same UTF-8 bytes as the file name, so a match shows that both are
    // read alike.
    game.folder().write("textures/" + folder + "/textureinfo.ini", "[" + name + "]\nValue=3\n");

    const ToolResult result = game.run({"-wal_json"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, std::string(kWalJsonLine) + "Loaded palette from colormap.pcx\n" +
                              "Matched [" + name + "] in ./textures/" + folder +
                              "/textureinfo.ini\n  -> Value = 3\nConverted " + tga +
                              " -> ./textures/" + folder + "/" + name + ".wal\n" +
                              conversion_report(1, 0, 0));
    const fs::path root = game.folder().path() / "textures" / folder;
    // The header name is counted in bytes: "métal" takes 6, the slash 1 and "plaque_ü" 9, so 16 in
    // all, well within the 31 that are stored whole.
    EXPECT_EQ(wal_name(read_file(root / (name + ".wal"))), folder + "/" + name);
    EXPECT_EQ(read_file(root / (name + ".wal_json")), text_file_bytes(sidecar_text(0, 0, 3)));
}

TEST(PlatformFiles, ExistingOutputsAreReplacedWhole) {
    GreyGame game;
    game.add_texture("a.tga", grey_pixel_tga(9));
    game.folder().write("textures/textureinfo.ini", std::string("[a]\nFlags=2\n"));
    // Longer than the new files, so a write into the old ones would leave a tail.
    game.folder().write("textures/a.wal", std::vector<uint8_t>(500, 0xAA));
    // The new sidecar text has 48 characters, so leftovers of these 200 would show in the
    // comparison below.
    game.folder().write("textures/a.wal_json", std::string(200, 'x'));

    const ToolResult result = game.run({"-wal_json"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const fs::path root = game.folder().path() / "textures";
    const auto wal = read_file(root / "a.wal");
    ASSERT_EQ(wal.size(), 101u);
    EXPECT_EQ(wal_name(wal), "a");
    EXPECT_EQ(wal[100], 9);
    EXPECT_EQ(read_file(root / "a.wal_json"), text_file_bytes(sidecar_text(2, 0, 0)));
    EXPECT_TRUE(temporaries_in(game.folder().path()).empty());
}

// The WAL path is taken by a folder, so the output cannot be put in place. The run must report
// this, leave the folder there and clean up its temporary file, if it made one.
TEST(PlatformFiles, AFolderWhereTheWalGoesIsReported) {
    GreyGame game;
    game.add_texture("a.tga", grey_pixel_tga(9));
    game.folder().make_folder("textures/a.wal");
    const ToolResult result = game.run({});
    EXPECT_EQ(result.status, 2);
    // The system's reason appears twice: when the write fails, and again in the closing line that
    // names the unwritten file.
    EXPECT_EQ(result.err,
              "open WAL: ./textures/a.wal: Is a directory\n"
              "Error: 1 file was not written: ./textures/a.wal: Is a directory\n");
    EXPECT_EQ(result.out, "Loaded palette from colormap.pcx\n" + conversion_report(0, 0, 1));
    EXPECT_TRUE(fs::is_directory(game.folder().path() / "textures/a.wal"));
    EXPECT_TRUE(temporaries_in(game.folder().path()).empty());
}
