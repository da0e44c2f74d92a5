// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/texture/texture_info.h"

#include <optional>

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "core/loading/ini_load.h"
#include "support/game_folder.h"

using namespace walsmith;

namespace {

// Checks how the settings of a texture are found in textureinfo.ini and what is printed on the
// way. A lookup takes the last part of the texture's name, goes through the sections in file order
// and applies the keys of those whose header matches, so a later value replaces an earlier one.
// Applied keys are echoed on the output stream, and lines not read as written are warned about on
// the error stream. The tests compare both texts in full, so the order of the lines counts as well
// as the resulting values. Some cases read a file in a temporary folder, others parse text
// directly.
struct LookupCase {
    const char* what;
    std::string ini;
    std::string texture;
    // True as soon as a header matches, even if no key below it can be used: a section with only
    // misspelled keys is still found and leaves the values at 0.
    bool found;
    TextureInfo expected;  // flags, contents, value
    std::string out;       // "@" stands for the folder
    // Empty unless a row gives it, and then it requires that nothing is warned about.
    std::string err = {};  // the warnings of lines not read as written
};

// Puts the folder's path in place of each "@", since the path of a temporary folder is known only
// when the test runs.
std::string with_folder(std::string text, const std::string& folder) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, folder);
        // The search goes on behind the inserted path. If the path itself held an "@", starting
        // again at the same place would replace it over and over without end.
        at += folder.size();
    }
    return text;
}

// The line printed for each matching header, not once per lookup: where [wall1] occurs twice in a
// file, it is expected twice, each time ahead of the keys of that section.
const std::string kMatched = "Matched [wall1] in @/textureinfo.ini\n";

}  // namespace

