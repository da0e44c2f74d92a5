// SPDX-License-Identifier: GPL-2.0-or-later
// The three read-only scans over small game folders: their listings, messages, count
// lines and exit statuses.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/platform_expectations.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"
#include "support/unused_colormap.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// The listing lines before the count line, in any order, and the count line last.
void expect_listing(const std::string& out, std::vector<std::string> lines,
                    const std::string& count_line) {
    // Without this guard a shorter output would make the subtraction below wrap, and substr would
    // throw. ASSERT leaves only this helper; the calling test goes on.
    ASSERT_GE(out.size(), count_line.size());
    EXPECT_EQ(out.substr(out.size() - count_line.size()), count_line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(sorted_lines(out.substr(0, out.size() - count_line.size())), lines);
}

// The number of data bytes is independent of the size in the header, so a test can build a file
// that is too short or of an unsupported type. At 32 bits the filler also gives each pixel an
// alpha of 0x40.
Bytes plain(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, size_t data_bytes,
            uint8_t descriptor = 0) {
    TgaImage image;
    image.header = tga_header(type, width, height, depth, descriptor);
    image.data.assign(data_bytes, 0x40);
    return tga_bytes(image);
}

// The stream is stored as given, without a check against width and height, so broken packets can
// be built. In a packet's first byte the high bit marks a run and the low seven bits hold the
// count less one: 0x83 is a run of 4 pixels.
Bytes rle(uint16_t width, uint16_t height, uint8_t depth, const Bytes& stream, size_t id_length = 0,
          uint8_t descriptor = 0) {
    TgaImage image;
    image.header = tga_header(kTgaTrueColorRle, width, height, depth, descriptor);
    image.id_field.assign(id_length, 0x80);  // would read as a run packet if not skipped
    image.data = stream;
    return tga_bytes(image);
}

// A 32-bit 10x10 image whose alphas are given in runs of (count, alpha).
Bytes alpha_image(const std::vector<std::pair<int, uint8_t>>& runs) {
    // The counts must add up to 100, the pixels of a 10x10 image. Nothing here checks it, and a
    // smaller sum would give a truncated file.
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, 10, 10, 32);
    for (const auto& [count, alpha] : runs) {
        for (int i = 0; i < count; ++i) {
            image.data.insert(image.data.end(), {10, 20, 30, alpha});
        }
    }
    return tga_bytes(image);
}

std::string tga_count(int total, int flagged) {
    return std::to_string(total) + " TGAs, " + std::to_string(flagged) + " corrupt/unsupported\n";
}

std::string alpha_count(int total, int flagged) {
    return std::to_string(total) + " TGAs with alpha, " + std::to_string(flagged) +
           " with semi-transparent alpha\n";
}

// Gives up the permission override that a root test run has, so that mode bits apply.
void drop_permission_override() {
    // A capability dropped from the bounding set is withheld at the next exec, even from root.
    // Both have to go, since either one lets a folder be listed without its read bit. The results
    // are ignored because a process without the right to drop them fails here and changes nothing;
    // the test that uses this detects an override that is still there.
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
}

}  // namespace

TEST(ScanTga, CountsEveryTgaOfTheGameFolderAndNamesEachRefusal) {
    TempFolder game;
    game.write("textures/a.tga", tga_bytes(solid_tga(2, 2, {1, 2, 3})));
    // A whole file is 18 header bytes and 2 * 2 * 3 pixel bytes, 30 in all; without the last one
    // it has the 29 that the message names.
    Bytes cut = tga_bytes(solid_tga(2, 2, {1, 2, 3}));
    cut.pop_back();
    game.write("textures/sub/b.TGA", cut);
    // The last extension decides: this file is not counted, while wall.v2.tga below is.
    game.write("textures/notes.tga.txt", tga_bytes(solid_tga(2, 2, {1, 2, 3})));
    game.write("textures/wall.v2.tga", tga_bytes(solid_tga(2, 2, {1, 2, 3})));
    // Truncated on purpose: if a file without an extension were read, it would add an error as
    // well as a count.
    game.write("textures/noext", cut);
    // The scan covers the whole game folder, not just textures.
    game.write("maps/outside.tga", tga_bytes(solid_tga(1, 1, {1, 2, 3, 4})));
    game.write("top.Tga", plain(1, 1, 1, 8, 1));
    game.make_folder("textures/folder.tga");
    // Neither a folder named like a TGA nor a link that leads nowhere is counted or reported.
    std::filesystem::create_symlink("absent.tga", game.path() / "textures/dangling.tga");

    const ToolResult result = run_tool(game.path(), {"-scantga"});
    // Five files count: a.tga, b.TGA, wall.v2.tga, outside.tga and top.Tga, with the extension in
    // any case. The cut one and the one of type 1 are refused.
    EXPECT_EQ(result.out, tga_count(5, 2));
    EXPECT_EQ(sorted_lines(result.err),
              sorted_lines("Error: ./textures/sub/b.TGA truncated: expected 30 bytes, got 29\n"
                           "Error: ./top.Tga has unsupported TGA type (1)\n"));
    // Refused files do not change the status of this scan.
    EXPECT_EQ(result.status, 0);
}

