// SPDX-License-Identifier: GPL-2.0-or-later
// Symbolic links that lead out of the game folder: reading through them goes on as before,
// but no WAL, sidecar or repaired TGA is written there and nothing there is deleted. Links
// that stay inside the game folder keep working.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/expected_text.h"
#include "support/grey_game.h"
#include "support/platform_expectations.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Equal channels make this a plain grey pixel, so the conversion tests can use it as a valid
// texture and the repair test as a file that needs no change.
const Bytes kGreyPixel = tga_bytes(solid_tga(1, 1, {9, 9, 9}));
// Marker content for existing outputs: a link target that still reads "keep" was not written, and
// one that must be rewritten is checked to differ from it.
const std::string kKept = "keep";

// `path` is the path below the game folder as the tool prints it, not the place the link leads to;
// `deed` is "written" or "deleted".
std::string outside(const std::string& path, const char* deed) {
    return "Error: " + path + " resolves outside the game folder; not " + deed + "\n";
}

// The closing line of a run whose one unwritten file is `path`, refused so.
std::string refused_alone(const std::string& path) {
    // The wording is singular and names one path, so it fits just those runs where exactly one
    // output was refused.
    return "Error: 1 file was not written: " + path + ": it resolves outside the game folder\n";
}

// Sorted because directory iteration has no fixed order. Comparing the complete list also catches
// a stray temporary or new output that a check of one known file would miss.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Each block has its own game and outside folder, so a refusal in one cannot change the counts or
// exit status of the next.
TEST(OutsideLinks, ConversionWritesNothingOutside) {
    SKIP_UNLESS_SUPPORTED(Needs::symbolic_links);
    {
        SCOPED_TRACE("a WAL that is a link to a file outside");
        GreyGame game;
        TempFolder elsewhere;
        const fs::path target = elsewhere.write("a.wal", kKept);
        const std::string tga = game.add_texture("a.tga", kGreyPixel);
        fs::create_symlink(target, game.folder().path() / "textures/a.wal");
        const ToolResult result = game.run({});
        EXPECT_EQ(result.status, 2);
        // The whole error text is compared, which also fixes the order: the refusal of the file
        // first, the closing summary after it.
        EXPECT_EQ(result.err,
                  outside("./textures/a.wal", "written") + refused_alone("./textures/a.wal"));
        EXPECT_EQ(result.out, "Loaded palette from colormap.pcx\n" + conversion_report(0, 0, 1));
        EXPECT_EQ(read_text(target), kKept);
        // Replacing the link with a regular file would leave the target at "keep" as well, so the
        // link itself has to be checked too.
        EXPECT_TRUE(fs::is_symlink(game.folder().path() / "textures/a.wal"));
        EXPECT_EQ(names_in(elsewhere.path()), std::vector<std::string>{"a.wal"});
    }
    {
        SCOPED_TRACE("a linked folder outside");
        GreyGame game;
        TempFolder elsewhere;
        elsewhere.write("b.tga", kGreyPixel);
        // The walk enters the linked folder and finds b.tga there. Its WAL belongs beside it, at
        // ./textures/away/b.wal, which is really a place in `elsewhere`.
        fs::create_directory_symlink(elsewhere.path(), game.folder().path() / "textures/away");
        const ToolResult result = game.run({});
        EXPECT_EQ(result.err, outside("./textures/away/b.wal", "written") +
                                  refused_alone("./textures/away/b.wal"));
        EXPECT_EQ(result.out, "Loaded palette from colormap.pcx\n" + conversion_report(0, 0, 1));
        EXPECT_EQ(names_in(elsewhere.path()), std::vector<std::string>{"b.tga"});
    }
    {
        SCOPED_TRACE("a sidecar that is a link to a file outside");
        GreyGame game;
        TempFolder elsewhere;
        const fs::path target = elsewhere.write("a.wal_json", kKept);
        const std::string tga = game.add_texture("a.tga", kGreyPixel);
        // The sidecar is written from textureinfo.ini metadata, so without this section there
        // would be no sidecar write to refuse.
        game.folder().write("textures/textureinfo.ini", std::string("[a]\nValue=2\n"));
        fs::create_symlink(target, game.folder().path() / "textures/a.wal_json");
        const ToolResult result = game.run({"-wal_json"});
        // The report counts one conversion and no failed texture, yet the status is 2: a refused
        // sidecar alone is enough to change it.
        EXPECT_EQ(result.status, 2);
        // The texture itself still converts.
        EXPECT_EQ(result.err, outside("./textures/a.wal_json", "written") +
                                  refused_alone("./textures/a.wal_json"));
        EXPECT_NE(result.out.find("Converted " + tga + " -> ./textures/a.wal\n" +
                                  conversion_report(1, 0, 0)),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(read_text(target), kKept);
    }
    {
        SCOPED_TRACE("links that stay inside the game folder");
        GreyGame game;
        const fs::path root = game.folder().path();
        // `store` lies inside the game folder but beside `textures`, so its files are reached
        // through the links made below.
        const fs::path wal = game.folder().write("store/a.wal", kKept);
        const fs::path sidecar = game.folder().write("store/a.wal_json", kKept);
        game.add_texture("a.tga", kGreyPixel);
        game.folder().write("textures/textureinfo.ini", std::string("[a]\nValue=2\n"));
        // A relative link is resolved from the folder that holds it: from textures/,
        // "../store/a.wal" is store/a.wal in the game folder.
        fs::create_symlink("../store/a.wal", root / "textures/a.wal");
        fs::create_symlink("../store/a.wal_json", root / "textures/a.wal_json");
        fs::create_directory_symlink("../store", root / "textures/linked");
        game.folder().write("store/b.tga", kGreyPixel);
        const ToolResult result = game.run({"-wal_json"});
        EXPECT_EQ(result.err, "");
        // Two conversions: a.tga directly in textures, and store/b.tga found through
        // textures/linked.
        EXPECT_NE(result.out.find(conversion_report(2, 0, 0)), std::string::npos) << result.out;
        // Growing from the 4 bytes of "keep" to a 100-byte header and one pixel shows that the
        // write went through the link to its target, while the link stays a link.
        EXPECT_EQ(read_file(wal).size(), 101u);
        EXPECT_NE(read_text(sidecar), kKept);
        EXPECT_TRUE(fs::is_symlink(root / "textures/a.wal"));
        EXPECT_EQ(read_file(root / "store/b.wal").size(), 101u);
    }
}

TEST(OutsideLinks, DeletedModeDeletesNothingOutside) {
    SKIP_UNLESS_SUPPORTED(Needs::symbolic_links);
    GreyGame game;
    TempFolder elsewhere;
    const fs::path root = game.folder().path();
    game.add_texture("a.tga", kGreyPixel);
    const fs::path wal = elsewhere.write("a.wal", kKept);
    const fs::path sidecar = elsewhere.write("a.wal_json", kKept);
    fs::create_symlink(wal, root / "textures/a.wal");
    fs::create_symlink(sidecar, root / "textures/a.wal_json");
    // Only what is there is refused: the missing sidecar of b passes silently.
    fs::create_directory_symlink(elsewhere.path(), root / "textures/away");
    // b.tga is what makes the run look for b.wal. The a.wal that is also visible below `away` has
    // no TGA beside it, so it adds no fourth refusal.
    elsewhere.write("b.tga", kGreyPixel);
    elsewhere.write("b.wal", kKept);
    // A link that stays inside is deleted itself, as before; where it leads stays.
    game.add_texture("c.tga", kGreyPixel);
    const fs::path kept = game.folder().write("store/c.wal", kKept);
    fs::create_symlink("../store/c.wal", root / "textures/c.wal");

    const ToolResult result = game.run({"-deletedwal", "-deletedwal_json"});
    // A refused deletion leaves the status at 0 and prints no closing line, unlike a refused
    // write, which gives 2.
    EXPECT_EQ(result.status, 0);
    // Sorted on both sides, since the order in which the walk meets textures/a.tga and the `away`
    // folder is not fixed.
    EXPECT_EQ(sorted_lines(result.err), sorted_lines(outside("./textures/a.wal", "deleted") +
                                                     outside("./textures/a.wal_json", "deleted") +
                                                     outside("./textures/away/b.wal", "deleted")));
    // Three refusals are printed but the count is 2, because they concern two textures: a, with
    // its WAL and sidecar, and b.
    EXPECT_TRUE(result.out.ends_with(conversion_report(0, 0, 2))) << result.out;
    EXPECT_NE(result.out.find("\nDeleted WAL ./textures/c.wal\n"), std::string::npos);
    // This prefix covers ./textures/a.wal and ./textures/away/b.wal alike.
    EXPECT_EQ(result.out.find("Deleted WAL ./textures/a"), std::string::npos);
    EXPECT_EQ(result.out.find("Deleted waljson"), std::string::npos);
    // symlink_status looks at the link itself. A plain exists() follows it, and would also report
    // false for a link left dangling after its target was wrongly deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "textures/c.wal")));
    EXPECT_EQ(read_text(kept), kKept);
    EXPECT_TRUE(fs::is_symlink(root / "textures/a.wal"));
    EXPECT_TRUE(fs::is_symlink(root / "textures/a.wal_json"));
    EXPECT_EQ(names_in(elsewhere.path()),
              (std::vector<std::string>{"a.wal", "a.wal_json", "b.tga", "b.wal"}));
}

TEST(OutsideLinks, RepairWritesNothingOutside) {
    SKIP_UNLESS_SUPPORTED(Needs::symbolic_links);
    // An 8-bit greyscale image is one the repair mode converts to 24-bit, so the tool has a reason
    // to write and the refusal is really reached.
    TgaImage grey;
    grey.header = tga_header(kTgaGreyscale, 1, 1, 8);
    grey.data = {7};
    const Bytes needs_fix = tga_bytes(grey);
    struct Case {
        const char* what;
        const char* link;  // below textures
        bool folder;
        // The path the tool reports: the link itself for a linked file, or the file below the link
        // for a linked folder.
        std::string refused;
    };
    const std::vector<Case> cases = {
        {"a TGA that is a link to a file outside", "out.tga", false, "./textures/out.tga"},
        {"a linked folder outside", "away", true, "./textures/away/real.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder game;
        TempFolder elsewhere;
        game.write("textures/own.tga", kGreyPixel);  // needs no repair
        const fs::path real = elsewhere.write("real.tga", needs_fix);
        const fs::path link = game.path() / "textures" / c.link;
        if (c.folder) {
            fs::create_directory_symlink(elsewhere.path(), link);
        } else {
            // Link and target have different names, out.tga and real.tga, so the expected message
            // shows that the link's path is reported.
            fs::create_symlink(real, link);
        }
        const ToolResult result = run_tool(game.path(), {"-fixtga"});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, outside(c.refused, "written") + refused_alone(c.refused));
        // own.tga is counted neither as fixed nor as failed; the one failure is the refused file.
        EXPECT_EQ(result.out, "0 TGAs fixed, 1 failed\n");
        EXPECT_EQ(read_file(real), needs_fix);
        EXPECT_EQ(names_in(elsewhere.path()), std::vector<std::string>{"real.tga"});
    }
}
