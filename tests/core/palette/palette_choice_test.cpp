// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/palette/palette_choice.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "support/game_folder.h"
#include "support/pak_builder.h"
#include "support/pcx_builder.h"
#include "support/working_folder.h"

using namespace walsmith;

namespace {

// Checks where the palette comes from: a built-in table, the archive in the game folder, or a
// search through fixed places in the working folder. Apart from the length check on the error
// text, a test writes files into a temporary folder, enters it through WorkingFolder, makes the
// call, and compares the result, the palette and the exact text on both streams. Differently
// numbered test palettes show which source won. The search uses relative paths, so the
// WorkingFolder object has to exist before the call.
const std::string kNoColormapText =
    "Error: Could not locate a valid 'colormap.pcx'.\n"
    "Searched in:\n"
    "  - Current directory\n"
    "  - main/pics/\n"
    "  - baseq2/pics/\n"
    "  - main/pak0.pak\n"
    "  - baseq2/pak0.pak\n";

std::vector<uint8_t> colormap_pak(const Palette& palette) {
    return pak_bytes({.members = {{"pics/colormap.pcx", pcx_bytes(palette)}}});
}

// Same member name as in colormap_pak, but the cases expect no palette from it, so the failure
// comes after the member is found, not from a missing name.
std::vector<uint8_t> broken_pak() {
    return pak_bytes({.members = {{"pics/colormap.pcx", pcx_bytes(test_palette(9), 128, 0)}}});
}

// One file of a working folder: its path and bytes.
struct Placed {
    const char* path;
    std::vector<uint8_t> bytes;
};

struct SearchCase {
    const char* what;
    std::vector<Placed> files;
    // No value means that the search has to fail and print kNoColormapText.
    std::optional<Palette> expected;
    std::string out;
};

}  // namespace

TEST(FindColormapPalette, SourcesInOrder) {
    const Palette p1 = test_palette(1);
    const Palette p2 = test_palette(2);
    const Palette p3 = test_palette(3);
    const Palette p4 = test_palette(4);
    const Palette p5 = test_palette(5);
    // Long enough to hold a palette, but the byte 769 from the end is 0x33 and not the marker
    // value 12.
    const std::vector<uint8_t> no_trailer(2000, 0x33);
    // One byte short of the 769 that marker and palette need. It is filled with 12, so the length
    // alone rules it out, wherever a marker is looked for.
    const std::vector<uint8_t> short_file(768, 12);

    const std::vector<SearchCase> cases = {
        {"all five present",
         {{"colormap.pcx", pcx_bytes(p1)},
          {"main/pics/colormap.pcx", pcx_bytes(p2)},
          {"baseq2/pics/colormap.pcx", pcx_bytes(p3)},
          {"main/pak0.pak", colormap_pak(p4)},
          {"baseq2/pak0.pak", colormap_pak(p5)}},
         p1,
         "Loaded palette from colormap.pcx\n"},
        {"any file with the marker at 769 from the end",
         {{"colormap.pcx", pcx_bytes(p1, 5000)}},
         p1,
         "Loaded palette from colormap.pcx\n"},
        {"main/pics after a loose file without trailer",
         {{"colormap.pcx", no_trailer},
          {"main/pics/colormap.pcx", pcx_bytes(p2)},
          {"baseq2/pics/colormap.pcx", pcx_bytes(p3)}},
         p2,
         "Loaded palette from main/pics/colormap.pcx\n"},
        {"baseq2/pics wins over a valid main/pak0.pak",
         {{"colormap.pcx", short_file},
          {"main/pics/colormap.pcx", pcx_bytes(p2, 128, 13)},
          {"baseq2/pics/colormap.pcx", pcx_bytes(p3)},
          {"main/pak0.pak", colormap_pak(p4)}},
         p3,
         "Loaded palette from baseq2/pics/colormap.pcx\n"},
        {"a folder named colormap.pcx is passed over",
         {{"colormap.pcx/x", {}}, {"main/pak0.pak", colormap_pak(p4)}},
         p4,
         "Extracted colormap.pcx from main/pak0.pak\n"},
        {"baseq2/pak0.pak after a broken main/pak0.pak",
         {{"main/pak0.pak", broken_pak()}, {"baseq2/pak0.pak", colormap_pak(p5)}},
         p5,
         "Extracted colormap.pcx from baseq2/pak0.pak\n"},
        {"the game folder's own archive is not a fallback",
         {{"pak0.pak", colormap_pak(p4)}, {"pics/colormap.pcx", pcx_bytes(p3)}},
         std::nullopt,
         ""},
        {"nothing usable",
         {{"colormap.pcx", no_trailer}, {"main/pak0.pak", broken_pak()}},
         std::nullopt,
         ""},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that files of an earlier case cannot satisfy a later
        // search.
        TempFolder folder;
        for (const auto& file : c.files) {
            folder.write(file.path, file.bytes);
        }
        // Declared after the folder and therefore destroyed before it.
        const WorkingFolder inside(folder.path());
        BufferSink sink;
        Palette palette{};
        EXPECT_EQ(find_colormap_palette(palette, sink), c.expected.has_value());
        EXPECT_EQ(sink.text(Stream::out), c.out);
        // A successful search has to leave the error stream empty even when it passed over broken
        // sources on the way.
        EXPECT_EQ(sink.text(Stream::err), c.expected ? "" : kNoColormapText);
        if (c.expected) {
            EXPECT_EQ(palette, *c.expected);
        }
    }
}

