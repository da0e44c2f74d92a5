// SPDX-License-Identifier: GPL-2.0-or-later
// The checker's findings over small textures trees built in code: one case per kind of
// finding, each with the files that show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "common/file_system.h"
#include "core/game/game_folder.h"
#include "core/loading/wal_load.h"
#include "runs/check/texture_survey.h"
#include "support/game_folder.h"
#include "support/jpeg_builder.h"
#include "support/png_builder.h"
#include "support/texture_tree_builder.h"
#include "support/tga_builder.h"
#include "support/wal_builder.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;
using enum FindingCode;

// A finding as a case expects it: the path below the game folder, "<game>" in the text for
// the game folder's path.
struct Expected {
    // Compared by its printed name, which shown() takes from finding_kind.
    FindingCode code;
    std::string path;
    // Lines of an ini file count from 1; 0 stands for a finding about a file or folder as a whole.
    uint32_t line;
    std::string text;
};

// One tree and the findings it must give. The expected list may be in any order, since both sides
// are sorted before they are compared; a repeated or an extra finding still fails.
struct TreeCase {
    const char* what;
    // Part of what is tested: the checker decides from the folder whether Quake II's flag rules
    // apply, so "baseq2" and "main" give different findings for the same files.
    const char* game;  // the game folder's name
    // Fills the empty tree. The order of calls inside can matter, because the times of the files
    // decide whether a WAL is stale.
    std::function<void(const TextureTreeBuilder&)> build;
    std::vector<Expected> expected;
};

// Replaces every occurrence of from, which must not be empty, since an empty string is found at
// every position.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that itself contains from is
    // not replaced again: "a" to "aa" in "ba" gives "baa" and ends.
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The common one-line form for expected and actual findings, such as "wal-stale
// <game>/textures/base/wall.wal:0 is older than ...". Comparing whole lines checks kind, path,
// line and text at once and makes a mismatch readable.
std::string shown(FindingCode code, const std::string& path, uint32_t line,
                  const std::string& text) {
    return std::string(finding_kind(code).name) + " " + path + ":" + std::to_string(line) + " " +
           text;
}

// The textures' findings as a caller that reads each file whole finds them (the preview):
// names in walk order, then the files' findings from its own loads; ini files as the checker.
// Folded as the checker's report is.
std::vector<Finding> findings_of_whole_files(const std::filesystem::path& game) {
    const std::string root = game.string();
    // The first member says whether the folder is Quake II's; the others keep their defaults.
    const CheckSettings settings{is_quake2_folder(root)};
    std::vector<Finding> findings;
    // Lives across the whole walk, because two textures with one stored name can only be noticed
    // when the later one is held against the names seen before. A book made inside the loop would
    // find no collision.
    NameBook names;
    const TextureSurvey survey = survey_textures(root + "/textures");
    // An item is a texture or an ini file, in the order of the walk. The findings are appended in
    // that order, which the comparison with the checker relies on.
    for (const auto& item : survey.items) {
        std::vector<Finding> found;
        if (const auto* texture = std::get_if<FoundTexture>(&item)) {
            // The name comes first and needs no file contents. The assignment also starts the
            // item's list, to which the findings from the files are added below.
            found = texture_name_findings(*texture, &names);
            std::optional<SourceFile> source;
            std::optional<WalLoad> wal;
            // A WAL without a TGA has no source, so kind is read only inside this check.
            if (texture->source) {
                source =
                    load_source(*texture->kind, texture->source->path, SourceReading::conversion);
            }
            if (texture->wal) {
                wal = load_wal(texture->wal->path);
            }
            // A null pointer tells the callee that the texture has no such file. The two loads are
            // locals of this block, so the pointers hold for the length of this call.
            add_texture_file_findings(*texture, settings,
                                      {source ? &*source : nullptr, wal ? &*wal : nullptr}, found);
        } else {
            found = ini_file_findings(std::get<FoundIni>(item), settings);
        }
        findings.insert(findings.end(), found.begin(), found.end());
    }
    // Must come after the loop: whether no source in the tree has a WAL is known only once all
    // textures were seen. If so, the separate tga-without-wal findings give way to one for the
    // textures folder.
    fold_unconverted(survey, findings);
    return findings;
}

// The checker's own route, survey and findings in one step, with default settings apart from the
// Quake II question.
std::vector<Finding> check_game(const std::filesystem::path& game) {
    const std::string root = game.string();
    return survey_findings(survey_textures(root + "/textures"), {is_quake2_folder(root)});
}

// The findings, each shown as one line with the game folder's path as "<game>".
std::vector<std::string> shown_findings(const std::vector<Finding>& findings,
                                        const std::filesystem::path& game) {
    std::vector<std::string> lines;
    for (const Finding& f : findings) {
        // The game lies in a temporary folder whose path the expectations cannot know, so it is
        // replaced in the path and also inside the text, where ini-missing-tga names the file it
        // looked for.
        lines.push_back(replaced(shown(f.code, f.path, f.line, f.text), game.string(), "<game>"));
    }
    return lines;
}

// Works on its own copy and returns it, so the caller's list keeps the walk's order for
// comparisons that depend on it.
std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// An 8x8 TGA, as large as the WAL beside it, with each of the four alphas in 16 pixels.
Bytes tga_with_alphas(const std::vector<uint8_t>& alphas) {
    // Four alphas times 16 pixels make the 64 that an 8x8 header promises, so callers must pass
    // exactly four values; with fewer the file would count as cut short.
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, 8, 8, 32);
    for (const uint8_t alpha : alphas) {
        for (int i = 0; i < 16; ++i) {
            // TGA stores blue, green, red, then alpha. The colour is the same for all pixels,
            // since only the alpha matters here.
            image.data.insert(image.data.end(), {10, 20, 30, alpha});
        }
    }
    return tga_bytes(image);
}

// A TGA whose only trouble is its row order: the size and data are sound, but the descriptor says
// the top row comes first, which the converter refuses.
Bytes top_left_tga() {
    TgaImage image = solid_tga(8, 8, {1, 2, 3});
    image.header.descriptor = kTgaTopLeft;
    return tga_bytes(image);
}

// Changes the four level offsets in a copy of the header and nothing else, so a finding in these
// cases can come only from where the levels are said to lie.
WalHeader with_offsets(WalHeader header, std::array<uint32_t, 4> offsets) {
    header.mip_offsets = offsets;
    return header;
}

const std::string kIni = "textures/base/textureinfo.ini";

}  // namespace

