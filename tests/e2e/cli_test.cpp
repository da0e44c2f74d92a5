// SPDX-License-Identifier: GPL-2.0-or-later
// The front end as a user meets it: help, option errors, the order of the combination
// checks and the detection of the game folder, observed through the built binary.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/platform_expectations.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

// What standard error holds when no folder argument was given and none of the places searched has
// a textures folder. It is compared whole, so its three line ends count. Each doubled backslash is
// one backslash in the printed text. A run that was given a folder gets a different, one-line
// message.
const char* const kFolderError =
    "Error: could not find textures folder (main/textures or baseq2/textures).\n"
    "Run this tool from your Kingpin/Quake2 folder,\n"
    "or pass a path like \"kingpin\\main\" or \"quake2\\baseq2\".\n";

// Rebuilds the whole help text so that a run can be compared with it byte for byte. A change to an
// option's wording in the program has to be repeated here, spaces included. The date is a
// parameter because the last line of the text carries one.
std::string help_block(const std::string& date) {
    // One entry stands for one line of output, except the one that opens with a newline.
    // Neighbouring literals with no comma between them are joined by the compiler, as in "(no pink
    // " and "cutout).", so a comma added or lost there changes the number of lines without a
    // compile error.
    const std::vector<std::string> lines = {
        "Options:",
        "  -alphathresh <N>      : set alpha threshold (default 255).",
        "                          Pixels with alpha < N map to palette index 255 (transparent).",
        "  -alphathreshsemi <N>  : detect semi-transparent 32-bit TGAs.",
        "                          If any alpha in (0..N), ignore alpha for that texture (no pink "
        "cutout).",
        "  -onlyalpha            : use alpha channel only (ignore RGB images)",
        "  -skipalpha            : ignore alpha channel (RGB images only)",
        "  -skipini              : ignore textureinfo.ini completely",
        "  -onlyini              : convert only TGAs listed in textureinfo.ini (apply INI "
        "flags/contents)",
        "  -powerof2             : skip textures that are not power-of-two (e.g. 64x64, 128x256)",
        "  -q2flags              : only apply Quake II-compatible flags",
        "  -q2palette            : Use hardcoded Quake II palette",
        "  -kppalette            : Use hardcoded Kingpin palette",
        "  -deletedwal           : delete WALs corresponding to TGAs",
        "  -deletedwal_json      : delete .wal_json files corresponding to TGAs",
        "  -wal_json             : write per-texture .wal_json files next to the TGA",
        "  -scantga              : scan TGA header and report issues (no conversion)",
        "  -scanini              : scan textureinfo.ini for entries with no matching .tga (no "
        "conversion)",
        "  -scanalpha            : scan TGAs that have alpha and report whether alpha is "
        "semi-transparent",
        "  -fixtga               : attempt to repair TGA and overwrite file.",
        "  -skipoverwrite        : skip if .wal exists (default: overwrite existing .wal files)",
        "  -h, --help            : show this help message",
        "  -perceptual           : match colours by perceived difference (CIEDE2000), not RGB "
        "distance",
        "  -dither <N>           : error diffusion: carry N% (1-100) of each pixel's colour error "
        "on",
        "  -png                  : also convert .png files (a .tga of the same name wins)",
        "  -indexed              : convert 8-bit indexed TGAs and PNGs, keeping their palette "
        "indices",
        "  -scale <N>            : make each WAL 1/N (2, 4 or 8) of its source's width and height",
        "  -reserve255           : keep index 255 for transparent pixels (GL engines draw it as a",
        "                          hole): an opaque pixel takes the nearest of entries 0-254",
        "  -watch                : after the run, stay and convert each texture again when its",
        "                          source is saved or its textureinfo.ini section changes (also",
        "                          with -skipoverwrite), until Ctrl+C",
        "\nBy default, the tool auto-detects the textures folder:",
        "      Kingpin   main/textures",
        "      Quake II  baseq2/textures",
        "If run inside kingpin/main or quake2/baseq2, it will look for the local 'textures' "
        "subfolder.",
        "If no textures folder is found, the tool exits with an error.",
    };
    std::string text = "Usage: " + program_name() + " [options] [directory]\n";
    text += "If no directory is given, current directory is used.\n\n";
    // The line end is added here, which is why the entries have none of their own. The newline
    // that opens "\nBy default" therefore comes out as a blank line before that paragraph.
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    text += "\nCreated by MILOR on " + date + "\n";
    return text;
}