// Each row is a complete file, looked up on its own. A key counts only when the line begins with
// its exact spelling and the equals sign, while blanks after the sign are accepted.
TEST(LookupTextureInfo, LineSectionAndKeyRules) {
    // Long enough to fill one piece of a line, as the reader splits lines after 255 characters.
    // What follows these semicolons is then read as the start of a new line, so a key or a header
    // there takes effect although it looks like part of a comment.
    const std::string long_piece(255, ';');
    // Expected values are in the order flags, contents, value. Numbers are kept in 32 bits: -1
    // becomes 4294967295, -4294967295 becomes 1, and numbers that are too large stop at
    // 4294967295. The name is cut to 31 characters before its last part is taken: 25 letters, the
    // slash and "wall1" make 31, so "wall1234" there looks up [wall1].
    const std::vector<LookupCase> cases = {
        {"plain section",
         "[wall1]\nFlags=1\nContents=8\nValue=2\n",
         "e1u1/wall1",
         true,
         {1, 8, 2},
         kMatched + "  -> Flags = 1\n  -> Contents = 8\n  -> Value = 2\n"},
        {"section names are case-sensitive",
         "[Wall1]\nFlags=1\n",
         "e1u1/wall1",
         false,
         {0, 0, 0},
         ""},
        {"blanks belong to the name", "[ wall1]\nFlags=1\n", "e1u1/wall1", false, {0, 0, 0}, ""},
        {"closing bracket optional",
         "[wall1\nFlags=1\n",
         "e1u1/wall1",
         true,
         {1, 0, 0},
         kMatched + "  -> Flags = 1\n"},
        {"text after the bracket ignored",
         "[wall1] ; note\nFlags=1\n",
         "e1u1/wall1",
         true,
         {1, 0, 0},
         kMatched + "  -> Flags = 1\n"},
        {"white space after =",
         "[wall1]\nFlags= 5\nValue=\t6\n",
         "e1u1/wall1",
         true,
         {5, 0, 6},
         kMatched + "  -> Flags = 5\n  -> Value = 6\n"},
        {"keys that are not spelled exactly",
         "[wall1]\nFlags =5\nflags=5\n Flags=5\nFLAGS=5\n",
         "e1u1/wall1",
         true,
         {0, 0, 0},
         kMatched,
         "Warning: @/textureinfo.ini:2: \"Flags =5\" is ignored: only a line that starts with "
         "\"Flags=\" is read\n"
         "Warning: @/textureinfo.ini:3: \"flags=5\" is ignored: only a line that starts with "
         "\"Flags=\" is read\n"
         "Warning: @/textureinfo.ini:4: \" Flags=5\" is ignored: only a line that starts with "
         "\"Flags=\" is read\n"
         "Warning: @/textureinfo.ini:5: \"FLAGS=5\" is ignored: only a line that starts with "
         "\"Flags=\" is read\n"},
        {"trailing junk",
         "[wall1]\nFlags=12abc\n",
         "e1u1/wall1",
         true,
         {12, 0, 0},
         kMatched + "  -> Flags = 12\n",
         "Warning: @/textureinfo.ini:2: \"Flags=12abc\" is read as 12; \"abc\" is ignored\n"},
        {"minus one",
         "[wall1]\nFlags=-1\n",
         "e1u1/wall1",
         true,
         {4294967295u, 0, 0},
         kMatched + "  -> Flags = 4294967295\n",
         "Warning: @/textureinfo.ini:2: \"Flags=-1\" is read as 4294967295: a negative number\n"},
        {"signs and range",
         "[wall1]\nFlags=+7\nValue=99999999999\nContents=-4294967295\n",
         "e1u1/wall1",
         true,
         {7, 1, 4294967295u},
         kMatched + "  -> Flags = 7\n  -> Value = 4294967295\n  -> Contents = 1\n",
         "Warning: @/textureinfo.ini:3: \"Value=99999999999\" is read as 4294967295: the number "
         "does not fit in 32 bits\n"
         "Warning: @/textureinfo.ini:4: \"Contents=-4294967295\" is read as 1: a negative "
         "number\n"},
        {"largest value",
         "[wall1]\nValue=4294967295\nFlags=4294967296\n",
         "e1u1/wall1",
         true,
         {4294967295u, 0, 4294967295u},
         kMatched + "  -> Value = 4294967295\n  -> Flags = 4294967295\n",
         "Warning: @/textureinfo.ini:3: \"Flags=4294967296\" is read as 4294967295: the number "
         "does not fit in 32 bits\n"},
        {"no number sets nothing",
         "[wall1]\nFlags=\nValue=abc\nContents=-\nFlags=+\n",
         "e1u1/wall1",
         true,
         {0, 0, 0},
         kMatched,
         "Warning: @/textureinfo.ini:2: \"Flags=\" is ignored: no number follows \"Flags=\"\n"
         "Warning: @/textureinfo.ini:3: \"Value=abc\" is ignored: no number follows \"Value=\"\n"
         "Warning: @/textureinfo.ini:4: \"Contents=-\" is ignored: no number follows "
         "\"Contents=\"\n"
         "Warning: @/textureinfo.ini:5: \"Flags=+\" is ignored: no number follows \"Flags=\"\n"},
        {"lines plainly meant, each heard with what is done instead",
         "[wall1]\nFlags = 32\nvalue=10\nFlags=0x10\nFlags=99999999999\nFlags=5 ; a comment\n",
         "e1u1/wall1",
         true,
         {5, 0, 0},
         kMatched + "  -> Flags = 0\n  -> Flags = 4294967295\n  -> Flags = 5\n",
         "Warning: @/textureinfo.ini:2: \"Flags = 32\" is ignored: only a line that starts with "
         "\"Flags=\" is read\n"
         "Warning: @/textureinfo.ini:3: \"value=10\" is ignored: only a line that starts with "
         "\"Value=\" is read\n"
         "Warning: @/textureinfo.ini:4: \"Flags=0x10\" is read as 0: hexadecimal is not read "
         "(write 16)\n"
         "Warning: @/textureinfo.ini:5: \"Flags=99999999999\" is read as 4294967295: the number "
         "does not fit in 32 "
         "bits\n"},
        {"keys before the first section",
         "Flags=1\n[wall1]\nValue=2\n",
         "e1u1/wall1",
         true,
         {0, 0, 2},
         kMatched + "  -> Value = 2\n"},
        {"repeated sections apply in order",
         "[wall1]\nFlags=1\n[other]\nContents=8\n[wall1]\nFlags=3\n",
         "e1u1/wall1",
         true,
         {3, 0, 0},
         kMatched + "  -> Flags = 1\n" + kMatched + "  -> Flags = 3\n"},
        {"repeated key, last wins",
         "[wall1]\nValue=1\nValue=9\n",
         "e1u1/wall1",
         true,
         {0, 0, 9},
         kMatched + "  -> Value = 1\n  -> Value = 9\n"},
        {"empty header closes the section",
         "[wall1]\n[]\nFlags=4\n",
         "e1u1/wall1",
         true,
         {0, 0, 0},
         kMatched},
        {"empty header never matches an empty base name",
         "[]\nFlags=4\n",
         "e1u1/",
         false,
         {0, 0, 0},
         ""},
        {"carriage returns",
         "[wall1]\r\nFlags=5\r\n",
         "e1u1/wall1",
         true,
         {5, 0, 0},
         kMatched + "  -> Flags = 5\n"},
        {"a long line goes on as a new line",
         long_piece + "Flags=6\n[wall1]\n" + long_piece + "Value=2\n" + long_piece +
             "\nContents=3\n",
         "e1u1/wall1",
         true,
         {0, 3, 2},
         kMatched + "  -> Value = 2\n  -> Contents = 3\n"},
        {"a long line can start a header",
         long_piece + "[wall1]\nFlags=6\n",
         "e1u1/wall1",
         true,
         {6, 0, 0},
         kMatched + "  -> Flags = 6\n"},
        {"backslashes in the name",
         "[wall1]\nFlags=2\n",
         "e1u1\\wall1",
         true,
         {2, 0, 0},
         kMatched + "  -> Flags = 2\n"},
        {"name without a folder",
         "[wall1]\nFlags=2\n",
         "wall1",
         true,
         {2, 0, 0},
         kMatched + "  -> Flags = 2\n"},
        {"last part of the name cut to 31",
         "[wall1]\nFlags=2\n",
         std::string(25, 'a') + "/wall1234",
         true,
         {2, 0, 0},
         kMatched + "  -> Flags = 2\n"},
        {"other sections only", "[wall2]\nFlags=2\n", "e1u1/wall1", false, {0, 0, 0}, ""},
        {"empty file", "", "e1u1/wall1", false, {0, 0, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no file of an earlier row can answer the lookup.
        TempFolder folder;
        folder.write("textureinfo.ini", c.ini);
        const std::string path = folder.path().string();
        // Starts from the defaults, which is why a key that is missing or ignored is expected as
        // 0.
        TextureInfo info;
        bool ini_found = false;
        BufferSink sink;
        EXPECT_EQ(lookup_texture_info(path, c.texture, info, ini_found, sink), c.found);
        // Tells only that the folder has the file. It holds for the empty file and for rows
        // without a matching section too, where the lookup itself returns false.
        EXPECT_TRUE(ini_found);
        EXPECT_EQ(info.flags, c.expected.flags);
        EXPECT_EQ(info.contents, c.expected.contents);
        EXPECT_EQ(info.value, c.expected.value);
        // The whole text is compared, so a value that is replaced later must still have been
        // printed when it was applied, as with Value = 1 before Value = 9.
        EXPECT_EQ(sink.text(Stream::out), with_folder(c.out, path));
        EXPECT_EQ(sink.text(Stream::err), with_folder(c.err, path));
    }
}

// Lines before the first section reach no texture: a key among them is heard once for the
// file, comments and other text are not.
TEST(LookupTextureInfo, KeysBeforeAnySectionAreHeardOnce) {
    const std::string text = "; numbers\nFlags=1\nvalue=2\nsome notes\n\n[wall1]\nValue=3\n";
    const IniFile ini = parse_ini({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    BufferSink sink;
    // The folder name "f" serves only to build the path in the messages, as the text is already
    // parsed. The key "value" is reported for its place before the sections, not for its
    // lower-case spelling. The lookup leaves such lines unmentioned; this call is what reports
    // them.
    warn_of_leading_lines(ini, "f", sink);
    EXPECT_EQ(sink.text(Stream::err),
              "Warning: f/textureinfo.ini:2: \"Flags=1\" is ignored: it comes before any section\n"
              "Warning: f/textureinfo.ini:3: \"value=2\" is ignored: it comes before any "
              "section\n");
    // A warning is not an applied key, so nothing may be echoed on the output stream.
    EXPECT_EQ(sink.text(Stream::out), "");
}

// A lookup neither climbs to the parent folder nor goes down into subfolders. Both neighbours hold
// a matching [wall1] with different flags, so using either of them would show in the result.
TEST(LookupTextureInfo, OnlyTheFoldersOwnFileCounts) {
    TempFolder folder;
    folder.write("textures/textureinfo.ini", std::string("[wall1]\nFlags=1\n"));
    folder.write("textures/e1u1/sub/textureinfo.ini", std::string("[wall1]\nFlags=2\n"));
    folder.make_folder("textures/e1u1");
    const std::string e1u1 = (folder.path() / "textures" / "e1u1").string();
    // Distinct values other than 0 make it visible whether a lookup resets fields that it has no
    // value for.
    TextureInfo info{5, 6, 7};
    bool ini_found = false;
    BufferSink sink;
    // No file in the folder itself: the result is false, the flag stays false and, as checked
    // next, nothing is printed.
    EXPECT_FALSE(lookup_texture_info(e1u1, "e1u1/wall1", info, ini_found, sink));
    EXPECT_FALSE(ini_found);
    EXPECT_EQ(sink.text(Stream::out), "");

    // Fields that the section does not give keep what they held; ini_found stays set.
    folder.write("textures/e1u1/textureinfo.ini",
                 std::string("[other]\nFlags=9\n[wall1]\nValue=3\n"));
    // The folder now has its own file, so the same call succeeds. Only Value is set under [wall1];
    // the Flags=9 under [other] must not reach this texture, and the flags stay at 5.
    EXPECT_TRUE(lookup_texture_info(e1u1, "e1u1/wall1", info, ini_found, sink));
    EXPECT_TRUE(ini_found);
    EXPECT_EQ(info.flags, 5u);
    EXPECT_EQ(info.contents, 6u);
    EXPECT_EQ(info.value, 3u);
    // The file is there but has no [wall9]. The result is false as it was without a file, and only
    // ini_found tells the two situations apart.
    EXPECT_FALSE(lookup_texture_info(e1u1, "e1u1/wall9", info, ini_found, sink));
    EXPECT_TRUE(ini_found);
}

// Covers the keys Scale and Animation through the lookup that takes an already parsed file. Scale
// accepts just four factors, and Animation takes text instead of a number.
TEST(LookupTextureInfo, ScaleAndAnimationLines) {
    // The scale is optional so that a line giving 1 can be told from no usable line at all.
    struct Case {
        const char* what;
        std::string lines;  // of section [wall1]
        std::optional<uint32_t> scale;
        std::string animation;
        std::string out;  // after the matched line
        std::string err;  // "@" stands for the folder
    };
    // A refused line leaves the earlier setting alone: after Scale=4, the lines with 3, 16 and -2
    // only cause warnings and 4 remains. The same goes for an Animation line with nothing but
    // blanks, which is dropped without a warning.
    const std::vector<Case> cases = {
        {"each factor", "Scale=2\nScale=8\n", 8, "", "  -> Scale = 2\n  -> Scale = 8\n", ""},
        {"1 is a factor too", "Scale=1\n", 1, "", "  -> Scale = 1\n", ""},
        {"other factors are ignored with a warning naming the file",
         "Scale=4\nScale=3\nScale=16\nScale=-2\n", 4, "", "  -> Scale = 4\n",
         "Warning: @/textureinfo.ini:3: \"Scale=3\" is ignored: Scale must be 1, 2, 4 or 8\n"
         "Warning: @/textureinfo.ini:4: \"Scale=16\" is ignored: Scale must be 1, 2, 4 or 8\n"
         "Warning: @/textureinfo.ini:5: \"Scale=-2\" is ignored: Scale must be 1, 2, 4 or 8\n"},
        {"no number after Scale=", "Scale=x\n", std::nullopt, "", "",
         "Warning: @/textureinfo.ini:2: \"Scale=x\" is ignored: no number follows \"Scale=\"\n"},
        {"a name without the white space around it", "Animation=  e1u1/wall2 \t\n", std::nullopt,
         "e1u1/wall2", "  -> Animation = e1u1/wall2\n", ""},
        {"the last name wins; an empty one is ignored",
         "Animation=e1u1/wall2\nAnimation=e1u1/wall3\nAnimation=  \n", std::nullopt, "e1u1/wall3",
         "  -> Animation = e1u1/wall2\n  -> Animation = e1u1/wall3\n", ""},
        {"a long name is kept whole; the header stores what fits",
         "Animation=" + std::string(40, 'n') + "\n", std::nullopt, std::string(40, 'n'),
         "  -> Animation = " + std::string(40, 'n') + "\n", ""},
        {"spelled otherwise", "animation=e1u1/wall2\nScale =2\n", std::nullopt, "", "",
         "Warning: @/textureinfo.ini:2: \"animation=e1u1/wall2\" is ignored: only a line that "
         "starts with \"Animation=\" is read\n"
         "Warning: @/textureinfo.ini:3: \"Scale =2\" is ignored: only a line that starts with "
         "\"Scale=\" is read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "[wall1]\n" + c.lines;
        const IniFile ini = parse_ini({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        TextureInfo info;
        BufferSink sink;
        // The section is present in each case, so the lookup succeeds even where all its lines are
        // ignored.
        EXPECT_TRUE(lookup_texture_info(ini, "f", "e1u1/wall1", info, sink));
        // Compares the optional itself, so an unset scale matches only std::nullopt and never a
        // factor of 1.
        EXPECT_EQ(info.scale, c.scale);
        EXPECT_EQ(info.animation, c.animation);
        // The matched line is added here because it comes first in each case; c.out holds just the
        // keys that were applied.
        EXPECT_EQ(sink.text(Stream::out), "Matched [wall1] in f/textureinfo.ini\n" + c.out);
        EXPECT_EQ(sink.text(Stream::err), with_folder(c.err, "f"));
    }
}