// Builds each row's tree in a fresh folder and compares all findings, so a row also proves that
// its files cause no further ones. That is why many builds add a matching TGA or WAL or set a
// file's time: otherwise wal-without-tga, tga-without-wal or wal-stale would join the finding
// under test.
TEST(TreeFindings, EachKindFromTheSmallestTreeThatShowsIt) {
    const std::vector<TreeCase> cases = {
        {"a converted tree with a well-written ini file",
         "game",
         [](const TextureTreeBuilder& t) {
             // The ordinary pair of a TGA and its WAL, which gives no finding. Other rows start
             // from it when the trouble lies elsewhere.
             t.converted("base/wall");
             // The extension in upper case counts as a TGA too. Its time is set before the WAL is
             // made, so that the WAL does not appear older than it.
             t.write("base/door.TGA", tga_bytes(solid_tga(8, 8, {1, 2, 3})));
             t.set_age("base/door.TGA", 0);
             t.wal("base/door");
             t.write("base/readme.txt", "not a texture");
             // Collects what the checker must accept: both comment signs, free text before the
             // first section, lines of white space, a plus sign, a comment after a number, a
             // carriage return, "-0", and an unknown key under an empty section name. The same
             // free text or key inside [wall] would be reported.
             t.write("base/textureinfo.ini",
                     "; surface numbers\nsome notes\n[wall]\nFlags=8\n# lit\n\n  \t\nValue=+5\n"
                     "Contents= 1 ; water\nFlags=0\r\nContents=-0\n[]\nLight=3\n");
         },
         {}},
        {"name-too-long",
         "game",
         [](const TextureTreeBuilder& t) { t.converted("base/abcdefghijklmnopqrstuvwxyz0123"); },
         {{name_too_long, "textures/base/abcdefghijklmnopqrstuvwxyz0123.tga", 0,
           "name \"base/abcdefghijklmnopqrstuvwxyz0123\" has 35 characters, more than the 31 a "
           "map can name; it is stored as \"base/abcdefghijklmnopqrstuvwxyz\": shorten the folder "
           "or file name"}}},
        {"name-characters",
         "game",
         [](const TextureTreeBuilder& t) {
             // One finding covers both troubles of the name. For upper case it quotes just the
             // first letter, "B", though "W" is upper case as well. The second texture shows that
             // digits, underscores and hyphens pass.
             t.converted("Base/Wall 2");
             t.converted("base/ok_name-2");
         },
         {{name_characters, "textures/Base/Wall 2.tga", 0,
           "name \"Base/Wall 2\" holds upper case (\"B\"): editors and compilers often write "
           "names in lower case, and a Linux server, which tells case apart, then finds no file; "
           "white space (\" \"): a .map file splits its lines there, so the compiler misreads the "
           "face"}}},
        {"texture-at-top, for a TGA with its WAL and for a WAL alone",
         "game",
         [](const TextureTreeBuilder& t) {
             // The place is reported once for a texture, at its TGA if it has one and otherwise at
             // its WAL. The lone WAL also gets wal-without-tga.
             t.converted("wall");
             t.wal("old");
         },
         {{texture_at_top, "textures/wall.tga", 0,
           "lies directly in textures/: editors list only the textures of its subfolders, so "
           "move it into one"},
          {texture_at_top, "textures/old.wal", 0,
           "lies directly in textures/: editors list only the textures of its subfolders, so "
           "move it into one"},
          {wal_without_tga, "textures/old.wal", 0,
           "has no TGA beside it: the converter cannot make it again (walsmith-export makes a "
           "TGA of it)"}}},
        {"tga-without-wal, once a TGA has its WAL",
         "game",
         [](const TextureTreeBuilder& t) {
             // A single finished conversion is enough to keep the findings separate. Without it
             // the two unconverted TGAs would be folded into one finding for the tree, as in the
             // next case.
             t.converted("base/done");
             t.tga("base/wall");
             t.tga("base/floor");
         },
         {{tga_without_wal, "textures/base/wall.tga", 0,
           "has no WAL yet: a conversion with walsmith makes it"},
          {tga_without_wal, "textures/base/floor.tga", 0,
           "has no WAL yet: a conversion with walsmith makes it"}}},
        {"tga-without-wal for the tree before a first conversion, last; a TGA refused is not "
         "counted",
         "game",
         [](const TextureTreeBuilder& t) {
             // Three good TGAs and a refused one. The folded finding counts 3, because a
             // conversion would make no WAL of sign.tga; that file keeps its own finding.
             t.tga("base/wall");
             t.tga("base/floor");
             t.tga("sky/blue");
             t.write("base/sign.tga", top_left_tga());
         },
         {{tga_refused, "textures/base/sign.tga", 0,
           "the converter refuses it: stored top row first (top-left origin), it would come out "
           "upside down; walsmith -fixtga turns it round"},
          {tga_without_wal, "textures", 0,
           "no TGA has a WAL yet: a conversion with walsmith makes the WALs of the 3 that it "
           "accepts"}}},
        {"one tga-without-wal alone stays the TGA's",
         "game",
         [](const TextureTreeBuilder& t) { t.tga("base/wall"); },
         {{tga_without_wal, "textures/base/wall.tga", 0,
           "has no WAL yet: a conversion with walsmith makes it"}}},
        {"wal-without-tga",
         "game",
         [](const TextureTreeBuilder& t) { t.wal("base/old"); },
         {{wal_without_tga, "textures/base/old.wal", 0,
           "has no TGA beside it: the converter cannot make it again (walsmith-export makes a "
           "TGA of it)"}}},
        {"wal-stale, and a WAL of the same moment is not",
         "game",
         [](const TextureTreeBuilder& t) {
             // Two pairs differ only in the WAL's time. At -60 the WAL is older than its TGA and
             // stale; at 0, the same moment, it is not, so the comparison has to be strict.
             t.converted("base/wall");
             t.set_age("base/wall.wal", -60);
             t.converted("base/same");
             t.set_age("base/same.wal", 0);
         },
         {{wal_stale, "textures/base/wall.wal", 0,
           "is older than its TGA: convert it again to ship the current picture"}}},
        {"tga-refused, with the gate's own message and no word of the missing WAL",
         "game",
         [](const TextureTreeBuilder& t) {
             // Has no WAL, yet gives only tga-refused: telling the user to convert a file that the
             // converter rejects would not help.
             t.write("base/sign.tga", top_left_tga());
             // An 18-byte header and 8 x 8 pixels of 3 bytes make 210 bytes. With the last one
             // removed 209 remain, the two numbers in the message.
             Bytes cut = tga_bytes(solid_tga(8, 8, {1, 2, 3}));
             cut.pop_back();
             t.write("base/cut.tga", cut);
             // Puts the TGA at the reference time, so that the WAL made next does not add a
             // wal-stale finding.
             t.set_age("base/cut.tga", 0);
             t.wal("base/cut");
         },
         {{tga_refused, "textures/base/sign.tga", 0,
           "the converter refuses it: stored top row first (top-left origin), it would come out "
           "upside down; walsmith -fixtga turns it round"},
          {tga_refused, "textures/base/cut.tga", 0,
           "the converter refuses it: cut short, the header calls for 210 bytes and the file "
           "has 209; save it again from the image editor"}}},
        {"alpha-mostly-transparent past half the pixels with alpha in between, plain and "
         "run-length; not for a cutout of 0 and 255 alone",
         "game",
         [](const TextureTreeBuilder& t) {
             // Alphas 0, 254 and 128 make 48 of 64 pixels lower than 255, and 254 and 128 make 32
             // that lie between. More than half the pixels and some in between: reported.
             t.write("base/holes.tga", tga_with_alphas({0, 254, 128, 255}));
             // 0 and 128 give 32 of 64, exactly half, which is not yet too many.
             t.write("base/half.tga", tga_with_alphas({0, 128, 255, 255}));
             // 48 of 64 pixels are transparent but none lies between 0 and 255, so this is taken
             // for a cutout, where the holes are meant.
             t.write("base/cutout.tga", tga_with_alphas({0, 0, 0, 255}));
             TgaImage rle;
             rle.header = tga_header(kTgaTrueColorRle, 8, 8, 32);
             // One run covers all 64 pixels with alpha 100, so the counts are 64 and 64. The
             // checker has to count the pixels a run stands for, not the ones stored.
             append_run(rle.data, 64, {10, 20, 30, 100});
             t.write("base/rle.tga", tga_bytes(rle));
             // Gives all four pictures a WAL that is not older than they are, which leaves the
             // alpha as the only thing to report.
             for (const char* stem : {"base/holes", "base/half", "base/cutout", "base/rle"}) {
                 t.set_age(std::string(stem) + ".tga", 0);
                 t.wal(stem);
             }
         },
         {{alpha_mostly_transparent, "textures/base/holes.tga", 0,
           "48 of 64 pixels have alpha below 255 (32 between 1 and 254) and become transparent "
           "(index 255) in a default conversion; for glass or water make the TGA opaque and set "
           "Flags=16 (TRANS33) or Flags=32 (TRANS66) in textureinfo.ini, or convert with "
           "-alphathreshsemi 255, which ignores the alpha of such a TGA"},
          {alpha_mostly_transparent, "textures/base/rle.tga", 0,
           "64 of 64 pixels have alpha below 255 (64 between 1 and 254) and become transparent "
           "(index 255) in a default conversion; for glass or water make the TGA opaque and set "
           "Flags=16 (TRANS33) or Flags=32 (TRANS66) in textureinfo.ini, or convert with "
           "-alphathreshsemi 255, which ignores the alpha of such a TGA"}}},
        {"wal-short",
         "game",
         [](const TextureTreeBuilder& t) {
             t.tga("base/wall");
             // Half a header. The size, offsets and name cannot be judged from it, so wal-short is
             // the one finding for this file although its bytes are all zero.
             t.wal_file("base/wall", Bytes(50, 0));
         },
         {{wal_short, "textures/base/wall.wal", 0,
           "only 50 bytes, fewer than the 100 of a WAL header: an engine cannot load it; convert "
           "it again"}}},
        {"wal-dimensions: a side of 0, and more pixels than a WAL holds",
         "game",
         [](const TextureTreeBuilder& t) {
             t.tga("base/flat");
             // A side of 0 is reported even though the other side is valid. No pixel data follows
             // the header, and still no wal-size is expected: a bad size ends the checks of the
             // levels.
             t.wal_file("base/flat", wal_bytes(wal_test_header("base/flat", 0, 8), {}));
             t.tga("base/huge");
             // 65536 x 32768 is 2^16 x 2^15 = 2^31, the first product past the limit. The header
             // alone is enough, so the case needs no file of that size.
             t.wal_file("base/huge", wal_bytes(wal_test_header("base/huge", 65536, 32768), {}));
         },
         {{wal_dimensions, "textures/base/flat.wal", 0,
           "size 0x8: a texture needs both sides above 0; convert it again"},
          {wal_dimensions, "textures/base/huge.wal", 0,
           "size 65536x32768: 2^31 pixels or more, past what a WAL can hold; convert it again"}}},
        {"wal-size",
         "game",
         [](const TextureTreeBuilder& t) {
             t.tga("base/cut");
             // The levels of an 8x8 WAL take 64, 16, 4 and 1 bytes from offset 100 on, so they
             // start at 100, 164, 180 and 184 and end at 185. Dropping one byte leaves 184, and
             // just level 3 no longer fits.
             Bytes bytes = numbered_wal(converted_header("base/cut"));
             bytes.pop_back();
             t.wal_file("base/cut", bytes);
         },
         {{wal_size, "textures/base/cut.wal", 0,
           "level 3 at offset 184 runs past the end of the file: it needs bytes up to 185, the "
           "file has 184; convert it again"}}},
        {"wal-mip-order: overlapping, out of order, inside the header",
         "game",
         [](const TextureTreeBuilder& t) {
             // Level 0 takes bytes 100 to 163, so a level 1 at 110 starts inside it.
             t.tga("base/overlap");
             t.wal("base/overlap",
                   with_offsets(converted_header("base/overlap"), {100, 110, 180, 184}));
             // Level 2 takes bytes 164 to 167 and level 1 starts at 168, so nothing overlaps. The
             // order alone is wrong, which keeps this apart from the case before.
             t.tga("base/reversed");
             t.wal("base/reversed",
                   with_offsets(converted_header("base/reversed"), {100, 168, 164, 184}));
             // Level 0 would take bytes 50 to 113 and so begin in the 100-byte header, while it
             // still ends before level 1 at 164.
             t.tga("base/inside");
             t.wal("base/inside",
                   with_offsets(converted_header("base/inside"), {50, 164, 180, 184}));
         },
         {{wal_mip_order, "textures/base/overlap.wal", 0,
           "level 1 at offset 110 overlaps level 0 (offset 100, 64 bytes): an engine draws it from "
           "the wrong bytes; "
           "convert it again"},
          {wal_mip_order, "textures/base/reversed.wal", 0,
           "level 2 at offset 164 comes before level 1 (offset 168): an engine draws it from the "
           "wrong bytes; "
           "convert it again"},
          {wal_mip_order, "textures/base/inside.wal", 0,
           "level 0 at offset 50 lies inside the 100-byte header: an engine draws it from the "
           "wrong bytes; "
           "convert it again"}}},
        {"wal-name-unterminated",
         "game",
         [](const TextureTreeBuilder& t) {
             t.tga("base/wall");
             WalHeader header = converted_header("base/wall");
             // Fills the whole field, so no zero is left to end the name. The letters do not match
             // "base/wall" either, but only the missing terminator is reported.
             header.name.fill('a');
             t.wal("base/wall", header);
         },
         {{wal_name_unterminated, "textures/base/wall.wal", 0,
           "name field \"" + std::string(32, 'a') +
               "\" fills all 32 bytes: no terminating zero, so an engine reads on past it; convert "
               "it "
               "again"}}},
        {"wal-name-mismatch, with its TGA and alone",
         "game",
         [](const TextureTreeBuilder& t) {
             t.tga("base/wall");
             // The line break and the 0x7F byte come out as \x0A and \x7F in the message, so a
             // damaged name cannot break the report's one line per finding.
             t.wal("base/wall", converted_header("base/other\n\x7f"));
             // The stored name has to include the folder: "lone" differs from "base/lone". This
             // WAL has no TGA, so the name is checked without one too.
             t.wal("base/lone", converted_header("lone"));
         },
         {{wal_name_mismatch, "textures/base/wall.wal", 0,
           "name field \"base/other\\x0A\\x7F\" is not \"base/wall\", the name the converter "
           "stores for this path: tools that go by the header show it under the wrong name; "
           "convert it again"},
          {wal_without_tga, "textures/base/lone.wal", 0,
           "has no TGA beside it: the converter cannot make it again (walsmith-export makes a "
           "TGA of it)"},
          {wal_name_mismatch, "textures/base/lone.wal", 0,
           "name field \"lone\" is not \"base/lone\", the name the converter stores for this "
           "path: tools that go by the header show it under the wrong name; convert it again"}}},
        {"q2-flags in the WAL header and the ini file of a Quake II folder",
         "baseq2",
         [](const TextureTreeBuilder& t) {
             t.tga("base/lava");
             // Flags 0x408 is 1032, of which 0x400 lies outside 0x3FF; contents 0x48 is 72, of
             // which 0x40 lies outside 0x3F. The low bits, 0x8 in both, are allowed and are not
             // named. The value 4096 has no such limit.
             t.wal("base/lava", wal_test_header("base/lava", 8, 8, 0x408, 0x48, 4096));
             t.write("base/textureinfo.ini",
                     "[lava]\nFlags=1032\nContents=72\nValue=4096\n"
                     "Flags=1023\nContents=63\n");
         },
         {{q2_flags, "textures/base/lava.wal", 0,
           "header flags 1032: 0x400 is outside Quake II's surface flags (0x3FF)"
           ", which Quake II ignores or misreads; a conversion with -q2flags clears it"},
          {q2_flags, "textures/base/lava.wal", 0,
           "header contents 72: 0x40 is outside Quake II's contents (0x3F)"
           ", which Quake II ignores or misreads; a conversion with -q2flags clears it"},
          {q2_flags, kIni, 2,
           "\"Flags=1032\": 0x400 is outside Quake II's surface flags (0x3FF)"
           ", which Quake II ignores or misreads; a conversion with -q2flags clears it"},
          {q2_flags, kIni, 3,
           "\"Contents=72\": 0x40 is outside Quake II's contents (0x3F)"
           ", which Quake II ignores or misreads; a conversion with -q2flags clears it"}}},
        {"the same bits in a folder that is not Quake II's",
         "main",
         [](const TextureTreeBuilder& t) {
             t.tga("base/lava");
             // The bits of the case before, in a folder named "main". Other games may use them, so
             // neither the header nor the ini file is reported.
             t.wal("base/lava", wal_test_header("base/lava", 8, 8, 0x408, 0x48));
             t.write("base/textureinfo.ini", "[lava]\nFlags=1032\nContents=72\n");
         },
         {}},
        {"wal-not-multiple-of-8, for a side of 12 or of 20",
         "game",
         [](const TextureTreeBuilder& t) {
             // One picture fails by its width and the other by its height: 12 and 20 are no
             // multiples of 8, while 16 is. Both sides therefore have to be tested.
             for (const auto& [stem, width, height] :
                  {std::tuple{"base/wide", 12, 16}, std::tuple{"base/tall", 16, 20}}) {
                 t.write(std::string(stem) + ".tga",
                         tga_bytes(solid_tga(static_cast<uint16_t>(width),
                                             static_cast<uint16_t>(height), {1, 2, 3})));
                 // Keeps the WAL from counting as older than the TGA just written.
                 t.set_age(std::string(stem) + ".tga", 0);
                 t.wal(stem, wal_test_header(stem, width, height));
             }
         },
         {{wal_not_multiple_of_8, "textures/base/wide.wal", 0,
           "size 12x16: the software renderer needs sides that are multiples of 8 (its "
           "smallest mip level is an eighth of each side) and draws this one wrongly; give the "
           "source such sides"},
          {wal_not_multiple_of_8, "textures/base/tall.wal", 0,
           "size 16x20: the software renderer needs sides that are multiples of 8 (its "
           "smallest mip level is an eighth of each side) and draws this one wrongly; give the "
           "source such sides"}}},
        {"image-smaller and image-aspect: a TGA, PNG or JPEG beside a WAL; none for a larger "
         "image of the WAL's proportions, a damaged one, or one beside no WAL",
         "game",
         [](const TextureTreeBuilder& t) {
             t.converted("base/png");
             // 4x8 beside 8x8 is smaller and also of other proportions, but only image-smaller is
             // expected: an image that engines ignore is never stretched.
             t.write("base/png.png", png_bytes(random_png_picture(4, 8, 8, kPngRgb, false, 1)));
             t.converted("base/jpg");
             // 32x8 is large enough on both sides, but 4:1 where the WAL is 1:1, so it would be
             // drawn and look wrong.
             t.write("base/jpg.jpg", jpeg_bytes(32, 8));
             // The TGA the WAL is made from is itself an image that engines may draw in its place,
             // so it is measured like the PNG and the JPEG.
             t.write("base/tga.tga", tga_bytes(solid_tga(4, 4, {1, 2, 3})));
             t.set_age("base/tga.tga", 0);
             t.wal("base/tga");
             t.converted("base/large");
             // 64x64 and the JPEG's 16x16 are larger than 8x8 and square like it: a sound
             // replacement, with no finding.
             t.write("base/large.png", png_bytes(random_png_picture(64, 64, 8, kPngRgb, false, 2)));
             t.write("base/large.jpg", jpeg_bytes(16, 16));
             t.converted("base/damaged");
             // Starts with a valid PNG signature and then breaks off; the JPEG below has no more
             // than its first three bytes. No size can be read from either, so there is nothing to
             // compare and nothing is reported.
             t.write("base/damaged.png", std::string("\x89PNG\r\n\x1a\nbroken"));
             t.write("base/damaged.jpg", std::string("\xff\xd8\xff"));
             // Without a WAL there is no size to measure against, and a PNG is no source of its
             // own unless the survey is told to take PNG files.
             t.write("base/lone.png", png_bytes(random_png_picture(4, 4, 8, kPngRgb, false, 3)));
         },
         {{image_smaller, "textures/base/png.png", 0,
           "is 4x8, its WAL 8x8: engines draw an image in place of its WAL only when it is at "
           "least as large, so they ignore this one"},
          {image_aspect, "textures/base/jpg.jpg", 0,
           "is 32x8, its WAL 8x8: engines stretch an image drawn in place of its WAL over the "
           "WAL's texture coordinates, so this one shows out of proportion; give it the WAL's "
           "proportions"},
          {image_smaller, "textures/base/tga.tga", 0,
           "is 4x4, its WAL 8x8: engines draw an image in place of its WAL only when it is at "
           "least as large, so they ignore this one"}}},
        {"ini-missing-tga",
         "game",
         [](const TextureTreeBuilder& t) {
             t.converted("base/wall");
             t.write("base/textureinfo.ini", "[wall]\n[gone]\nFlags=1\n");
         },
         {{ini_missing_tga, "textures/base/textureinfo.ini", 2,
           "[gone] names no TGA (expected <game>/textures/base/gone.tga): its numbers reach no "
           "texture"}}},
        {"no ini-missing-tga for the cut section the converter looks a long name up by",
         "game",
         [](const TextureTreeBuilder& t) {
             t.converted("base/abcdefghijklmnopqrstuvwxyz0123");
             // The full name has 35 characters and is stored as "base/" and 26 letters, 31 in all.
             // A section with those 26 letters still reaches the texture, so the long name is the
             // one thing reported.
             t.write("base/textureinfo.ini", "[abcdefghijklmnopqrstuvwxyz]\nFlags=1\n");
         },
         {{name_too_long, "textures/base/abcdefghijklmnopqrstuvwxyz0123.tga", 0,
           "name \"base/abcdefghijklmnopqrstuvwxyz0123\" has 35 characters, more than the 31 a "
           "map can name; it is stored as \"base/abcdefghijklmnopqrstuvwxyz\": shorten the folder "
           "or file name"}}},
        {"ini-ignored-line",
         "game",
         [](const TextureTreeBuilder& t) {
             t.converted("base/wall");
             t.write("base/textureinfo.ini",
                     "Flags=9\n[wall]\nFlags = 8\nflags=8\n Flags=8\nVALUE=3\nContents: 1\n");
         },
         {{ini_ignored_line, kIni, 1,
           "\"Flags=9\" is ignored: it comes before any section, and the converter reads keys "
           "only inside one"},
          {ini_ignored_line, kIni, 3,
           "\"Flags = 8\" is ignored: the converter reads only lines that start with \"Flags=\""},
          {ini_ignored_line, kIni, 4,
           "\"flags=8\" is ignored: the converter reads only lines that start with \"Flags=\""},
          {ini_ignored_line, kIni, 5,
           "\" Flags=8\" is ignored: the converter reads only lines that start with \"Flags=\""},
          {ini_ignored_line, kIni, 6,
           "\"VALUE=3\" is ignored: the converter reads only lines that start with \"Value=\""},
          {ini_ignored_line, kIni, 7,
           "\"Contents: 1\" is ignored: the converter reads only lines that start with "
           "\"Contents=\""}}},
        {"ini-unknown-line",
         "game",
         [](const TextureTreeBuilder& t) {
             t.converted("base/wall");
             // These lie inside a section but resemble no known key. "Flagsx=1" belongs here and
             // not to ini-ignored-line, since the x makes it another word and not a misspelt
             // "Flags=".
             t.write("base/textureinfo.ini", "[wall]\nLight=3\nFlagsx=1\nsurface water\n");
         },
         {{ini_unknown_line, kIni, 2,
           "\"Light=3\" is ignored: the converter reads only \"Flags=\", \"Value=\", "
           "\"Contents=\", "
           "\"Dither=\", \"Scale=\" and \"Animation=\" lines"},
          {ini_unknown_line, kIni, 3,
           "\"Flagsx=1\" is ignored: the converter reads only \"Flags=\", \"Value=\", "
           "\"Contents=\", \"Dither=\", \"Scale=\" and \"Animation=\" lines"},
          {ini_unknown_line, kIni, 4,
           "\"surface water\" is ignored: the converter reads only \"Flags=\", \"Value=\", "
           "\"Contents=\", \"Dither=\", \"Scale=\" and \"Animation=\" lines"}}},
        {"ini-number",
         "game",
         [](const TextureTreeBuilder& t) {
             t.converted("base/wall");
             t.write("base/textureinfo.ini",
                     "[wall]\nFlags=abc\nValue=99999999999\nContents=-1\nFlags=8x\nFlags=\n"
                     "Value=4294967295\nDither=-5\nDither=250\nDither=99999999999\nDither=100\n"
                     "Dither=-0\nFlags=0x10\nFlags=0x123456789\n");
         },
         {{ini_number, kIni, 2,
           "\"Flags=abc\": no number after \"Flags=\"; the converter ignores the line"},
          {ini_number, kIni, 3,
           "\"Value=99999999999\": the number does not fit in 32 bits; the converter stores "
           "4294967295"},
          {ini_number, kIni, 4,
           "\"Contents=-1\": a negative number; the converter stores 4294967295"},
          {ini_number, kIni, 5, "\"Flags=8x\": the converter reads 8 and ignores \"x\""},
          {ini_number, kIni, 6,
           "\"Flags=\": no number after \"Flags=\"; the converter ignores the line"},
          {ini_number, kIni, 8,
           "\"Dither=-5\": a negative share; the converter takes 0 and does not dither the "
           "texture"},
          {ini_number, kIni, 9, "\"Dither=250\": more than 100 percent; the converter takes 100"},
          {ini_number, kIni, 10,
           "\"Dither=99999999999\": more than 100 percent; the converter takes 100"},
          {ini_number, kIni, 13,
           "\"Flags=0x10\": a hexadecimal number; the converter reads 0 and ignores \"x10\" "
           "(write 16)"},
          {ini_number, kIni, 14,
           "\"Flags=0x123456789\": a hexadecimal number; the converter reads 0 and ignores "
           "\"x123456789\""}}},
        {"ini-duplicate",
         "game",
         [](const TextureTreeBuilder& t) {
             t.converted("base/wall");
             t.write("base/textureinfo.ini", "[wall]\nFlags=1\n\n[wall]\nValue=2\n");
         },
         {{ini_duplicate, kIni, 4,
           "[wall] appears again (first at line 1): the converter applies both, in file order; "
           "keep one"}}},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row, so no file of an earlier tree is surveyed. It is declared
        // before the builder that works in it.
        TempFolder folder;
        const TextureTreeBuilder tree(folder, c.game);
        c.build(tree);
        std::vector<std::string> expected;
        for (const Expected& e : c.expected) {
            // The rows leave out the game folder to stay short; it is added here in the form that
            // shown_findings produces.
            expected.push_back(shown(e.code, "<game>/" + e.path, e.line, e.text));
        }
        // Kept for two comparisons: sorted against the row, because the listing's order is not
        // fixed, and unsorted against the second route, because both walk the same tree and must
        // agree in order too.
        const std::vector<Finding> checked = check_game(tree.game_path());
        EXPECT_EQ(sorted(shown_findings(checked, tree.game_path())), sorted(expected));
        // A caller that loads the files whole and finds in two steps finds the same.
        EXPECT_EQ(shown_findings(findings_of_whole_files(tree.game_path()), tree.game_path()),
                  shown_findings(checked, tree.game_path()));
    }
}