TEST(FindColormapPalette, ErrorTextIs153Characters) {
    // The other tests compare output with this constant, so the count guards the constant itself.
    // The first two lines give 48 and 13 characters and the five places 22, 15, 17, 18 and 20,
    // newlines included.
    EXPECT_EQ(kNoColormapText.size(), 153u);
}

namespace {

struct ChoiceCase {
    const char* what;
    bool q2palette;
    bool kppalette;
    Palette expected;
    std::string out;
};

}  // namespace

// A built-in table is taken without looking at any file: a valid archive in the game
// folder and loose palettes in the working folder neither win nor print anything.
TEST(ChoosePalette, BuiltinTablesComeFirst) {
    TempFolder folder;
    folder.write("game/pak0.pak", colormap_pak(test_palette(1)));
    folder.write("colormap.pcx", pcx_bytes(test_palette(2)));
    // With "." as the game folder, a stray look would fail on this archive and go on to the loose
    // palette 2; with "game" it would find palette 1. Either way palette and text would differ
    // from the built-in ones.
    folder.write("pak0.pak", broken_pak());
    const WorkingFolder inside(folder.path());

    const std::vector<ChoiceCase> cases = {
        {"q2palette", true, false, builtin_q2_palette, "Loaded Quake II hardcoded palette\n"},
        {"kppalette", false, true, builtin_kp_palette, "Loaded Kingpin hardcoded palette\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PaletteSource source = palette_source(c.q2palette, c.kppalette);
        for (const std::string rootpath : {"game", "."}) {
            // A new sink for each call keeps the text of one call out of the next comparison.
            BufferSink sink;
            Palette palette{};
            EXPECT_TRUE(choose_palette(source, rootpath, palette, sink));
            EXPECT_EQ(palette, c.expected);
            EXPECT_EQ(sink.text(Stream::out), c.out);
            EXPECT_EQ(sink.text(Stream::err), "");
        }
    }
}

TEST(ChoosePalette, GameFolderArchiveBeforeTheWorkingFolderSearch) {
    TempFolder folder;
    folder.write("game/pak0.pak", colormap_pak(test_palette(1)));
    folder.write("colormap.pcx", pcx_bytes(test_palette(2)));
    const WorkingFolder inside(folder.path());

    BufferSink sink;
    Palette palette{};
    EXPECT_TRUE(choose_palette(PaletteSource::game_colormap, "game", palette, sink));
    // Palette 2 here would mean that the loose file, first in the fallback search, had been tried
    // before the archive.
    EXPECT_EQ(palette, test_palette(1));
    EXPECT_EQ(sink.text(Stream::out), "Extracted colormap.pcx from game/pak0.pak\n");
    EXPECT_EQ(sink.text(Stream::err), "");
}

TEST(ChoosePalette, DefaultGameFolderIsTheWorkingFolder) {
    TempFolder folder;
    folder.write("pak0.pak", colormap_pak(test_palette(1)));
    const WorkingFolder inside(folder.path());

    BufferSink sink;
    Palette palette{};
    EXPECT_TRUE(choose_palette(PaletteSource::game_colormap, ".", palette, sink));
    EXPECT_EQ(palette, test_palette(1));
    // The folder is joined as given, "./" included. This archive is found only as the game
    // folder's own; the fallback search does not look at pak0.pak in the working folder.
    EXPECT_EQ(sink.text(Stream::out), "Extracted colormap.pcx from ./pak0.pak\n");
}

// The fallback search stays in the working folder even when the game folder is elsewhere.
TEST(ChoosePalette, FallbackSearchIgnoresTheGameFolder) {
    TempFolder game;
    game.write("colormap.pcx", pcx_bytes(test_palette(1)));
    game.write("main/pak0.pak", colormap_pak(test_palette(1)));
    // The broken archive forces the fallback. Were the search run in this folder, its colormap.pcx
    // would come first and give palette 1 instead of 2.
    game.write("pak0.pak", broken_pak());
    TempFolder work;
    work.write("baseq2/pics/colormap.pcx", pcx_bytes(test_palette(2)));
    const WorkingFolder inside(work.path());

    BufferSink sink;
    Palette palette{};
    EXPECT_TRUE(choose_palette(PaletteSource::game_colormap, game.path().string(), palette, sink));
    EXPECT_EQ(palette, test_palette(2));
    EXPECT_EQ(sink.text(Stream::out), "Loaded palette from baseq2/pics/colormap.pcx\n");
    EXPECT_EQ(sink.text(Stream::err), "");
}

TEST(ChoosePalette, NoSourceGivesTheErrorText) {
    TempFolder folder;
    folder.write("game/pak0.pak", broken_pak());
    const WorkingFolder inside(folder.path());

    BufferSink sink;
    Palette palette{};
    EXPECT_FALSE(choose_palette(PaletteSource::game_colormap, "game", palette, sink));
    EXPECT_EQ(sink.text(Stream::out), "");
    // The broken game archive adds no message of its own: the error text is the same as when the
    // search is called directly.
    EXPECT_EQ(sink.text(Stream::err), kNoColormapText);
}

// A game folder path longer than any fixed buffer is used whole.
TEST(ChoosePalette, LongGameFolderPathIsNotCut) {
    TempFolder folder;
    std::string rootpath;
    for (int level = 0; level < 6; ++level) {
        // Six names of 200 characters and five slashes make 1205 characters. Each name alone stays
        // below the 255 that common file systems allow.
        rootpath += (level == 0 ? "" : "/") + std::string(200, static_cast<char>('a' + level));
    }
    // Stops the test if the path is ever shortened so far that it no longer proves anything.
    ASSERT_GT(rootpath.size(), 1023u);
    folder.write(rootpath + "/pak0.pak", colormap_pak(test_palette(1)));
    const WorkingFolder inside(folder.path());

    BufferSink sink;
    Palette palette{};
    EXPECT_TRUE(choose_palette(PaletteSource::game_colormap, rootpath, palette, sink));
    EXPECT_EQ(palette, test_palette(1));
    EXPECT_EQ(sink.text(Stream::out), "Extracted colormap.pcx from " + rootpath + "/pak0.pak\n");
}
