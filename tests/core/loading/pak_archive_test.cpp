// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/loading/pak_archive.h"

#include <gtest/gtest.h>

#include "core/palette/palette.h"
#include "support/game_folder.h"
#include "support/pak_builder.h"
#include "support/pcx_builder.h"

using namespace walsmith;

namespace {

// Checks that a colour map is read from PAK archives under exact rules for names, sizes and
// directory bounds. The tests build archives as bytes with pak_bytes, write them into a TempFolder
// and hand the path to load_pak_colormap or open_pak, so the real file reading is exercised.
// Loader tests look at the returned bool and at the palette passed in, while the open_pak test
// looks at the fault, the entry count and the file size. A table of broken and odd archives does
// most of the work, and two more tests cover the path and cut files.
const std::string kColormap = "pics/colormap.pcx";

// An empty expected value means the load has to return false and leave the caller's palette as it
// was. Otherwise it holds the exact palette that must come out.
struct ArchiveCase {
    const char* what;
    PakArchive archive;
    std::optional<Palette> expected;
};

// With 0 as the second argument the entry comes to 769 bytes, one more than the 768 bytes of a
// bare palette. The table accepts the first size and refuses the second, so the two cases pin the
// limit from both sides.
std::vector<uint8_t> exact_769(const Palette& palette) {
    return pcx_bytes(palette, 0);
}

// Palette a is the one that should be found and b marks a wrong choice: an archive that yields b
// has been read from the wrong entry. Fields named in a case override what the builder is given,
// so one archive differs from a good one in a single respect.
std::vector<ArchiveCase> archive_cases() {
    const Palette a = test_palette(1);
    const Palette b = test_palette(2);
    const auto good = pcx_bytes(a);
    // Holds b, as does the valid entry after it in the table. If the loader skipped the bad first
    // entry and went on, it would succeed with b and the case would fail.
    const auto no_marker = pcx_bytes(b, 128, 0);
    const std::vector<uint8_t> only_palette(a.begin(), a.end());
    const PakMember other{.name = "pics/other.pcx", .data = pcx_bytes(b)};

    // Directory entries take 64 bytes and only whole ones count. A dir_length of 63 gives no
    // entry, 127 gives one and 130 gives two, with 2 bytes left over that need not exist in the
    // file. A length of 128 with a single member asks for a second whole entry beyond the end, so
    // it is refused. The NUL case passes a length of 3 to std::string, since the literal would
    // otherwise end at its first byte.
    return {
        {"valid entry", {.members = {{kColormap, good}}}, a},
        {"found after other entries",
         {.members = {other, {"textures/x.wal", {1, 2}}, {kColormap, good}}},
         a},
        {"bytes after the NUL are ignored",
         {.members = {{kColormap + std::string("\0zz", 3), good}}},
         a},
        {"first entry without marker decides alone",
         {.members = {{kColormap, no_marker}, {kColormap, pcx_bytes(b)}}},
         std::nullopt},
        {"first valid entry decides",
         {.members = {{kColormap, good}, {kColormap, pcx_bytes(b)}}},
         a},
        {"upper case name", {.members = {{"PICS/COLORMAP.PCX", good}}}, std::nullopt},
        {"mixed case name", {.members = {{"pics/Colormap.pcx", good}}}, std::nullopt},
        {"leading dot and slash", {.members = {{"./pics/colormap.pcx", good}}}, std::nullopt},
        {"longer name", {.members = {{kColormap + ".old", good}}}, std::nullopt},
        {"no entries", {}, std::nullopt},
        {"769-byte entry", {.members = {{kColormap, exact_769(a)}}}, a},
        {"768-byte entry", {.members = {{kColormap, only_palette}}}, std::nullopt},
        {"empty entry", {.members = {{kColormap, {}}}}, std::nullopt},
        {"wrong magic", {.members = {{kColormap, good}}, .magic = "PACk"}, std::nullopt},
        {"dir_length 63", {.members = {{kColormap, good}}, .dir_length = 63}, std::nullopt},
        {"dir_length 0", {.members = {{kColormap, good}}, .dir_length = 0}, std::nullopt},
        {"dir_length negative", {.members = {{kColormap, good}}, .dir_length = -64}, std::nullopt},
        {"dir_length 130 with spare bytes",
         {.members = {other, {kColormap, good}}, .directory_spare = 2, .dir_length = 130},
         a},
        {"dir_length 130 without spare bytes in the file",
         {.members = {other, {kColormap, good}}, .dir_length = 130},
         a},
        {"dir_length 127 hides the second entry",
         {.members = {other, {kColormap, good}}, .dir_length = 127},
         std::nullopt},
        {"directory past the end",
         {.members = {{kColormap, good}}, .dir_length = 128},
         std::nullopt},
        {"huge directory", {.members = {{kColormap, good}}, .dir_length = INT32_MAX}, std::nullopt},
        {"directory offset past the end",
         {.members = {{kColormap, good}}, .dir_offset = 100000},
         std::nullopt},
        {"negative directory offset",
         {.members = {{kColormap, good}}, .dir_offset = -64},
         std::nullopt},
        {"entry past the end",
         {.members = {{.name = kColormap, .data = good, .size = 10000}}},
         std::nullopt},
        {"entry offset past the end",
         {.members = {{.name = kColormap, .data = good, .offset = INT32_MAX}}},
         std::nullopt},
        {"negative entry offset",
         {.members = {{.name = kColormap, .data = good, .offset = -1}}},
         std::nullopt},
        {"negative entry size",
         {.members = {{.name = kColormap, .data = good, .size = -1}}},
         std::nullopt},
    };
}

}  // namespace