// The help block as printed now; a run that straddles midnight may show either date.
void expect_help(const std::string& printed, const std::string& before) {
    // Read after the run, while `before` was read ahead of it, so the date the program printed
    // must equal one of the two.
    const std::string after = today();
    // The later date is tried quietly first. Only if it does not fit is the earlier one asserted:
    // output printed just before midnight passes there, and a real difference in the text is
    // reported there as a readable diff.
    if (printed != help_block(after)) {
        EXPECT_EQ(printed, help_block(before));
    }
}

// The option is put in exactly as it was typed, so the cases also show that the program does not
// change its case or trim it.
std::string unknown_option(const std::string& option) {
    return "Unknown option: " + option + "\nSee " + program_name() +
           " -h or --help for usage information.\n";
}

// Smallest useful image: an 18-byte TGA header and 2 x 2 pixels of 3 bytes, 30 bytes in all. The
// figures in truncation() rest on this size.
std::vector<uint8_t> valid_tga() {
    return tga_bytes(solid_tga(2, 2, {1, 2, 3}));
}

// A 2x2 24-bit image one byte short of its pixel data.
std::vector<uint8_t> short_tga() {
    // Only the end is cut: the header still describes a 2x2 image, so the file should have 30
    // bytes and has 29.
    auto bytes = valid_tga();
    bytes.pop_back();
    return bytes;
}

// The two sizes are those of short_tga() and are written out, so this fits no other broken file.
// The path has to be given as the program prints it, with the root it found or was given in front,
// such as "./textures/b.tga".
std::string truncation(const std::string& path) {
    return "Error: " + path + " truncated: expected 30 bytes, got 29\n";
}

// One run and all that it must show. The cases are filled in by position, and `out` and `err` are
// both strings, so swapping them compiles and shows up only as a failing test.
struct RunCase {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

// Runs the cases one after another in the same folder, with nothing reset in between, so it suits
// runs that leave no files a later case would notice. The checks are EXPECT rather than ASSERT: a
// failing case does not keep the remaining ones from being run. Both streams are compared whole,
// so an extra message fails a case as surely as a missing one.
void expect_runs(const std::filesystem::path& folder, const std::vector<RunCase>& cases) {
    for (const RunCase& c : cases) {
        // Lasts until the end of this pass of the loop and puts the case's label into its failure
        // messages, which would otherwise all point at the same three lines below.
        SCOPED_TRACE(c.what);
        const ToolResult result = run_tool(folder, c.args);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.status);
    }
}

}  // namespace

