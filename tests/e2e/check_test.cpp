// SPDX-License-Identifier: GPL-2.0-or-later
// walsmith-check run as a program: its report, its JSON, its exit status, and that it leaves
// the game folder as it found it.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/platform_expectations.h"
#include "support/run_tool.h"
#include "support/texture_tree_builder.h"
#include "support/tga_builder.h"
#include "support/wal_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

// Runs walsmith-check inside temporary game folders and compares its output, error text and exit
// status with expected ones. Each test fills a TempFolder, usually through TextureTreeBuilder, and
// calls run_check, which passes the arguments and an optional setup function on to run_named_tool.
// The statuses expected are 0 for no error, even with warnings, 1 for at least one error finding,
// and 2 for a bad command line or game folder. Where findings come from several files the lines
// are mostly sorted first, because the walk order depends on the platform. The constants at the
// top hold the messages that more than one test expects.
ToolResult run_check(const fs::path& folder, const std::vector<std::string>& args,
                     void (*setup)() = nullptr) {
    return run_named_tool("walsmith-check", folder, args, setup);
}

// Every file below `folder` with its bytes and modification time.
using TreeState = std::map<std::string, std::pair<std::vector<uint8_t>, fs::file_time_type>>;
// The map is keyed by path, so two states compare equal whatever order the iterator lists entries
// in. A file that was added, removed, rewritten or merely touched makes them differ.
TreeState tree_state(const fs::path& folder) {
    TreeState state;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Folders are entered too, with no bytes but with their own time, so an empty folder that
        // appears or vanishes is also noticed. Only regular files are read.
        state[entry.path().string()] = {
            entry.is_regular_file() ? read_file(entry.path()) : std::vector<uint8_t>{},
            entry.last_write_time()};
    }
    return state;
}

// An otherwise ordinary solid 8 x 8 image whose descriptor alone is changed, so that the row order
// is the one reason for refusing it.
std::vector<uint8_t> top_left_tga() {
    TgaImage image = solid_tga(8, 8, {1, 2, 3});
    image.header.descriptor = kTgaTopLeft;
    return tga_bytes(image);
}

// Meant as the setup argument of run_check. Root may open files whatever their mode bits say,
// which would defeat a test of unreadable files. Taking a capability out of the bounding set keeps
// a program started afterwards from gaining it, so this has to run before the tool is executed.
// The results of prctl are not looked at: dropping needs a privilege of its own, and the caller
// judges by the report whether it worked.
void drop_permission_override() {
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    // Needed as well as the first: this capability by itself is enough to read any file.
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
}

// The quotes here are plain ones, so this text fits the line report only; the JSON test spells out
// its escaped form.
const std::string kUpperCase =
    "name \"base/Sign\" holds upper case (\"S\"): editors and compilers often write names in "
    "lower case, and a Linux server, which tells case apart, then finds no file";
// Built from kUpperCase while the program starts, so it must stay below it: constants of one file
// are initialised from top to bottom.
const std::string kNameWarning =
    "game/textures/base/Sign.tga: warning: " + kUpperCase + " [name-characters]\n";
// Free of quotes and backslashes, so the same text serves in the line report and, unescaped, in
// the JSON message.
const std::string kTopLeft =
    "the converter refuses it: stored top row first (top-left origin), it would come out upside "
    "down; walsmith -fixtga turns it round";
const std::string kRefusal = "game/textures/base/Sign.tga: error: " + kTopLeft + " [tga-refused]\n";

}  // namespace

