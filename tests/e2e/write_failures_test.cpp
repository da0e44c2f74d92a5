// SPDX-License-Identifier: GPL-2.0-or-later
// Runs that could not write a file they were to write: a read-only folder, a full disk, a
// read-only sidecar. Each ends with the line that counts them and names the first reason, and
// exits with status 2; nothing partial is left and the sources are as they were. Sources that
// are refused alone keep status 0 and their texts.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/grey_game.h"
#include "support/platform_expectations.h"
#include "support/small_disk.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kGrey = tga_bytes(solid_tga(8, 8, {9, 9, 9}));
const std::string kIni = "[a]\nValue=2\n";
const std::string kMatched = "Matched [a] in ./textures/textureinfo.ini\n  -> Value = 2\n";
const std::string kPalette = "Loaded palette from colormap.pcx\n";
const std::string kSidecars =
    "wal_json mode: will write per-texture .wal_json files for textures with textureinfo.ini "
    "metadata\n";

Bytes top_left_tga() {
    TgaImage image = solid_tga(8, 8, {1, 2, 3});
    image.header.descriptor = kTgaTopLeft;
    return tga_bytes(image);
}

// Every file below `folder` with its bytes.
std::map<std::string, Bytes> files_in(const fs::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = read_file(entry.path());
        }
    }
    return files;
}

// A run of the converter in each of its writing modes over a game folder that holds `a.tga`
// (converted with a sidecar) or a top-left `b.tga` (repaired), what it prints on standard
// output, and what it prints on standard error for the reason `reason` that the first of its
// files could not be written, as `step` ("open" or "write") meets it.
struct WritingMode {
    const char* what;
    std::vector<std::string> args;
    std::string tga;
    Bytes source;
    std::string out;
    std::string (*err)(const std::string& step, const std::string& reason);
};

std::vector<WritingMode> writing_modes() {
    return {
        {"conversion with a sidecar",
         {"-wal_json"},
         "a.tga",
         kGrey,
         kSidecars + kPalette + kMatched + conversion_report(0, 0, 1),
         [](const std::string& step, const std::string& reason) {
             return "Warning: could not write wal_json ./textures/a.wal_json\n" + step +
                    " WAL: ./textures/a.wal: " + reason +
                    "\nError: 2 files were not written; the first: ./textures/a.wal_json: " +
                    reason + "\n";
         }},
        {"repair",
         {"-fixtga"},
         "b.tga",
         top_left_tga(),
         "0 TGAs fixed, 1 failed\n",
         [](const std::string& step, const std::string& reason) {
             return step + " output: ./textures/b.tga: " + reason +
                    "\nError: 1 file was not written: ./textures/b.tga: " + reason + "\n";
         }},
    };
}

}  // namespace

TEST(WriteFailures, AReadOnlyFolderFailsTheRun) {
    SKIP_UNLESS_SUPPORTED(Needs::read_only_folders);
    for (const WritingMode& mode : writing_modes()) {
        SCOPED_TRACE(mode.what);
        GreyGame game;
        game.add_texture(mode.tga, mode.source);
        game.add_texture("textureinfo.ini", Bytes(kIni.begin(), kIni.end()));
        const fs::path textures = game.folder().path() / "textures";
        const auto before = files_in(game.folder().path());
        fs::permissions(textures, fs::perms::owner_read | fs::perms::owner_exec);
        const ToolResult result = game.run(mode.args, drop_permission_override);
        fs::permissions(textures, fs::perms::owner_all);
        if (result.status == 0) {
            GTEST_SKIP() << "the permission override could not be given up";
        }
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, mode.out);
        EXPECT_EQ(result.err, mode.err("open", "Permission denied"));
        EXPECT_EQ(files_in(game.folder().path()), before);
    }
}

TEST(WriteFailures, AFullDiskFailsTheRun) {
    for (const WritingMode& mode : writing_modes()) {
        SCOPED_TRACE(mode.what);
        GreyGame game;
        const fs::path textures = game.folder().path() / "textures";
        const SmallDisk disk(textures, 64 * 1024);
        if (!disk.mounted()) {
            GTEST_SKIP() << "only the superuser may mount the small disk";
        }
        game.add_texture(mode.tga, mode.source);
        game.add_texture("textureinfo.ini", Bytes(kIni.begin(), kIni.end()));
        disk.fill("filler");
        const auto before = files_in(game.folder().path());
        const ToolResult result = game.run(mode.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, mode.out);
        EXPECT_EQ(result.err, mode.err("write", "No space left on device"));
        // No partial file and no temporary: the folder holds what it held.
        EXPECT_EQ(files_in(game.folder().path()), before);
    }
}

// A file without write permission is read-only on Windows too (Wine gives it the attribute).
TEST(WriteFailures, AReadOnlySidecarIsKeptAndFailsTheRun) {
    GreyGame game;
    const std::string tga = game.add_texture("a.tga", kGrey);
    game.add_texture("textureinfo.ini", Bytes(kIni.begin(), kIni.end()));
    const fs::path sidecar = game.folder().write("textures/a.wal_json", std::string("mine"));
    fs::permissions(sidecar, fs::perms::owner_read | fs::perms::group_read);
    const ToolResult result = game.run({"-wal_json"}, drop_permission_override);
    if (result.status == 0) {
        GTEST_SKIP() << "the permission override could not be given up";
    }
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "Warning: could not write wal_json ./textures/a.wal_json\n"
              "Error: 1 file was not written: ./textures/a.wal_json: Permission denied\n");
    // The texture itself converts.
    EXPECT_EQ(result.out, kSidecars + kPalette + kMatched + "Converted " + tga +
                              " -> ./textures/a.wal\n" + conversion_report(1, 0, 0));
    EXPECT_EQ(read_text(sidecar), "mine");
    EXPECT_EQ(read_file(game.folder().path() / "textures/a.wal").size(), 185u);
}

TEST(WriteFailures, RefusedSourcesAloneKeepStatusZeroAndTheirTexts) {
    GreyGame game;
    game.add_texture("a.tga", kGrey);
    const std::string turned = game.add_texture("b.tga", top_left_tga());
    TgaImage deep = solid_tga(2, 2, {1, 2});
    deep.header.pixel_depth = 16;
    const std::string deeper = game.add_texture("c.tga", tga_bytes(deep));
    const ToolResult conversion = game.run({});
    EXPECT_EQ(conversion.status, 0);
    EXPECT_EQ(sorted_lines(conversion.err),
              sorted_lines("Error: " + turned +
                           " has top-left origin. Only bottom-left origin supported.\n"
                           "Error: " +
                           deeper + " has unsupported pixel depth (16)\n"));
    EXPECT_TRUE(conversion.out.ends_with(conversion_report(1, 0, 2))) << conversion.out;

    // The repair turns b round and refuses c.
    const ToolResult repair = game.run({"-fixtga"});
    EXPECT_EQ(repair.status, 0);
    EXPECT_EQ(repair.out, "Fixed " + turned +
                              ": flipped top-left -> bottom-left\n"
                              "1 TGAs fixed, 1 failed\n");
    EXPECT_EQ(repair.err, "Skipping " + deeper + ": unsupported format (type 2, depth 16)\n");
}