// The folder stays empty, so status 0 and an empty error stream show that help is answered without
// a textures folder. "help" and "?" have no dash and could pass for a folder argument; they must
// be recognised before that.
TEST(CliHelp, EveryHelpWordPrintsTheBlockOutsideAGameFolder) {
    TempFolder folder;
    for (const char* word : {"-h", "--help", "?", "/?", "help"}) {
        SCOPED_TRACE(word);
        // Has to be read before the tool starts, and again for each word: expect_help() reads the
        // later date itself.
        const std::string date = today();
        const ToolResult result = run_tool(folder.path(), {word});
        expect_help(result.out, date);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(CliHelp, EndsTheRunWhereItStands) {
    TempFolder folder;
    {
        SCOPED_TRACE("messages of earlier options stay, later arguments are not examined");
        const std::string date = today();
        // Arguments are handled from left to right. -q2flags prints nothing and -skipini prints
        // one line before -h ends the run. Behind -h stand an unknown option and a repeated scan,
        // either of which would give status 1 if it were still examined.
        const ToolResult result = run_tool(
            folder.path(), {"-q2flags", "-skipini", "-h", "-bogus", "-scantga", "-scantga"});
        // Cuts off the line of -skipini by its length alone, without looking at it; the next check
        // makes sure that this was the text removed.
        expect_help(result.out.substr(std::string("Skipping textureinfo.ini\n").size()), date);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means "begins with". Including "Usage: " in the text shows that nothing is printed
        // between the message and the help.
        EXPECT_EQ(result.out.rfind("Skipping textureinfo.ini\nUsage: ", 0), 0u);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
    {
        SCOPED_TRACE("an unknown option before help fails");
        // The reverse order: the error comes first, so no help is printed and the status is 1.
        const ToolResult result = run_tool(folder.path(), {"-bogus", "-h"});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, unknown_option("-bogus"));
        EXPECT_EQ(result.status, 1);
    }
}

// If one of these runs got past parsing, kFolderError would turn up on its error stream, so an
// exact match of the option's own message also proves where the run stopped.
TEST(CliParse, ErrorsEndTheRunBeforeTheGameFolderIsLookedAt) {
    TempFolder folder;  // no game folder here: every run below stops earlier
    // Left without an ending because there are two: a missing value adds a full stop, a value that
    // is no number adds ", got '...'" with the text as typed.
    const std::string threshold = "Error: -alphathresh requires a numeric value 0-255";
    const std::string semi = "Error: -alphathreshsemi requires a numeric value 1-255";
    // Each of these three messages names the scan option that came second, not the one already
    // set. For -scanini -scantga the text is the one for -scantga, and a repeated -scantga gets
    // the same one.
    const std::string scantga = "Error -scantga cannot be combined with -scanini or -scanalpha.\n";
    const std::string scanini = "Error -scanini cannot be combined with -scantga or -scanalpha.\n";
    const std::string scanalpha =
        "Error -scanalpha cannot be combined with -scantga or -scanini.\n";
    // An option that takes a value consumes the next argument whatever it looks like: "-h" after
    // -alphathreshsemi is refused as a number and does not bring up help. Text that does not start
    // with a digit is refused, which covers "", " 5" and "-5". A number outside 1-100 for -dither,
    // or other than 2, 4 or 8 for -scale, has a message of its own and ends the run. Several cases
    // end in an unknown option on purpose: it stops the run right after parsing, so standard
    // output holds just the messages of the options before it.
    expect_runs(
        folder.path(),
        {
            {"threshold last", {"-alphathresh"}, "", threshold + ".\n", 1},
            {"semi last", {"-scantga", "-alphathreshsemi"}, "", semi + ".\n", 1},
            {"threshold letters", {"-alphathresh", "abc"}, "", threshold + ", got 'abc'.\n", 1},
            {"threshold negative", {"-alphathresh", "-5"}, "", threshold + ", got '-5'.\n", 1},
            {"threshold empty", {"-alphathresh", ""}, "", threshold + ", got ''.\n", 1},
            {"threshold blank first", {"-alphathresh", " 5"}, "", threshold + ", got ' 5'.\n", 1},
            {"semi help word", {"-alphathreshsemi", "-h"}, "", semi + ", got '-h'.\n", 1},
            {"semi negative", {"-alphathreshsemi", "-1"}, "", semi + ", got '-1'.\n", 1},
            {"unknown", {"-frobnicate"}, "", unknown_option("-frobnicate"), 1},
            {"case matters", {"-SCANTGA"}, "", unknown_option("-SCANTGA"), 1},
            {"a lone dash", {"folder", "-"}, "", unknown_option("-"), 1},
            {"scantga twice", {"-scantga", "-scantga"}, "", scantga, 1},
            {"second scan owns the message", {"-scanini", "-scantga"}, "", scantga, 1},
            {"scanini second", {"-scanalpha", "-scanini"}, "", scanini, 1},
            {"scanalpha second", {"-scantga", "-scanalpha", "-scanini"}, "", scanalpha, 1},
            {"first error wins", {"-bogus", "-alphathresh"}, "", unknown_option("-bogus"), 1},
            {"dither last", {"-dither"}, "", "Error: -dither requires a numeric value 1-100.\n", 1},
            {"dither letters",
             {"-dither", "lots"},
             "",
             "Error: -dither requires a numeric value 1-100, got 'lots'.\n",
             1},
            {"dither 0",
             {"-dither", "0"},
             "",
             "Error: -dither value 0 is out of range 1-100.\n",
             1},
            {"dither 101",
             {"-dither", "101", "-h"},
             "",
             "Error: -dither value 101 is out of range 1-100.\n",
             1},
            {"scale last", {"-scale"}, "", "Error: -scale requires a value 2, 4 or 8.\n", 1},
            {"scale letters",
             {"-scale", "x2"},
             "",
             "Error: -scale requires a value 2, 4 or 8, got 'x2'.\n",
             1},
            {"scale 1", {"-scale", "1"}, "", "Error: -scale value 1 is not 2, 4 or 8.\n", 1},
            {"scale 3", {"-scale", "3", "-h"}, "", "Error: -scale value 3 is not 2, 4 or 8.\n", 1},
            {"scale 16", {"-scale", "16"}, "", "Error: -scale value 16 is not 2, 4 or 8.\n", 1},
            {"scale says so",
             {"-scale", "8", "-y"},
             "Scale mode: each WAL is its source reduced 8 times in width and height\n",
             unknown_option("-y"),
             1},
            {"dither and perceptual say so",
             {"-perceptual", "-dither", "50", "-y"},
             "Perceptual mode: each colour takes the palette entry it looks nearest to "
             "(CIEDE2000)\nDithering: 50% of each pixel's colour error is carried on\n",
             unknown_option("-y"),
             1},
            {"earlier messages stay on stdout",
             {"-skipini", "-alphathresh", "5", "-deletedwal", "-deletedwal", "-nope"},
             "Skipping textureinfo.ini\nAlpha threshold set to 5\n"
             "Deleted mode: WALs corresponding to TGAs will be removed\n"
             "Deleted mode: WALs corresponding to TGAs will be removed\n",
             unknown_option("-nope"),
             1},
            {"every message of the table",
             {"-skipalpha", "-onlyalpha", "-skipini", "-onlyini", "-powerof2", "-q2flags",
              "-q2palette", "-kppalette", "-deletedwal_json", "-wal_json", "-skipoverwrite",
              "-fixtga", "-x"},
             "Alpha channel will be ignored (RGB only)\n"
             "Using alpha channel only (ignoring RGB)\n"
             "Skipping textureinfo.ini\n"
             "INI-only mode: textures will be generated from textureinfo.ini without "
             "pixel conversion\n"
             "Deleted mode: .wal_json sidecars corresponding to TGAs will be removed\n"
             "wal_json mode: will write per-texture .wal_json files for textures with "
             "textureinfo.ini metadata\n",
             unknown_option("-x"),
             1},
        });
}

// Since parsing succeeds, each run ends in the folder error with status 1. What was made of the
// value is visible only in the messages printed on the way.
TEST(CliParse, ThresholdValuesAsConvertedAndStored) {
    TempFolder folder;  // the run goes on past parsing and stops at the folder detection
    // Shows the number as converted but not yet clamped: 300 is echoed as 300, while the warning
    // about it goes to the error stream.
    const auto set = [](const std::string& value) {
        return "Alpha threshold set to " + value + "\n";
    };
    // Shows the value after correction. Zero and anything above 255 become 127, and unlike
    // -alphathresh this happens without a warning.
    const auto semi = [](const std::string& value) {
        return "Semi-alpha detection enabled: textures with alpha in (0.." + value +
               ") will ignore -alphathresh\n";
    };
    // Stands on the error stream ahead of the folder error, because it is issued during parsing.
    const auto clamp = [](const std::string& value) {
        return "Warning: alpha threshold " + value + " out of range 0-255. Clamping.\n";
    };
    // The folder error alone, meaning that the value itself drew no complaint.
    const std::string none = kFolderError;
    // Conversion stops at the first character that is not a digit, so "7x" is 7, and leading zeros
    // do not make a number octal: "0012" is 12, not 10. A number too large for an int ends at its
    // maximum, 2147483647. With 300 and then 9, the warning for 300 still appears, so each value
    // is checked when it is met and not once at the end. In the last case 5 and 9 must be consumed
    // as values: taken as a folder, either would change the error to the one that names a path.
    expect_runs(
        folder.path(),
        {
            {"300 warns", {"-alphathresh", "300"}, set("300"), clamp("300") + none, 1},
            {"256 warns", {"-alphathresh", "256"}, set("256"), clamp("256") + none, 1},
            {"255 is in range", {"-alphathresh", "255"}, set("255"), none, 1},
            {"0 is in range", {"-alphathresh", "0"}, set("0"), none, 1},
            {"leading digits only", {"-alphathresh", "7x"}, set("7"), none, 1},
            {"leading zeros", {"-alphathresh", "0012"}, set("12"), none, 1},
            {"too large for 32 bits",
             {"-alphathresh", "99999999999999999999"},
             set("2147483647"),
             clamp("2147483647") + none,
             1},
            {"later value, both messages",
             {"-alphathresh", "300", "-alphathresh", "9"},
             set("300") + set("9"),
             clamp("300") + none,
             1},
            {"semi 0 becomes 127", {"-alphathreshsemi", "0"}, semi("127"), none, 1},
            {"semi 999 becomes 127", {"-alphathreshsemi", "999"}, semi("127"), none, 1},
            {"semi 256 becomes 127", {"-alphathreshsemi", "256"}, semi("127"), none, 1},
            {"semi huge becomes 127", {"-alphathreshsemi", "4294967296"}, semi("127"), none, 1},
            {"semi 1", {"-alphathreshsemi", "1"}, semi("1"), none, 1},
            {"semi 255", {"-alphathreshsemi", "255"}, semi("255"), none, 1},
            {"semi digits then text", {"-alphathreshsemi", "64abc"}, semi("64"), none, 1},
            {"value is not an option",
             {"-alphathresh", "5", "-alphathreshsemi", "9"},
             set("5") + semi("9"),
             none,
             1},
        });
}

TEST(CliCombinations, FirstRefusalInOrderIsTheOnlyMessage) {
    TempFolder folder;
    // Needed to get as far as the combination checks, since a missing textures folder is reported
    // before them. An empty one is enough, as each run is refused before any texture is looked
    // for.
    folder.make_folder("textures");
    const std::string palette =
        "Error: -kppalette and -q2palette cannot be used together.\n"
        "Please specify only one palette option.\n";
    const std::string json_ini =
        "Error: -wal_json and -skipini cannot be used together. wal_json needs "
        "textureinfo.ini.\n";
    const std::string skip_only_ini =
        "Error: -skipini and -onlyini cannot be used together.\n"
        "Choose either to skip ini or to use ini-only mode.\n";
    const std::string skip_only_alpha =
        "Error: -skipalpha and -onlyalpha cannot be used together.\n"
        "Choose either to ignore alpha (RGB only) or to use alpha only.\n";
    const std::string skip_threshold =
        "Error: -skipalpha and -alphathresh / -alphathreshsemi cannot be used together.\n";
    // One text for both delete options, whatever they are combined with. The scan and fix messages
    // below are shared in the same way.
    const std::string deleted =
        "Error: -deletedwal / -deletedwal_json are standalone modes. All conversion options are "
        "disabled in deleted modes.\n";
    const std::string scan =
        "Error: scan modes (-scantga / -scanini /-scanalpha) are standalone. All conversion "
        "options are disabled in scan modes.\n";
    const std::string fix =
        "Error: -fixtga is a standalone mode. All conversion options are disabled in fix mode.\n";
    // From here on come the lines that options print while they are parsed. They reach standard
    // output before the combination is refused, so a refused run still shows them, in the order of
    // its arguments.
    const std::string skipini = "Skipping textureinfo.ini\n";
    const std::string wal_json =
        "wal_json mode: will write per-texture .wal_json files for textures with textureinfo.ini "
        "metadata\n";
    const std::string onlyini =
        "INI-only mode: textures will be generated from textureinfo.ini without pixel "
        "conversion\n";
    const std::string skipalpha = "Alpha channel will be ignored (RGB only)\n";
    const std::string onlyalpha = "Using alpha channel only (ignoring RGB)\n";
    const std::string delwal = "Deleted mode: WALs corresponding to TGAs will be removed\n";
    const std::string perceptual =
        "Perceptual mode: each colour takes the palette entry it looks nearest to (CIEDE2000)\n";
    const std::string png =
        "PNG mode: .png files are textures too (a .tga of the same name wins)\n";
    const std::string indexed =
        "Indexed mode: 8-bit indexed TGAs and palette PNGs keep each index whose colour the "
        "palette has there\n";
    // The number that opens a label is the place of the check in the program's order. Many cases
    // break a later rule as well, and that is what proves the order: case 1 also combines
    // -wal_json with -skipini, which is rule 2, and the second case of rule 6 mixes a delete mode,
    // a scan and -fixtga, which touches rules 6, 7 and 8. Options such as -q2palette, -powerof2,
    // -fixtga and the scans print no line of their own, hence the empty outputs. A new check
    // placed between two others needs a case that breaks both it and its neighbour.
    expect_runs(
        folder.path(),
        {
            {"1 palettes, before everything",
             {"-q2palette", "-kppalette", "-skipini", "-wal_json", "-deletedwal", "-scantga"},
             skipini + wal_json + delwal,
             palette,
             1},
            {"2 wal_json and skipini, before skipini and onlyini",
             {"-skipini", "-wal_json", "-onlyini", "-skipalpha", "-onlyalpha"},
             skipini + wal_json + onlyini + skipalpha + onlyalpha,
             json_ini,
             1},
            {"3 skipini and onlyini",
             {"-skipini", "-onlyini", "-skipalpha", "-onlyalpha"},
             skipini + onlyini + skipalpha + onlyalpha,
             skip_only_ini,
             1},
            {"4 skipalpha and onlyalpha",
             {"-skipalpha", "-onlyalpha", "-alphathresh", "5", "-fixtga"},
             skipalpha + onlyalpha + "Alpha threshold set to 5\n",
             skip_only_alpha,
             1},
            {"5 skipalpha and a threshold",
             {"-deletedwal", "-alphathreshsemi", "9", "-skipalpha"},
             delwal +
                 "Semi-alpha detection enabled: textures with alpha in (0..9) will ignore "
                 "-alphathresh\n" +
                 skipalpha,
             skip_threshold,
             1},
            {"6 deleted with a scan", {"-deletedwal", "-scantga"}, delwal, deleted, 1},
            {"6 deleted with fix and a scan",
             {"-fixtga", "-scanini", "-deletedwal_json"},
             "Deleted mode: .wal_json sidecars corresponding to TGAs will be removed\n",
             deleted,
             1},
            {"7 scan with a palette", {"-scanalpha", "-q2palette"}, "", scan, 1},
            {"7 scan with fix", {"-fixtga", "-scantga"}, "", scan, 1},
            {"8 fix with a conversion option", {"-fixtga", "-powerof2"}, "", fix, 1},
            {"8 fix with a palette", {"-kppalette", "-fixtga"}, "", fix, 1},
            {"8 fix with perceptual matching", {"-fixtga", "-perceptual"}, perceptual, fix, 1},
            {"7 scan with dithering",
             {"-dither", "20", "-scanini"},
             "Dithering: 20% of each pixel's colour error is carried on\n",
             scan,
             1},
            {"7 scan with a scale",
             {"-scale", "4", "-scantga"},
             "Scale mode: each WAL is its source reduced 4 times in width and height\n",
             scan,
             1},
            {"6 deleted with perceptual matching",
             {"-perceptual", "-deletedwal"},
             perceptual + delwal,
             deleted,
             1},
            {"6 deleted with indexed sources",
             {"-deletedwal", "-indexed"},
             delwal + indexed,
             deleted,
             1},
            {"7 scan with PNG sources", {"-png", "-scantga"}, png, scan, 1},
            {"8 fix with PNG sources", {"-fixtga", "-png"}, png, fix, 1},
            {"8 fix with indexed sources", {"-indexed", "-fixtga"}, indexed, fix, 1},
        });
}

// The first run has two palettes, which would be refused if a textures folder existed; with none,
// the folder error comes out instead. The second names a folder that does not exist, and its
// message gives the path that was tried rather than the general advice.
TEST(CliCombinations, MissingGameFolderIsReportedFirst) {
    TempFolder folder;
    expect_runs(folder.path(), {
                                   {"detected", {"-kppalette", "-q2palette"}, "", kFolderError, 1},
                                   {"argument",
                                    {"-fixtga", "-q2flags", "game"},
                                    "",
                                    "Error: could not find textures folder at game/textures\n",
                                    1},
                               });
}

// Each block has a folder of its own, because a candidate left over from another block would
// change which one is found. The root chosen is read from the path in the truncation message and
// from the number of files counted.
TEST(CliRoot, DetectionOrderSeenThroughATgaScan) {
    {
        SCOPED_TRACE("main wins over baseq2, and the scan walks main only");
        TempFolder folder;
        // main and baseq2 each hold one good and one short file, so the summary would be the same
        // for either; the path on the error stream tells them apart. good.tga lies outside
        // main/textures and is counted all the same: the scan covers the whole of main, not just
        // its textures.
        folder.write("main/textures/bad.tga", short_tga());
        folder.write("main/good.tga", valid_tga());
        folder.write("baseq2/textures/a.tga", valid_tga());
        folder.write("baseq2/textures/b.tga", short_tga());
        folder.write("textures/c.tga", short_tga());
        const ToolResult result = run_tool(folder.path(), {"-scantga"});
        EXPECT_EQ(result.out, "2 TGAs, 1 corrupt/unsupported\n");
        EXPECT_EQ(result.err, truncation("main/textures/bad.tga"));
        // Finding a corrupt file does not make the scan fail; it is reported and the run still
        // counts as successful.
        EXPECT_EQ(result.status, 0);
    }
    {
        SCOPED_TRACE("baseq2 when main has no textures");
        TempFolder folder;
        // The folder main exists but has no textures in it, so it is passed over. The count of 1
        // shows that x.tga was not scanned along with baseq2.
        folder.write("main/maps/x.tga", valid_tga());
        folder.write("baseq2/textures/b.tga", short_tga());
        const ToolResult result = run_tool(folder.path(), {"-scantga"});
        EXPECT_EQ(result.out, "1 TGAs, 1 corrupt/unsupported\n");
        EXPECT_EQ(result.err, truncation("baseq2/textures/b.tga"));
    }
    {
        SCOPED_TRACE("only textures gives '.'");
        TempFolder folder;
        // Here the root is the current folder, and the printed path gets "./" in front.
        folder.write("textures/b.tga", short_tga());
        const ToolResult result = run_tool(folder.path(), {"-scantga"});
        EXPECT_EQ(result.out, "1 TGAs, 1 corrupt/unsupported\n");
        EXPECT_EQ(result.err, truncation("./textures/b.tga"));
    }
    {
        SCOPED_TRACE("a regular file named textures is no textures folder");
        TempFolder folder;
        folder.write("textures", std::string("not a folder"));
        // Would be counted if the current folder were accepted as root; the empty output shows
        // that no scan began.
        folder.write("b.tga", short_tga());
        const ToolResult result = run_tool(folder.path(), {"-scantga"});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, kFolderError);
        EXPECT_EQ(result.status, 1);
    }
    {
        SCOPED_TRACE("nothing found");
        TempFolder folder;
        // Both game folders are there, one with an unrelated subfolder and one empty: their names
        // alone are not enough.
        folder.make_folder("main/maps");
        folder.make_folder("baseq2");
        const ToolResult result = run_tool(folder.path(), {"-scantga"});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, kFolderError);
        EXPECT_EQ(result.status, 1);
    }
}