TEST(ScanTga, DamagedFilesOneMessageEach) {
    struct Damage {
        const char* name;
        Bytes bytes;
        const char* message;  // empty when the file is accepted
    };
    // Sizes are 18 header bytes plus pixels: "short" needs 18 + 16 = 34 and has 33, and the colour
    // map adds 15 to both numbers. Packet counts are checked against the pixels left: in "rawrun"
    // one pixel is done and 0x03 asks for 4 where 3 remain. With both origin bits set, the
    // top-left message wins. An image with a zero side needs no data, and "sound" shows that bytes
    // after the last pixel, here 0xFF, are accepted.
    const std::vector<Damage> damages = {
        {"header", Bytes(10, 0), "Error: %s truncated (cannot read header)\n"},
        {"type", plain(9, 2, 2, 8, 4), "Error: %s has unsupported TGA type (9)\n"},
        {"depth", plain(2, 2, 2, 16, 8), "Error: %s has unsupported pixel depth (16)\n"},
        {"grey8", plain(3, 2, 2, 8, 4), "Error: %s has unsupported pixel depth (8)\n"},
        {"topleft", plain(2, 2, 2, 24, 12, 0x20),
         "Error: %s has top-left origin. Only bottom-left origin supported.\n"},
        {"rletopleft", rle(2, 2, 24, {0x83, 1, 2, 3}, 0, 0x20),
         "Error: %s has top-left origin. Only bottom-left origin supported.\n"},
        {"rletopright", rle(2, 2, 24, {0x83, 1, 2, 3}, 0, 0x30),
         "Error: %s has top-left origin. Only bottom-left origin supported.\n"},
        {"rightleft", plain(2, 2, 2, 24, 12, 0x10),
         "Error: %s has right-to-left origin. Only left-to-right origin supported.\n"},
        {"rlerightleft", rle(2, 2, 24, {0x83, 1, 2, 3}, 0, 0x10),
         "Error: %s has right-to-left origin. Only left-to-right origin supported.\n"},
        {"short", plain(2, 2, 2, 32, 15), "Error: %s truncated: expected 34 bytes, got 33\n"},
        {"mapshort", with_unused_colormap(plain(2, 2, 2, 32, 15)),
         "Error: %s truncated: expected 49 bytes, got 48\n"},
        {"maprle", with_unused_colormap(rle(3, 1, 24, {0x81, 1, 2, 3, 0x00, 4, 5, 6})), ""},
        {"run", rle(2, 2, 24, {0x84, 1, 2, 3}), "Error %s: invalid RLE packet run (count=5)\n"},
        {"rawrun", rle(2, 2, 24, {0x00, 1, 2, 3, 0x03, 4, 5, 6}),
         "Error %s: invalid RLE packet run (count=4)\n"},
        {"value", rle(2, 2, 24, {0x81, 1, 2, 3, 0x81, 4}), "Error %s: truncated RLE pixel data\n"},
        {"raw", rle(2, 2, 24, {0x02, 1, 2, 3, 4, 5, 6, 7, 8}),
         "Error: %s truncated: cannot skip raw RLE data\n"},
        {"between", rle(2, 2, 24, {0x82, 1, 2, 3}), "Error %s: truncated RLE packet header\n"},
        {"empty", rle(2, 2, 24, {}), "Error %s: truncated RLE packet header\n"},
        {"nodepth", rle(2, 2, 4, {0x83}), "Error %s: truncated RLE pixel data\n"},
        {"zero", plain(2, 0, 0, 24, 0), ""},
        {"zerorle", rle(0, 7, 32, {}), ""},
        {"sound", rle(2, 2, 32, {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x81, 9, 9, 9, 9, 0xFF}, 5), ""},
    };
    TempFolder game;
    game.make_folder("textures");
    std::string expected;
    int refused = 0;
    for (const Damage& damage : damages) {
        // One file per folder: the folders' listing order then does not matter.
        const std::string relative = std::string("textures/") + damage.name + "/x.tga";
        game.write(relative, damage.bytes);
        std::string message = damage.message;
        // An empty message adds nothing to the expected errors or to the refusals, so an accepted
        // file that drew a message would fail both comparisons.
        if (!message.empty()) {
            message.replace(message.find("%s"), 2, "./" + relative);
            ++refused;
        }
        expected += message;
    }
    const ToolResult result = run_tool(game.path(), {"-scantga"});
    // Refused files are part of the total as well.
    EXPECT_EQ(result.out, tga_count(static_cast<int>(damages.size()), refused));
    EXPECT_EQ(sorted_lines(result.err), sorted_lines(expected));
    EXPECT_EQ(result.status, 0);
}