TEST(LoadPakColormap, ArchiveRules) {
    TempFolder folder;
    for (const auto& c : archive_cases()) {
        SCOPED_TRACE(c.what);
        const auto path = folder.write("pak0.pak", pak_bytes(c.archive)).string();
        // Starts from a known palette rather than zeros, so that a refused load that wrote even a
        // part of its result shows up in the comparison below.
        Palette palette = builtin_q2_palette;
        const bool loaded = load_pak_colormap(path, palette);
        EXPECT_EQ(loaded, c.expected.has_value());
        // Written only on success.
        EXPECT_EQ(palette, c.expected.value_or(builtin_q2_palette));
    }
}

// The archive lies only in the game subfolder. Neither the bare name one level up nor the folder
// itself may lead to it, so no searching is done on the caller's behalf.
TEST(LoadPakColormap, PathIsOpenedAsGiven) {
    TempFolder folder;
    folder.write("game/pak0.pak",
                 pak_bytes({.members = {{kColormap, pcx_bytes(test_palette(3))}}}));
    Palette palette{};
    EXPECT_FALSE(load_pak_colormap((folder.path() / "pak0.pak").string(), palette));
    EXPECT_FALSE(load_pak_colormap(folder.path().string(), palette));  // a folder
    EXPECT_TRUE(load_pak_colormap((folder.path() / "game/pak0.pak").string(), palette));
    EXPECT_EQ(palette, test_palette(3));
}

// Every cut of a valid archive loses part of its directory (which comes last) or more.
TEST(LoadPakColormap, TruncatedArchivesAreRefused) {
    TempFolder folder;
    // The 8 keeps the colour map entry small, which matters because the loop writes a new file for
    // each possible length.
    const auto whole =
        pak_bytes({.members = {{"a", {1, 2, 3}}, {kColormap, pcx_bytes(test_palette(4), 8)}}});
    // Runs from an empty file up to one byte short of the whole. The full length is left out
    // because that archive is valid and would load.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const auto path = folder.write(
            "pak0.pak",
            std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        Palette palette{};
        EXPECT_FALSE(load_pak_colormap(path.string(), palette));
    }
}

// Two members make a directory of 128 bytes, so a dir_length of 192 asks for a third entry past
// the end. A length of 63 is no fault here: the archive opens with 0 entries, although
// load_pak_colormap refuses such a file for want of a colour map.
TEST(OpenPak, TellsWhyADirectoryCannotBeRead) {
    const std::vector<PakMember> members = {{"textures/a.wal", {1, 2, 3}}, {"b", {4}}};
    struct Case {
        const char* what;
        // Raw bytes instead of a PakArchive, so that a case can also be a file of six bytes that
        // is too short for a header.
        std::vector<uint8_t> bytes;
        PakFault fault;
        // Compared only when the archive opens; cases with a fault carry 0 as a filler.
        size_t entries;
    };
    const std::vector<Case> cases = {
        {"whole", pak_bytes({.members = members}), PakFault::none, 2},
        {"no entries", pak_bytes({}), PakFault::none, 0},
        {"less than one entry", pak_bytes({.members = members, .dir_length = 63}), PakFault::none,
         0},
        {"short header", {'P', 'A', 'C', 'K', 0, 0}, PakFault::short_header, 0},
        {"wrong magic", pak_bytes({.members = members, .magic = "PACX"}), PakFault::not_pak, 0},
        {"negative offset", pak_bytes({.members = members, .dir_offset = -64}),
         PakFault::negative_directory, 0},
        {"negative length", pak_bytes({.members = members, .dir_length = -128}),
         PakFault::negative_directory, 0},
        {"directory past the end", pak_bytes({.members = members, .dir_length = 192}),
         PakFault::directory_past_end, 0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PakOpening opening = open_pak(folder.write("pak0.pak", c.bytes).string());
        EXPECT_EQ(opening.fault, c.fault);
        // An archive is present exactly when there is no fault, so callers may test either one.
        ASSERT_EQ(opening.pak.has_value(), c.fault == PakFault::none);
        if (opening.pak) {
            EXPECT_EQ(opening.pak->entries.size(), c.entries);
            EXPECT_EQ(opening.pak->size, c.bytes.size());
        }
    }
    // A file that does not exist has to report the system's error number too. Only its being
    // non-zero is checked, as the value depends on the platform.
    const PakOpening missing = open_pak((folder.path() / "none.pak").string());
    EXPECT_EQ(missing.fault, PakFault::cannot_open);
    EXPECT_NE(missing.error_number, 0);
}