TEST(CliRoot, FolderArgumentIsUsedAsTypedAndNeverDetected) {
    TempFolder folder;
    // Detection would succeed with this folder. The missing-folder errors below therefore show
    // that a bad argument is not replaced by a detected root.
    folder.make_folder("main/textures");
    // The file has to be where the program arrives when it is given kp\main, and path_named_by()
    // supplies that place. The expected message keeps the typed form.
    folder.write(path_named_by("kp\\main") + "/textures/b.tga", short_tga());
    folder.write("game/textures/b.tga", short_tga());
    folder.write("game/textures/c.tga", valid_tga());
    // The program adds "/textures" to the argument without tidying it, so "empty/" is reported as
    // "empty//textures" and an empty argument as "/textures".
    const std::string missing = "Error: could not find textures folder at ";
    // The folder may stand before, between or after the options, and a number following a
    // threshold option is never taken for it. Of two folders the first counts, in both directions:
    // "absent" before "game" fails although game has textures, and "game" before "absent" scans
    // game, with its one good and one short file, and ends with status 0.
    expect_runs(
        folder.path(),
        {
            {"textures missing under the argument, though main/textures exists",
             {"-scantga", "empty"},
             "",
             missing + "empty/textures\n",
             1},
            {"backslashes stay as typed",
             {"-scantga", "quake2\\baseq2"},
             "",
             missing + "quake2\\baseq2/textures\n",
             1},
            {"trailing slash stays", {"-scantga", "empty/"}, "", missing + "empty//textures\n", 1},
            {"an existing folder typed with a backslash, which is kept in the messages",
             {"-scantga", "kp\\main"},
             "1 TGAs, 1 corrupt/unsupported\n",
             truncation("kp\\main/textures/b.tga"),
             0},
            {"value of -alphathreshsemi is not the folder",
             {"-alphathreshsemi", "5", "absent"},
             "Semi-alpha detection enabled: textures with alpha in (0..5) will ignore "
             "-alphathresh\n",
             missing + "absent/textures\n",
             1},
            {"folder before -alphathresh and its value",
             {"absent", "-alphathresh", "5"},
             "Alpha threshold set to 5\n",
             missing + "absent/textures\n",
             1},
            {"first of two folder paths",
             {"-q2palette", "absent", "game"},
             "",
             missing + "absent/textures\n",
             1},
            {"second folder path ignored",
             {"-scantga", "game", "absent"},
             "2 TGAs, 1 corrupt/unsupported\n",
             truncation("game/textures/b.tga"),
             0},
            {"an empty argument is a folder", {"", "-scantga"}, "", missing + "/textures\n", 1},
        });
}