TEST(ScanTga, FolderLinkToAnAncestorIsNotWalkedAgain) {
    TempFolder game;
    game.write("textures/a/x.tga", tga_bytes(solid_tga(1, 1, {1, 2, 3})));
    game.write("textures/a/b/y.tga", Bytes(3, 0));
    // Link targets are relative to the folder that holds the link, so both links lead back to
    // textures. If they were followed, x.tga and y.tga would be met again under longer paths and
    // the count would exceed 2.
    std::filesystem::create_directory_symlink("../..", game.path() / "textures/a/b/up");
    std::filesystem::create_directory_symlink("..", game.path() / "textures/a/self");
    const ToolResult result = run_tool(game.path(), {"-scantga"});
    EXPECT_EQ(result.out, tga_count(2, 1));
    EXPECT_EQ(result.err, "Error: ./textures/a/b/y.tga truncated (cannot read header)\n");
}

TEST(Scans, StartFolderThatCannotBeListedGivesTwoZeros) {
    SKIP_UNLESS_SUPPORTED(Needs::unreadable_folders);
    TempFolder work;
    // Each scan has something to find here: a TGA too short for its header, an image that uses
    // alpha and a section without a TGA. The zeros below can then only mean that the listing
    // failed.
    work.write("game/textures/a.tga", Bytes(3, 0));
    work.write("game/b.tga", alpha_image({{100, 0}}));
    work.write("game/textureinfo.ini", std::string("[gone]\n"));
    const auto game = work.path() / "game";
    using std::filesystem::perms;
    // Searchable but not readable: the textures probe works, the listing does not.
    std::filesystem::permissions(
        game, perms::owner_write | perms::owner_exec | perms::group_exec | perms::others_exec);
    // Gives the rights back however the test ends, a skip included. It is declared after the
    // temporary folder and so destroyed before it, when the folder must be readable again to be
    // removed.
    struct Restore {
        std::filesystem::path folder;
        ~Restore() { std::filesystem::permissions(folder, perms::owner_all); }
    } restore{game};
    const std::vector<std::pair<const char*, std::string>> scans = {
        {"-scantga", tga_count(0, 0)},
        {"-scanini", "0 INI entries, 0 missing TGAs\n"},
        {"-scanalpha", alpha_count(0, 0)},
    };
    for (const auto& [scan, count_line] : scans) {
        SCOPED_TRACE(scan);
        const ToolResult result = run_tool(work.path(), {scan, "game"}, drop_permission_override);
        // Two TGAs with one refused is what a successful listing gives, so the mode bits did not
        // apply. The -scantga case stands first in the list, which lets this skip come before the
        // other scans are judged.
        if (result.out == tga_count(2, 1)) {
            GTEST_SKIP() << "the permission override could not be given up";
        }
        EXPECT_EQ(result.out, count_line);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(ScanIni, SubfoldersFirstThenTheFolderOwnFile) {
    TempFolder game;
    game.write("textureinfo.ini", std::string("[top]\n"));
    // One byte is no valid TGA, but this scan looks only for a file at the path and does not read
    // it.
    game.write("top.tga", Bytes(1, 0));
    game.write("textures/textureinfo.ini", std::string("[mid]\n"));
    game.write("textures/e1/textureinfo.ini", std::string("[deep]\n"));
    game.write("textures/e1/deep.tga", Bytes(1, 0));
    const ToolResult result = run_tool(game.path(), {"-scanini"});
    // Compared unsorted, which is possible because no folder here has more than one subfolder; the
    // order is therefore the walk's own, deepest first.
    EXPECT_EQ(result.out,
              "Scanning ./textures/e1/textureinfo.ini\n"
              "Scanning ./textures/textureinfo.ini\n"
              "Scanning ./textureinfo.ini\n"
              "3 INI entries, 1 missing TGAs\n");
    EXPECT_EQ(result.err,
              "Missing TGA for INI entry: [mid] in ./textures/textureinfo.ini (expected "
              "./textures/mid.tga)\n");
    // Unlike the TGA scan, this one ends with 1 when something is missing.
    EXPECT_EQ(result.status, 1);
}

TEST(ScanIni, EntriesPresentAndMissing) {
    TempFolder game;
    game.write("textures/wall1.tga", Bytes(1, 0));
    game.make_folder("textures/door.tga");  // anything at the path counts as present
    const std::string long_name(70, 'n');
    // A section name is cut to 63 characters before its file is looked for, so the 70-character
    // section finds this one.
    game.write("textures/" + long_name.substr(0, 63) + ".tga", Bytes(1, 0));
    // Eight lines count as entries: wall1 twice, wall2 twice, wall3 without its closing bracket,
    // door before a carriage return, the long name, and "sp ace" without a final newline. The
    // empty brackets and the indented section do not count.
    game.write("textures/textureinfo.ini",
               "; comment\n"
               "Flags=1\n"
               "[wall1]\n"
               "Flags=1\n"
               "[]\n"
               "[wall2]\n"
               " [indented]\n"
               "[wall3\n"
               "[wall1] ; note\n"
               "[door]\r\n"
               "[wall2]\n"
               "[" +
                   long_name +
                   "]\n"
                   "[sp ace]");
    const ToolResult result = run_tool(game.path(), {"-scanini"});
    EXPECT_EQ(result.out,
              "Scanning ./textures/textureinfo.ini\n"
              "8 INI entries, 4 missing TGAs\n");
    const auto missing = [](const std::string& name) {
        return "Missing TGA for INI entry: [" + name +
               "] in ./textures/textureinfo.ini (expected ./textures/" + name + ".tga)\n";
    };
    // The messages follow the order of the file, and a section that occurs twice is reported
    // twice.
    EXPECT_EQ(result.err,
              missing("wall2") + missing("wall3") + missing("wall2") + missing("sp ace"));
    EXPECT_EQ(result.status, 1);
}

TEST(ScanIni, LongLinesAreReadInPiecesOf255) {
    TempFolder game;
    // The first 255 characters form one line; the rest begins a line of its own.
    game.write("textures/textureinfo.ini", "[" + std::string(254, 'k') + "[tail]\n");
    const ToolResult result = run_tool(game.path(), {"-scanini"});
    EXPECT_EQ(result.out, "Scanning ./textures/textureinfo.ini\n2 INI entries, 2 missing TGAs\n");
    const std::string ini = " in ./textures/textureinfo.ini (expected ./textures/";
    const std::string k63(63, 'k');
    EXPECT_EQ(result.err, "Missing TGA for INI entry: [" + k63 + "]" + ini + k63 +
                              ".tga)\nMissing TGA for INI entry: [tail]" + ini + "tail.tga)\n");
    EXPECT_EQ(result.status, 1);
}

// Editors that save UTF-8 may start the file with a byte-order mark: the first section
// still counts.
TEST(ScanIni, ByteOrderMarkIsSkipped) {
    TempFolder game;
    game.write("textures/wall1.tga", Bytes(1, 0));
    // The bracket is no hex digit and so ends the last escape. If the mark were kept, the first
    // line would not begin with a bracket: one entry and none missing would be counted.
    game.write("textures/textureinfo.ini", std::string("\xEF\xBB\xBF[gone]\n[wall1]\n"));
    const ToolResult result = run_tool(game.path(), {"-scanini"});
    EXPECT_EQ(result.out, "Scanning ./textures/textureinfo.ini\n2 INI entries, 1 missing TGAs\n");
    EXPECT_EQ(result.err,
              "Missing TGA for INI entry: [gone] in ./textures/textureinfo.ini (expected "
              "./textures/gone.tga)\n");
    EXPECT_EQ(result.status, 1);
}

TEST(ScanIni, NothingMissingEndsWithZero) {
    TempFolder game;
    game.write("textures/e1/wall1.tga", Bytes(1, 0));
    game.write("textures/e1/textureinfo.ini", std::string("[wall1]\nFlags=3\n"));
    game.make_folder("textures/e2/textureinfo.ini");  // a folder of that name has no entries
    const ToolResult result = run_tool(game.path(), {"-scanini"});
    // Whether the folder named textureinfo.ini is announced depends on the platform opening
    // folders as files; it adds no entry either way. The lines are sorted because e1 and e2 may be
    // listed in either order.
    EXPECT_EQ(sorted_lines(result.out),
              sorted_lines("Scanning ./textures/e1/textureinfo.ini\n" +
                           where_folders_open_as_files("Scanning ./textures/e2/textureinfo.ini\n") +
                           "1 INI entries, 0 missing TGAs\n"));
    // Sorting loses the position of the count line, so it is checked here to be the last; it has
    // 30 characters with its newline.
    EXPECT_EQ(result.out.substr(result.out.size() - 30), "1 INI entries, 0 missing TGAs\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST(ScanIni, FolderLinkToAnAncestorIsNotWalkedAgain) {
    TempFolder game;
    game.write("textures/e1/textureinfo.ini", std::string("[gone]\n"));
    // The link leads from e1 back to the game folder. Following it would reach the same
    // textureinfo.ini again and count [gone] more than once.
    std::filesystem::create_directory_symlink("../..", game.path() / "textures/e1/up");
    const ToolResult result = run_tool(game.path(), {"-scanini"});
    EXPECT_EQ(result.out,
              "Scanning ./textures/e1/textureinfo.ini\n1 INI entries, 1 missing TGAs\n");
    EXPECT_EQ(result.status, 1);
}

TEST(ScanAlpha, ListsOnlyThirtyTwoBitImagesThatUseAlpha) {
    // 60 + 2 + 38 = 100 pixels, of which the last 40 are semi-transparent: both the raw packet and
    // the second run have to be read for that.
    std::vector<uint8_t> rle_stream;
    append_run(rle_stream, 60, {1, 2, 3, 255});
    append_raw(rle_stream, {{1, 2, 3, 100}, {1, 2, 3, 200}});
    append_run(rle_stream, 38, {1, 2, 3, 50});
    std::vector<uint8_t> opaque_rle;
    append_run(opaque_rle, 100, {1, 2, 3, 255});
    struct Image {
        const char* folder;
        Bytes bytes;
        const char* semi;  // nullptr when the image is not listed
    };
    // An alpha from 2 to 253 counts as semi-transparent, as "edges" with 1 and 254 and "bounds"
    // with 2 and 253 show. Ten such pixels in a hundred give YES, nine give NO. An image is listed
    // once any alpha differs from 255, so "cutout" appears with NO. The grey image is left out
    // although its filler alpha is 0x40, and images with a zero side pass without a message.
    const std::vector<Image> images = {
        {"rgb", tga_bytes(solid_tga(10, 10, {1, 2, 3})), nullptr},
        {"grey32", plain(3, 2, 2, 32, 16), nullptr},
        {"opaque", alpha_image({{100, 255}}), nullptr},
        {"ten", alpha_image({{10, 128}, {90, 255}}), "YES"},
        {"nine", alpha_image({{9, 128}, {91, 255}}), "NO"},
        {"cutout", alpha_image({{50, 0}, {50, 255}}), "NO"},
        {"edges", alpha_image({{50, 1}, {50, 254}}), "NO"},
        {"bounds", alpha_image({{5, 2}, {5, 253}, {90, 255}}), "YES"},
        {"rle", rle(10, 10, 32, rle_stream, 5), "YES"},
        {"mapped", with_unused_colormap(alpha_image({{9, 128}, {91, 255}})), "NO"},
        {"mappedrle", with_unused_colormap(rle(10, 10, 32, opaque_rle)), nullptr},
        {"badrle", rle(10, 10, 32, {0xFF, 1, 2, 3, 0}), nullptr},
        {"zero", rle(0, 10, 32, {}), nullptr},
        {"zeroplain", plain(2, 10, 0, 32, 0), nullptr},
    };
    TempFolder game;
    game.make_folder("textures");
    std::vector<std::string> listed;
    int semi = 0;
    for (const Image& image : images) {
        const std::string path = std::string("textures/") + image.folder + "/img.tga";
        game.write(path, image.bytes);
        if (image.semi != nullptr) {
            listed.push_back("./" + path + " : alpha=YES, semi=" + image.semi);
            semi += std::string(image.semi) == "YES" ? 1 : 0;
        }
    }
    const ToolResult result = run_tool(game.path(), {"-scanalpha"});
    expect_listing(result.out, listed, alpha_count(static_cast<int>(listed.size()), semi));
    // The one broken stream is reported: 0xFF asks for a run of 128 where the image has 100
    // pixels. The other images left out of the listing give no message.
    EXPECT_EQ(result.err, "Skipping ./textures/badrle/img.tga: invalid RLE packet run count 128\n");
    EXPECT_EQ(result.status, 0);
}

TEST(ScanAlpha, BrokenStreamsAreSkippedWithTheirOwnMessage) {
    // The 2x2 images need 4 pixels of 4 bytes. 0x84 asks for 5 pixels; 0x80 gives one and then the
    // stream ends; 0x81 has 3 of its 4 value bytes; 0x03 has 8 of its 16 raw bytes. The plain
    // image lacks its last byte, and 17 bytes are one short of a header.
    const std::vector<std::pair<Bytes, const char*>> cases = {
        {rle(2, 2, 32, {0x84, 1, 2, 3, 4}), "Skipping %s: invalid RLE packet run count 5\n"},
        {rle(2, 2, 32, {0x80, 1, 2, 3, 4}), "Skipping %s: truncated RLE packet header\n"},
        {rle(2, 2, 32, {0x81, 1, 2, 3}), "Skipping %s: truncated RLE pixel data\n"},
        {rle(2, 2, 32, {0x03, 1, 2, 3, 4, 5, 6, 7, 8}), "Skipping %s: truncated raw RLE data\n"},
        {plain(2, 2, 2, 32, 15), "Error %s truncated: cannot read pixel data\n"},
        {Bytes(17, 0), "Error: %s truncated (cannot read header)\n"},
    };
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(message);
        // A new folder for each case, so a run sees a single file and its message can be compared
        // exactly.
        TempFolder game;
        game.write("textures/x.tga", bytes);
        const ToolResult result = run_tool(game.path(), {"-scanalpha"});
        std::string expected = message;
        expected.replace(expected.find("%s"), 2, "./textures/x.tga");
        // A file that cannot be analysed is left out of both counts.
        EXPECT_EQ(result.out, alpha_count(0, 0));
        EXPECT_EQ(result.err, expected);
        EXPECT_EQ(result.status, 0);
    }
}

TEST(ScanAlpha, EntryWithoutStatusStillGoesToTheAnalysis) {
    SKIP_UNLESS_SUPPORTED(Needs::symbolic_links);  // a link that leads nowhere has no status
    TempFolder game;
    game.make_folder("textures");
    std::filesystem::create_symlink("absent", game.path() / "textures/dangling.TGA");
    // The extension is tested before the file is opened, so this dangling link gives no message
    // while the .TGA one does.
    std::filesystem::create_symlink("absent", game.path() / "textures/dangling.txt");
    game.write("textures/loop/a.tga", alpha_image({{100, 0}}));
    // Leads back to the game folder; if it were walked, a.tga would be listed a second time.
    std::filesystem::create_directory_symlink("../..", game.path() / "textures/loop/up");
    const ToolResult result = run_tool(game.path(), {"-scanalpha"});
    EXPECT_EQ(result.out, "./textures/loop/a.tga : alpha=YES, semi=NO\n" + alpha_count(1, 0));
    // The TGA scan passes over a link like this in silence, whereas here it is opened and the
    // failure reported. The status still stays 0.
    EXPECT_EQ(result.err, "Error: cannot open ./textures/dangling.TGA\n");
    EXPECT_EQ(result.status, 0);
}