TEST(Check, CleanTreeGivesNoFindingAndStatusZero) {
    TempFolder folder;
    const TextureTreeBuilder tree(folder);
    tree.converted("base/wall");
    tree.converted("base/sub/floor_1");
    // The comment, the blank line and a section that names an existing TGA must all pass without a
    // finding.
    tree.write("base/textureinfo.ini", "; numbers\n[wall]\nFlags=8\n\nValue=2\n");
    const ToolResult text = run_check(folder.path(), {"game"});
    EXPECT_EQ(text.out, "0 errors, 0 warnings\n");
    // The note about the missing palette goes to the error stream and leaves the status at 0, so
    // it is no finding.
    EXPECT_EQ(text.err, kCheckWithoutPalette);
    EXPECT_EQ(text.status, 0);
    const ToolResult json = run_check(folder.path(), {"-json", "game"});
    EXPECT_EQ(json.out,
              "{\n  \"game\": \"game\",\n  \"findings\": [],\n  \"errors\": 0,\n  \"warnings\": "
              "0\n}\n");
    // In JSON mode the note still stays out of the standard output, which therefore remains one
    // whole JSON document.
    EXPECT_EQ(json.err, kCheckWithoutPalette);
    EXPECT_EQ(json.status, 0);
}

TEST(Check, ReportLinesThenCountsAndTheStatus) {
    struct Case {
        const char* what;
        const char* game;
        // Fills the fresh tree of one case; it runs before the tool is started.
        std::function<void(const TextureTreeBuilder&)> build;
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    // Each case expects the exact report. The first shows one file giving two findings, the
    // warning about its name before the error, and the last three show that warnings alone leave
    // the status at 0.
    const std::vector<Case> cases = {
        {"an error and a warning",
         "game",
         [](const TextureTreeBuilder& t) { t.write("base/Sign.tga", top_left_tga()); },
         {"game"},
         kNameWarning + kRefusal + "1 error, 1 warning\n",
         1},
        {"warnings alone",
         "game",
         [](const TextureTreeBuilder& t) { t.tga("base/wall"); },
         {"game"},
         "game/textures/base/wall.tga: warning: has no WAL yet: a conversion with walsmith makes "
         "it [tga-without-wal]\n0 errors, 1 warning\n",
         0},
        {"a WAL older than its TGA by the modification times",
         "game",
         [](const TextureTreeBuilder& t) {
             t.converted("base/old");
             // Moves only this WAL back behind its TGA. The pair called new keeps its times and
             // must not be reported.
             t.set_age("base/old.wal", -3600);
             t.converted("base/new");
         },
         {"game"},
         "game/textures/base/old.wal: warning: is older than its TGA: convert it again to ship the "
         "current picture [wal-stale]\n0 errors, 1 warning\n",
         0},
        {"the game folder found as the converter finds it, a Quake II one",
         "baseq2",
         [](const TextureTreeBuilder& t) {
             // The section in the ini file needs a TGA of this name, or it would give a finding of
             // its own.
             t.converted("base/lava");
             // 1032 is 0x408, that is 0x400 + 0x8. Quake II's flags end at 0x3FF = 1023, so 0x8 is
             // accepted and the message names 0x400 alone.
             t.write("base/textureinfo.ini", "[lava]\nFlags=1032\n");
         },
         {},
         "baseq2/textures/base/textureinfo.ini:2: warning: \"Flags=1032\": 0x400 is outside "
         "Quake II's surface flags (0x3FF), which Quake II ignores or misreads; a conversion with "
         "-q2flags clears it [q2-flags]\n0 errors, 1 warning\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for every case, so that files of one case cannot add findings to the next.
        TempFolder folder;
        const TextureTreeBuilder tree(folder, c.game);
        c.build(tree);
        const ToolResult result = run_check(folder.path(), c.args);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, kCheckWithoutPalette);
        EXPECT_EQ(result.status, c.status);
    }
}

TEST(Check, JsonDocumentWithEscapedTexts) {
    TempFolder folder;
    const TextureTreeBuilder tree(folder);
    tree.write("base/Sign.tga", top_left_tga());
    tree.write("base/textureinfo.ini", "[Sign]\nFlags = 8\nValue=\\8\n");
    const ToolResult result = run_check(folder.path(), {"-json", "game"});
    // Compared whole, so the order of the findings and of the keys counts. The "line" key appears
    // only for the ini findings; those about the TGA have no line to give. The three errors are
    // the refused TGA and the two ini lines.
    EXPECT_EQ(
        result.out,
        "{\n"
        "  \"game\": \"game\",\n"
        "  \"findings\": [\n"
        "    {\"code\": \"name-characters\", \"level\": \"warning\", \"path\": "
        "\"game/textures/base/Sign.tga\", \"message\": \"name \\\"base/Sign\\\" holds upper case "
        "(\\\"S\\\"): editors and compilers often write names in lower case, and a Linux server, "
        "which tells case apart, then finds no file\"},\n"
        "    {\"code\": \"tga-refused\", \"level\": \"error\", \"path\": "
        "\"game/textures/base/Sign.tga\", \"message\": \"" +
            kTopLeft +
            "\"},\n"
            "    {\"code\": \"ini-ignored-line\", \"level\": \"error\", \"path\": "
            "\"game/textures/base/textureinfo.ini\", \"line\": 2, \"message\": \"\\\"Flags = 8\\\" "
            "is "
            "ignored: the converter reads only lines that start with \\\"Flags=\\\"\"},\n"
            "    {\"code\": \"ini-number\", \"level\": \"error\", \"path\": "
            "\"game/textures/base/textureinfo.ini\", \"line\": 3, \"message\": "
            "\"\\\"Value=\\\\8\\\": "
            "no number after \\\"Value=\\\"; the converter ignores the line\"}\n"
            "  ],\n"
            "  \"errors\": 3,\n"
            "  \"warnings\": 1\n"
            "}\n");
    EXPECT_EQ(result.err, kCheckWithoutPalette);
    EXPECT_EQ(result.status, 1);
}

TEST(Check, FilesThatCannotBeReadAreErrorsWithTheSystemsReason) {
    SKIP_UNLESS_SUPPORTED(Needs::permission_bits);
    TempFolder folder;
    const TextureTreeBuilder tree(folder);
    tree.converted("base/wall");
    tree.converted("base/floor");
    // Writing the WAL again gives its path, which the permission call below needs.
    const auto wal = tree.write("base/wall.wal", numbered_wal(converted_header("base/wall")));
    const auto ini = tree.write("base/textureinfo.ini", "[wall]\n");
    const auto tga = folder.path() / "game/textures/base/floor.tga";
    // The permissions go last, after all the writing, since a file without them could no longer be
    // opened to be filled.
    fs::permissions(wal, fs::perms::none);
    fs::permissions(ini, fs::perms::none);
    fs::permissions(tga, fs::perms::none);
    const ToolResult result = run_check(folder.path(), {"game"}, drop_permission_override);
    // The tree is in order apart from its permissions. A report without findings therefore means
    // that the tool could still open the files, as root does with its override, and the test is
    // skipped instead of failing.
    if (result.out == "0 errors, 0 warnings\n") {
        GTEST_SKIP() << "the permission override could not be given up";
    }
    // One error for each closed file and nothing more: a file that cannot be read gives no further
    // findings about its contents or its partner.
    EXPECT_EQ(sorted_lines(result.out),
              sorted_lines("game/textures/base/wall.wal: error: cannot be opened: Permission "
                           "denied; an engine running as this user cannot load it either "
                           "[wal-unreadable]\n"
                           "game/textures/base/floor.tga: error: the converter cannot open it: "
                           "Permission denied [tga-refused]\n"
                           "game/textures/base/textureinfo.ini: error: cannot be opened: "
                           "Permission denied; the converter gives the folder's textures no "
                           "numbers [ini-unreadable]\n"
                           "3 errors, 0 warnings\n"));
    EXPECT_EQ(result.status, 1);
}

TEST(Check, CommandLineAndGameFolderErrorsGiveStatusTwo) {
    TempFolder folder;
    // The path exists but is a plain file, and it must give the same message as a folder that is
    // not there.
    folder.write("game/textures", std::string("a file, not a folder"));
    folder.make_folder("empty");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string see =
        "See " + program_name("walsmith-check") + " -h or --help for usage information.\n";
    // In the -skip case the first code is valid and the second differs from a real one by a single
    // capital, so codes are matched by case and only the wrong one is quoted. The two -scale cases
    // differ in kind: 3 is a number outside the allowed set, x2 is no number at all, and each has
    // its own message.
    const std::vector<Case> cases = {
        {{"-scantga"}, "Error: unknown option -scantga\n" + see},
        {{"-only"}, "Error: -only requires a comma-separated list of finding codes.\n"},
        {{"-skip", "tga-refused,name-too-Long", "game"},
         "Error: -skip: unknown finding code \"name-too-Long\"; the codes are name-too-long, "
         "name-collision, name-characters, texture-at-top, tga-refused, png-refused, "
         "png-beside-tga, alpha-mostly-transparent, opaque-index-255, tga-without-wal, "
         "wal-without-tga, wal-stale, "
         "wal-unreadable, wal-short, wal-dimensions, wal-mip-order, wal-size, "
         "wal-name-unterminated, wal-name-mismatch, wal-not-multiple-of-8, image-smaller, "
         "image-aspect, animation-missing, animation-name-too-long, animation-sizes, "
         "animation-open, q2-flags, "
         "ini-unreadable, ini-missing-tga, ini-duplicate, ini-ignored-line, ini-unknown-line, "
         "ini-number.\n"},
        {{"a", "b"}, "Error: more than one game folder given: a and b\n"},
        {{"-scale", "3", "game"}, "Error: -scale value 3 is not 2, 4 or 8.\n"},
        {{"-scale", "x2"}, "Error: -scale requires a value 2, 4 or 8, got 'x2'.\n"},
        {{"nowhere"}, "Error: could not find textures folder at nowhere/textures\n"},
        {{"game"}, "Error: could not find textures folder at game/textures\n"},
        {{},
         "Error: could not find textures folder (main/textures or baseq2/textures).\n"
         "Run this tool from your Kingpin/Quake2 folder,\n"
         "or pass a path like \"kingpin\\main\" or \"quake2\\baseq2\".\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        // The case without arguments runs in the folder called empty, where the search for
        // main/textures or baseq2/textures finds nothing. For the others the empty name adds
        // nothing to the path, so they run in the temporary folder itself.
        const ToolResult result =
            run_check(folder.path() / (c.args.empty() ? "empty" : ""), c.args);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        // Status 2 keeps a run that could not check anything apart from one that found errors,
        // which gives 1.
        EXPECT_EQ(result.status, 2);
    }
}

// The palette options of a conversion run are taken, and refused together as it refuses them,
// after the game folder is settled.
TEST(Check, TakesThePaletteOptions) {
    TempFolder folder;
    const TextureTreeBuilder tree(folder);
    tree.converted("base/wall");
    for (const char* option : {"-q2palette", "-kppalette"}) {
        SCOPED_TRACE(option);
        const ToolResult result = run_check(folder.path(), {option, "game"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "0 errors, 0 warnings\n");
        // Either option supplies a palette, so the note that the other tests expect on the error
        // stream must be gone.
        EXPECT_EQ(result.err, "");
    }
    const ToolResult both = run_check(folder.path(), {"-q2palette", "-kppalette", "game"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.out, "");
    EXPECT_EQ(both.err,
              "Error: -kppalette and -q2palette cannot be used together.\n"
              "Please specify only one palette option.\n");
    // Two mistakes in one command, the clashing options and the missing folder: only the folder is
    // reported, which fixes the order of the two checks.
    const ToolResult nowhere = run_check(folder.path(), {"-q2palette", "-kppalette", "nowhere"});
    EXPECT_EQ(nowhere.err, "Error: could not find textures folder at nowhere/textures\n");
}

TEST(Check, HelpNamesTheOptions) {
    TempFolder folder;
    const ToolResult result = run_check(folder.path(), {"-h"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.starts_with("Usage: " + program_name("walsmith-check") +
                                       " [options] [directory]\nChecks the game folder"))
        << result.out;
    // The two leading spaces and the trailing one tie each name to an entry of the option list, so
    // a mention in running text is not enough.
    for (const char* option : {"  -json ", "  -only <CODES> ", "  -skip <CODES> ", "  -errors ",
                               "  -scale <N> ", "  -q2palette ", "  -kppalette "}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option << "\n" << result.out;
    }
}

// The demo pack of the repository, as a modder would check it before and after converting.
TEST(Check, OnARealPackListsExactlyItsFindingsAndChangesNothing) {
    TempFolder folder;
    // fs::copy creates the textures folder itself but not a missing parent, so game must exist
    // before the copy.
    folder.make_folder("game");
    fs::copy(fs::path(WALSMITH_SOURCE_DIR) / "examples/demo/textures",
             folder.path() / "game/textures", fs::copy_options::recursive);
    // Taken after the copy and before the first check, so any difference found later is the work
    // of the check.
    const TreeState before = tree_state(folder.path());
    const std::string demo = "game/textures/demo/";
    // The glass is opaque (its translucency is its surface flag) and the grate a cutout of
    // alpha 0 and 255: neither is a finding.
    const std::vector<std::string> refused = {
        demo +
            "sign.tga: error: the converter refuses it: stored top row first (top-left "
            "origin), it would come out upside down; walsmith -fixtga turns it round "
            "[tga-refused]",
        demo +
            "broken.tga: error: the converter refuses it: cut short, the header calls for "
            "786 bytes and the file has 318; save it again from the image editor "
            "[tga-refused]",
    };
    // The brick's red averages to entry 255's own in its two smallest levels.
    const std::string brick_tga =
        demo +
        "brick.tga: warning: a conversion with walsmith gives index 255 to 10 pixels of the mip "
        "levels (none of level 0) where it is opaque: GL engines draw them as holes; convert it "
        "with -reserve255 or -perceptual, which keep index 255 for transparent pixels "
        "[opaque-index-255]";
    // The same 10 pixels as in brick_tga. Once a WAL exists the finding is about the WAL and no
    // longer about what a conversion would give.
    const std::string brick_wal =
        demo +
        "brick.wal: warning: 10 pixels of the mip levels (none of level 0) have index 255 where "
        "the TGA is opaque: GL engines draw them as holes; convert it again with -reserve255 or "
        "-perceptual, which keep index 255 for transparent pixels [opaque-index-255]";
    // Before the first conversion one line stands for the four TGAs without a WAL, at the end.
    const std::string folded =
        "game/textures: warning: no TGA has a WAL yet: a conversion with walsmith makes the WALs "
        "of the 4 that it accepts [tga-without-wal]\n2 errors, 2 warnings\n";
    // Which pixels get index 255 depends on the palette, so the brick's finding can be expected
    // only with a palette given.
    const ToolResult first = run_check(folder.path(), {"-q2palette", "game"});
    EXPECT_EQ(sorted_lines(first.out),
              sorted_lines(refused[0] + "\n" + refused[1] + "\n" + brick_tga + "\n" + folded));
    // Sorting loses the order of the lines, so this checks separately that the folded warning is
    // the last finding, directly before the counts.
    EXPECT_TRUE(first.out.ends_with("\n" + folded)) << first.out;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.status, 1);
    // Must come before the conversions below, which write WALs into the same folder.
    EXPECT_TRUE(tree_state(folder.path()) == before) << "the check changed the game folder";

    // Converts the pack with the given options and checks the result, always with the same palette
    // on both sides. The expected lines may be given in any order and include the one with the
    // counts.
    const auto check_converted = [&](const std::vector<std::string>& options,
                                     const std::vector<std::string>& expected) {
        SCOPED_TRACE(::testing::PrintToString(options));
        std::vector<std::string> args = {"-q2palette", "game"};
        args.insert(args.begin(), options.begin(), options.end());
        // The conversion gives 0 although the pack holds two TGAs that it refuses. A failure here
        // leaves only the lambda, so the test goes on with the next call.
        ASSERT_EQ(run_tool(folder.path(), args).status, 0);
        const ToolResult second = run_check(folder.path(), {"-q2palette", "game"});
        std::vector<std::string> lines = expected;
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(sorted_lines(second.out), lines);
        EXPECT_EQ(second.err, "");
        EXPECT_EQ(second.status, 1);
    };
    // This WAL stays in place for the call below, which expects the brick's warning to be gone; a
    // conversion that kept the old file would fail there.
    check_converted({}, {refused[0], refused[1], brick_wal, "2 errors, 1 warning"});
    // The remedy the finding names.
    check_converted({"-reserve255"}, {refused[0], refused[1], "2 errors, 0 warnings"});
}

TEST(Check, OnlySkipAndErrorsChooseWhatIsReportedCountedAndMadeTheStatus) {
    TempFolder folder;
    const TextureTreeBuilder tree(folder);
    tree.write("base/Sign.tga", top_left_tga());
    // Gives the ini section a TGA to name, so the ignored line is the only finding of that file.
    tree.converted("base/done");
    // The only TGA reported as unconverted. Sign.tga has no WAL either, but it is refused and gets
    // no such warning.
    tree.tga("base/wall");
    tree.write("base/textureinfo.ini", "[done]\nFlags = 8\n");
    const std::string unconverted =
        "game/textures/base/wall.tga: warning: has no WAL yet: a conversion with walsmith makes it "
        "[tga-without-wal]\n";
    const std::string ignored =
        "game/textures/base/textureinfo.ini:2: error: \"Flags = 8\" is ignored: the converter "
        "reads only lines that start with \"Flags=\" [ini-ignored-line]\n";
    struct Case {
        std::vector<std::string> args;
        std::string findings;  // in any order: the walk lists in the platform's order
        std::string counts;
        int status;
        // The report would show a finding that needs the palette, which the folder lacks.
        bool without_palette = false;
    };
    // The fifth case adds up its two -only lists and then takes tga-refused away again, which
    // leaves the ignored line. In the last one -errors and -only exclude each other, as
    // name-characters is a warning: nothing is reported and the status is 0 although the tree has
    // errors.
    const std::vector<Case> cases = {
        {{}, kNameWarning + kRefusal + unconverted + ignored, "2 errors, 2 warnings", 1, true},
        {{"-errors"}, kRefusal + ignored, "2 errors, 0 warnings", 1},
        {{"-only", "tga-without-wal,name-characters"},
         kNameWarning + unconverted,
         "0 errors, 2 warnings",
         0},
        {{"-skip", "tga-refused,ini-ignored-line"},
         kNameWarning + unconverted,
         "0 errors, 2 warnings",
         0,
         true},
        {{"-only", "tga-refused", "-only", "ini-ignored-line", "-skip", "tga-refused"},
         ignored,
         "1 error, 0 warnings",
         1},
        {{"-errors", "-only", "name-characters"}, "", "0 errors, 0 warnings", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("game");
        SCOPED_TRACE(::testing::PrintToString(args));
        const ToolResult result = run_check(folder.path(), args);
        EXPECT_EQ(sorted_lines(result.out), sorted_lines(c.findings + c.counts + "\n"));
        // Sorting would hide a counts line in the wrong place, so its position at the end is
        // checked by itself.
        EXPECT_TRUE(result.out.ends_with(c.counts + "\n")) << result.out;
        EXPECT_EQ(result.err, c.without_palette ? kCheckWithoutPalette : "");
        EXPECT_EQ(result.status, c.status);
    }

    // The same choice in JSON, with its counts.
    const ToolResult json =
        run_check(folder.path(), {"-json", "-skip", "name-characters", "-errors", "game"});
    // Here -skip removes the name warning and -errors the one about the unconverted TGA. The count
    // of warnings is 0, so it covers what is reported and not what was left out.
    EXPECT_EQ(json.out,
              "{\n  \"game\": \"game\",\n  \"findings\": [\n"
              "    {\"code\": \"tga-refused\", \"level\": \"error\", \"path\": "
              "\"game/textures/base/Sign.tga\", \"message\": \"" +
                  kTopLeft +
                  "\"},\n"
                  "    {\"code\": \"ini-ignored-line\", \"level\": \"error\", \"path\": "
                  "\"game/textures/base/textureinfo.ini\", \"line\": 2, \"message\": "
                  "\"\\\"Flags = 8\\\" is ignored: the converter reads only lines that start "
                  "with \\\"Flags=\\\"\"}\n"
                  "  ],\n  \"errors\": 2,\n  \"warnings\": 0\n}\n");
    EXPECT_EQ(json.status, 1);
}