// A collision is one finding, not one for each texture, and its text names the other file. Since
// either file may come first, the expectation is put together after the check has run.
TEST(TreeFindings, TwoTexturesThatBecomeOneAreNamedAtTheLaterOfThem) {
    struct Case {
        const char* what;
        std::string first;  // the two TGA files, below textures/
        std::string second;
        std::string text;  // "<earlier>" and "<later>" for their stored names' sources
    };
    // The first pair differs in the extension's case alone and needs a file system that keeps both
    // files. In the second the names have 33 characters and differ in the last one, so cutting
    // them to 31 removes the difference.
    const std::vector<Case> cases = {
        {"one WAL for two TGAs", "base/wall.tga", "base/wall.TGA",
         "stored name \"base/wall\" is also that of <earlier>: the two become one texture; "
         "rename one"},
        {"names cut to the same 31 characters", "base/abcdefghijklmnopqrstuvwxyz_1.tga",
         "base/abcdefghijklmnopqrstuvwxyz_2.tga",
         "stored name \"base/abcdefghijklmnopqrstuvwxyz\" is also that of <earlier>: the two "
         "become one texture; rename one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const TextureTreeBuilder tree(folder);
        tree.write(c.first, tga_bytes(solid_tga(8, 8, {1, 2, 3})));
        tree.write(c.second, tga_bytes(solid_tga(8, 8, {1, 2, 3})));
        std::vector<Finding> collisions;
        // Keeps the collisions and drops the rest, as these trees also give findings for missing
        // WALs and long names. Moving out of the list is fine because it is a temporary that ends
        // with the loop.
        for (Finding& finding : check_game(tree.game_path())) {
            if (finding.code == name_collision) {
                collisions.push_back(std::move(finding));
            }
        }
        // Fatal, because the lines below read element 0.
        ASSERT_EQ(collisions.size(), 1u);
        // Which of the two the walk meets first is the listing's choice.
        const std::string textures = tree.game_path().string() + "/textures/";
        // The finding is placed at the later texture, so its path shows which file the walk met
        // second; the other one must then be named in the text.
        const bool first_is_earlier = collisions[0].path == textures + c.second;
        const std::string earlier = textures + (first_is_earlier ? c.first : c.second);
        const std::string later = textures + (first_is_earlier ? c.second : c.first);
        EXPECT_EQ(collisions[0].path, later);
        // The text holds the real path here, since these findings do not go through
        // shown_findings.
        EXPECT_EQ(collisions[0].text, replaced(c.text, "<earlier>", earlier));
    }
}

// The one test of the checker's order against a fixed list, and so nothing is sorted. It can do
// that because the tree has one texture and one ini file, which leaves the directory listing
// nothing to decide.
TEST(TreeFindings, ComeInWalkOrderTextureByTextureWithEachFoldersIniAfterIt) {
    TempFolder folder;
    const TextureTreeBuilder tree(folder);
    // One texture with something to say about its name, its TGA and its WAL.
    tree.write("Glass.tga", tga_with_alphas({0, 0, 128, 255}));
    // One step of time between the two files, 0 for the TGA and -1 for the WAL, is enough to make
    // the WAL stale.
    tree.set_age("Glass.tga", 0);
    // The stored name differs from "Glass" in case only, which is enough for wal-name-mismatch.
    tree.wal("Glass", converted_header("glass"));
    tree.set_age("Glass.wal", -1);
    tree.write("textureinfo.ini", "[Glass]\nflags=8\n");
    const std::string game = "<game>/textures/";
    // The order within a texture is name, place, source, then WAL with its age before its header,
    // and the folder's ini file at the end. A new check has to keep to these groups or this list
    // changes.
    EXPECT_EQ(
        shown_findings(check_game(tree.game_path()), tree.game_path()),
        (std::vector<std::string>{
            shown(name_characters, game + "Glass.tga", 0,
                  "name \"Glass\" holds upper case (\"G\"): editors and compilers often write "
                  "names in lower case, and a Linux server, which tells case apart, then finds "
                  "no file"),
            shown(texture_at_top, game + "Glass.tga", 0,
                  "lies directly in textures/: editors list only the textures of its subfolders, "
                  "so move it into one"),
            shown(alpha_mostly_transparent, game + "Glass.tga", 0,
                  "48 of 64 pixels have alpha below 255 (16 between 1 and 254) and become "
                  "transparent (index 255) in a default conversion; for glass or water make the "
                  "TGA opaque and set Flags=16 (TRANS33) or Flags=32 (TRANS66) in "
                  "textureinfo.ini, or convert with -alphathreshsemi 255, which ignores the alpha "
                  "of such a TGA"),
            shown(wal_stale, game + "Glass.wal", 0,
                  "is older than its TGA: convert it again to ship the current picture"),
            shown(wal_name_mismatch, game + "Glass.wal", 0,
                  "name field \"glass\" is not \"Glass\", the name the converter stores for this "
                  "path: tools that go by the header show it under the wrong name; convert it "
                  "again"),
            shown(ini_ignored_line, game + "textureinfo.ini", 2,
                  "\"flags=8\" is ignored: the converter reads only lines that start with "
                  "\"Flags=\""),
        }));
}

// Chains are the checker's alone (the preview shows a texture's own findings): each from the
// sections' Animation= lines for textures with a TGA, from the header for a WAL without one.
TEST(TreeFindings, AnimationChainsAsTheGameWillHaveThem) {
    struct Case {
        const char* what;
        // A std::function and not a function pointer, because the last row captures animated_wal.
        std::function<void(const TextureTreeBuilder&)> build;
        std::vector<Expected> expected;
    };
    // An ordinary converted header with a next frame written into it, for WALs that have no TGA
    // and therefore take their animation from the header.
    const auto animated_wal = [](const std::string& stem, const std::string& next) {
        WalHeader header = converted_header(stem);
        // Copies at most the 32 bytes the field holds. A name of exactly 32 leaves no room for a
        // terminating zero, which the last case uses on purpose.
        std::copy(next.begin(), next.begin() + std::min<size_t>(next.size(), 32),
                  header.anim_name.begin());
        return header;
    };
    const std::string kMissing =
        "is no texture of the game, neither a TGA nor a WAL: the animation shows the engine's "
        "missing texture there";
    const std::vector<Case> cases = {
        {"a chain that returns, and a frame that names itself",
         [](const TextureTreeBuilder& t) {
             // a leads to b, b to c and c back to a, and self leads to itself. Both chains return
             // to where they began, and all frames are 8x8, so nothing is reported.
             for (const char* stem : {"base/a", "base/b", "base/c", "base/self"}) {
                 t.converted(stem);
             }
             t.write("base/textureinfo.ini",
                     "[a]\nAnimation=base/b\n[b]\nAnimation=base/c\n[c]\nAnimation=base/a\n"
                     "[self]\nAnimation=base/self\n");
         },
         {}},
        {"a missing frame, frames of two sizes, a chain that ends",
         [](const TextureTreeBuilder& t) {
             // w1 is 8x8 and w2 16x16, so the size is reported at w1, the frame that names the
             // other. w2 leads to w9, which does not exist; w1's chain then breaks there and gets
             // no animation-open. o1 leads to o2, which names no next frame, so that chain is
             // open.
             t.converted("base/w1");
             t.write("base/w2.tga", tga_bytes(solid_tga(16, 16, {1, 2, 3})));
             t.set_age("base/w2.tga", 0);
             // The WAL has to be given the size of its 16x16 TGA, or the picture would differ from
             // its WAL as well.
             t.wal("base/w2", wal_test_header("base/w2", 16, 16));
             t.converted("base/o1");
             t.converted("base/o2");
             t.write("base/textureinfo.ini",
                     "[w1]\nAnimation=base/w2\n[w2]\nAnimation=base/w9\n"
                     "[o1]\nAnimation=base/o2\n");
         },
         {{animation_sizes, "textures/base/w1.tga", 0,
           "is 8x8 and its next frame \"base/w2\" 16x16: the frames of an animation share the "
           "first frame's texture coordinates, so a frame of another size shows stretched; give "
           "every frame one size"},
          {animation_missing, "textures/base/w2.tga", 0,
           "next frame \"base/w9\" (named by its section's Animation= in textureinfo.ini) " +
               kMissing},
          {animation_open, "textures/base/o1.tga", 0,
           "starts an animation that does not return to it (base/o1 -> base/o2, which names no "
           "next frame): a surface of a later frame never shows the earlier ones; give "
           "\"base/o2\" the next frame \"base/o1\""}}},
        {"a chain that loops past its first frame",
         [](const TextureTreeBuilder& t) {
             // The chain runs t1, t2, t3 and back to t2. It never ends, but t1 is not shown again,
             // so it is reported at t1. For t2 and t3 the chain does return, and they stay silent.
             for (const char* stem : {"base/t1", "base/t2", "base/t3"}) {
                 t.converted(stem);
             }
             t.write("base/textureinfo.ini",
                     "[t1]\nAnimation=base/t2\n[t2]\nAnimation=base/t3\n[t3]\nAnimation=base/t2\n");
         },
         {{animation_open, "textures/base/t1.tga", 0,
           "starts an animation that does not return to it (base/t1 -> base/t2 -> base/t3 -> "
           "base/t2): a surface of a later frame never shows the earlier ones; let the chain "
           "lead back to \"base/t1\""}}},
        {"a frame without a WAL yet: its TGA's size, reduced by its section's Scale",
         [](const TextureTreeBuilder& t) {
             // The sizes compared are the ones a conversion will make: 32 / 2 = 16 for big, 64 / 4
             // = 16 for huge, and 8 for last, which has no Scale. big and huge therefore agree
             // although their TGAs do not, and huge and last differ. The open chain is reported at
             // its first frame, big, and not again at huge.
             t.write("base/big.tga", tga_bytes(solid_tga(32, 32, {1, 2, 3})));
             t.write("base/huge.tga", tga_bytes(solid_tga(64, 64, {1, 2, 3})));
             t.write("base/last.tga", tga_bytes(solid_tga(8, 8, {1, 2, 3})));
             t.write("base/textureinfo.ini",
                     "[big]\nScale=2\nAnimation=base/huge\n[huge]\nScale=4\nAnimation=base/last\n");
         },
         {{tga_without_wal, "textures", 0,
           "no TGA has a WAL yet: a conversion with walsmith makes the WALs of the 3 that it "
           "accepts"},
          {animation_sizes, "textures/base/huge.tga", 0,
           "is 16x16 and its next frame \"base/last\" 8x8: the frames of an animation share the "
           "first frame's texture coordinates, so a frame of another size shows stretched; give "
           "every frame one size"},
          {animation_open, "textures/base/big.tga", 0,
           "starts an animation that does not return to it (base/big -> base/huge -> base/last, "
           "which names no next frame): a surface of a later frame never shows the earlier "
           "ones; give \"base/last\" the next frame \"base/big\""}}},
        {"names too long: the ini line, and a header's field without a terminator",
         [&](const TextureTreeBuilder& t) {
             // "base/" and 30 letters make 35 characters; the stored name keeps 31, so 26 letters.
             // The ini line is reported for its length, and the texture for the cut name, which is
             // no texture.
             t.converted("base/long");
             t.write("base/textureinfo.ini",
                     "[long]\nAnimation=base/" + std::string(30, 'x') + "\n");
             // All 32 bytes of the next-frame field are used, so the missing terminator is
             // reported. What the field names is not looked up then, and no animation-missing
             // follows.
             t.wal_file("base/field",
                        numbered_wal(animated_wal("base/field", std::string(32, 'f'))));
             // A properly ended name in a WAL without a TGA. No section speaks for it, so the
             // message says that the header named the missing frame.
             t.wal_file("base/gone", numbered_wal(animated_wal("base/gone", "base/none")));
         },
         {{animation_name_too_long, kIni, 2,
           "\"Animation=base/" + std::string(30, 'x') +
               "\": the next frame's name has 35 characters, more than the 31 a WAL header "
               "holds; the converter stores \"base/" +
               std::string(26, 'x') + "\", which names another texture or none"},
          {animation_missing, "textures/base/long.tga", 0,
           "next frame \"base/" + std::string(26, 'x') +
               "\" (named by its section's Animation= in textureinfo.ini) " + kMissing},
          {wal_without_tga, "textures/base/field.wal", 0,
           "has no TGA beside it: the converter cannot make it again (walsmith-export makes a "
           "TGA of it)"},
          {animation_name_too_long, "textures/base/field.wal", 0,
           "next-frame name field \"" + std::string(32, 'f') +
               "\" fills all 32 bytes: no terminating zero, so an engine reads on past it; "
               "convert it again"},
          {wal_without_tga, "textures/base/gone.wal", 0,
           "has no TGA beside it: the converter cannot make it again (walsmith-export makes a "
           "TGA of it)"},
          {animation_missing, "textures/base/gone.wal", 0,
           "next frame \"base/none\" (named by its WAL header) " + kMissing}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const TextureTreeBuilder tree(folder);
        c.build(tree);
        std::vector<std::string> expected;
        for (const Expected& e : c.expected) {
            expected.push_back(shown(e.code, "<game>/" + e.path, e.line, e.text));
        }
        // Sorted for the same reason as above: findings of several files come in the order of the
        // directory listing.
        EXPECT_EQ(sorted(shown_findings(check_game(tree.game_path()), tree.game_path())),
                  sorted(expected));
    }
}

// A WAL older than its folder's textureinfo.ini, where a section gives it its numbers, is
// stale; wherever a WAL is stale, a frame's size is the one a conversion will make: its
// source's, reduced by its Scale= or else the run's -scale.
TEST(TreeFindings, AWalOlderThanItsSectionIsStaleAndGivesWayToItsSource) {
    const std::string kStale =
        "is older than its folder's textureinfo.ini, whose section gives it its numbers: "
        "convert it again to ship the current ones";
    const std::string kSizes =
        "is 16x16 and its next frame \"base/g2\" 8x8: the frames of an animation share the "
        "first frame's texture coordinates, so a frame of another size shows stretched; give "
        "every frame one size";
    // Adds a square TGA without a WAL at the reference time. It captures nothing and is passed to
    // the builds as an argument, so they can stay plain function pointers.
    const auto source = [](const TextureTreeBuilder& t, const std::string& stem, uint16_t side) {
        t.write(stem + ".tga", tga_bytes(solid_tga(side, side, {1, 2, 3})));
        t.set_age(stem + ".tga", 0);
    };
    using Build = void (*)(const TextureTreeBuilder&, decltype(source));
    // Two frames without WALs, 16x16 and 8x8, the second with a Scale=1 of its own.
    const Build sources_of_two_sizes = [](const TextureTreeBuilder& t, decltype(source) add) {
        // g1 and g2 name each other, so the chain returns and only the sizes can be at fault. The
        // Scale=1 of g2 outranks the run's scale: at 2, g1 becomes 16 / 2 = 8 and g2 stays 8, so
        // they agree; at 1 they are 16 and 8, and each frame reports the other.
        add(t, "base/g1", 16);
        add(t, "base/g2", 8);
        t.write("base/textureinfo.ini",
                "[g1]\nAnimation=base/g2\n[g2]\nScale=1\nAnimation=base/g1\n");
    };
    struct Case {
        const char* what;
        Build build;
        // Applies to textures whose section has no Scale= of its own.
        uint32_t run_scale;
        std::vector<std::string> expected;  // "<stale>" and "<sizes>" for the texts above
    };
    const std::vector<Case> cases = {
        {"a newer ini stales only the WALs it names",
         [](const TextureTreeBuilder& t, auto) {
             // Two equal pairs, of which the ini file names one. It is newer than both WALs, but
             // door takes no numbers from it and remains current.
             t.converted("base/wall");
             t.converted("base/door");
             t.write("base/textureinfo.ini", "[wall]\nFlags=1\n");
             t.set_age("base/textureinfo.ini", 5);
         },
         1,
         {"wal-stale <game>/textures/base/wall.wal:0 <stale>"}},
        {"Scale=2 added after a conversion: the frames agree",
         [](const TextureTreeBuilder& t, auto add) {
             // f1 has a WAL of 16x16 from before the Scale line and f2 has none. As the WAL is
             // stale, f1 counts with 16 / 2 = 8, and so does f2, so no size is reported. Going by
             // the old header would compare 16 with 8.
             add(t, "base/f1", 16);
             t.wal("base/f1", wal_test_header("base/f1", 16, 16));
             add(t, "base/f2", 16);
             t.write("base/textureinfo.ini",
                     "[f1]\nScale=2\nAnimation=base/f2\n[f2]\nScale=2\nAnimation=base/f1\n");
             // Makes the ini file later than the WAL, which is what makes the WAL stale here; the
             // TGA is not newer.
             t.set_age("base/textureinfo.ini", 5);
         },
         1,
         {"wal-stale <game>/textures/base/f1.wal:0 <stale>",
          "tga-without-wal <game>/textures/base/f2.tga:0 has no WAL yet: a conversion with "
          "walsmith makes it"}},
        {"the run's scale, where a section has none",
         sources_of_two_sizes,
         2,
         {"tga-without-wal <game>/textures:0 no TGA has a WAL yet: a conversion with walsmith "
          "makes the WALs of the 2 that it accepts"}},
        {"the same without it",
         sources_of_two_sizes,
         1,
         {"tga-without-wal <game>/textures:0 no TGA has a WAL yet: a conversion with walsmith "
          "makes the WALs of the 2 that it accepts",
          "animation-sizes <game>/textures/base/g1.tga:0 <sizes>",
          "animation-sizes <game>/textures/base/g2.tga:0 is 8x8 and its next frame \"base/g1\" "
          "16x16: the frames of an animation share the first frame's texture coordinates, so a "
          "frame of another size shows stretched; give every frame one size"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const TextureTreeBuilder tree(folder);
        c.build(tree, source);
        std::vector<std::string> expected;
        // A copy, because the mark in it is replaced while the row itself is constant.
        for (std::string line : c.expected) {
            // Naming the pair's type for the first element lets the second be written as plain
            // braces. Its text is a std::string and its mark a character pointer.
            for (const auto& [mark, text] : {std::pair{"<stale>", kStale}, {"<sizes>", kSizes}}) {
                // Lines that hold no mark were written out in full and pass through unchanged.
                if (const auto at = line.find(mark); at != std::string::npos) {
                    // Goes through a string_view because the mark is a pointer, whose sizeof would
                    // be that of the pointer and not the length of the text.
                    line.replace(at, std::string_view(mark).size(), text);
                }
            }
            expected.push_back(line);
        }
        const std::string root = tree.game_path().string();
        // Does not go through check_game, which has no way to pass a scale. The Quake II member
        // keeps its default, since no row depends on it.
        CheckSettings settings;
        settings.scale = c.run_scale;
        EXPECT_EQ(
            sorted(shown_findings(survey_findings(survey_textures(root + "/textures"), settings),
                                  tree.game_path())),
            sorted(expected));
    }
}

// With -png a frame's source may be a PNG: its size comes from its own header, not from the
// first bytes read as a TGA's.
TEST(TreeFindings, AnimationFramesTakeAPngSourcesSize) {
    TempFolder folder;
    const TextureTreeBuilder tree(folder);
    // 16x8, unequal sides that differ from the 8x8 TGA, so a width and height that were swapped or
    // read from the wrong bytes would show in the message.
    tree.write("base/a.png", png_bytes(random_png_picture(16, 8, 8, kPngRgb, false, 1)));
    tree.write("base/b.tga", tga_bytes(solid_tga(8, 8, {1, 2, 3})));
    // The two frames name each other, so the chain returns and the difference in size is all there
    // is to say about it.
    tree.write("base/textureinfo.ini", "[a]\nAnimation=base/b\n[b]\nAnimation=base/a\n");
    const std::string root = tree.game_path().string();
    // The {true} makes the survey take PNG files as sources; without it base/a.png would be no
    // texture and the frame named by b would be missing. The settings carry the choice as well,
    // and the message then speaks of "TGA or PNG" and of -png.
    const std::vector<Finding> findings = survey_findings(
        survey_textures(root + "/textures", {true}), {is_quake2_folder(root), true, false});
    // Neither source has a WAL, so that is folded into one finding that counts both. The size is
    // reported twice, once from each frame, with the two sizes in opposite order.
    EXPECT_EQ(
        sorted(shown_findings(findings, tree.game_path())),
        sorted({shown(tga_without_wal, "<game>/textures", 0,
                      "no TGA or PNG has a WAL yet: a conversion with walsmith -png makes the "
                      "WALs of the 2 that it accepts"),
                shown(animation_sizes, "<game>/textures/base/a.png", 0,
                      "is 16x8 and its next frame \"base/b\" 8x8: the frames of an animation "
                      "share the first frame's texture coordinates, so a frame of another size "
                      "shows stretched; give every frame one size"),
                shown(animation_sizes, "<game>/textures/base/b.tga", 0,
                      "is 8x8 and its next frame \"base/a\" 16x8: the frames of an animation "
                      "share the first frame's texture coordinates, so a frame of another size "
                      "shows stretched; give every frame one size")}));
}
