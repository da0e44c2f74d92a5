// SPDX-License-Identifier: GPL-2.0-or-later
#include <filesystem>

#include <gtest/gtest.h>

#include "support/game_folder.h"
#include "support/pak_builder.h"
#include "support/pcx_builder.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

// Two palettes that map grey 10 to different indices: 10 in the ramp, 245 in the reverse.
Palette grey_ramp(bool reversed) {
    Palette palette{};
    // Entry i takes bytes 3i to 3i+2, with red, green and blue equal. Every grey occurs exactly
    // once, so the nearest match is unambiguous: reversed, entry 245 holds 255 - 245 = 10, and a
    // pixel of grey 10 therefore becomes index 245.
    for (int i = 0; i < 256; ++i) {
        const auto grey = static_cast<uint8_t>(reversed ? 255 - i : i);
        palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = grey;
    }
    return palette;
}

// The first member is three bytes of junk, so the palette is found only if the member is looked up
// by its name rather than by its position.
std::vector<uint8_t> colormap_pak(const Palette& palette) {
    PakArchive archive;
    archive.members.push_back({"pics/other.pcx", {1, 2, 3}});
    archive.members.push_back({"pics/colormap.pcx", pcx_bytes(palette)});
    return pak_bytes(archive);
}

// The palette inside is valid, but its member name has a capital C. Member names are matched with
// case, so this archive counts as having no colormap and the search moves on.
std::vector<uint8_t> pak_without_colormap() {
    PakArchive archive;
    archive.members.push_back({"pics/Colormap.pcx", pcx_bytes(grey_ramp(false))});
    return pak_bytes(archive);
}

}  // namespace

TEST(PaletteSources, SearchOrderOfAConversionRun) {
    const auto ramp = grey_ramp(false);
    const auto reverse = grey_ramp(true);
    struct File {
        std::string path;  // relative to the working folder; the game folder is "game"
        std::vector<uint8_t> bytes;
    };
    struct Case {
        std::string what;
        std::vector<File> files;
        std::vector<std::string> args;
        // The first line of the output, which names the source that was used.
        std::string announced;
        uint8_t index;
    };
    // Where two sources are usable they hold opposite palettes, so the converted pixel tells which
    // one was really read, independently of the announcement: 10 means the ramp, 245 the reverse.
    const std::vector<Case> cases = {
        {"the game folder's archive comes first",
         {{"game/pak0.pak", colormap_pak(ramp)}, {"colormap.pcx", pcx_bytes(reverse)}},
         {},
         "Extracted colormap.pcx from game/pak0.pak\n",
         10},
        {"an unusable game archive falls back to the loose file",
         {{"game/pak0.pak", pak_without_colormap()}, {"colormap.pcx", pcx_bytes(reverse)}},
         {},
         "Loaded palette from colormap.pcx\n",
         245},
        {"a loose file beats the fallback archives",
         {{"main/pics/colormap.pcx", pcx_bytes(ramp)}, {"main/pak0.pak", colormap_pak(reverse)}},
         {},
         "Loaded palette from main/pics/colormap.pcx\n",
         10},
        {"baseq2 loose file beats main archive",
         {{"baseq2/pics/colormap.pcx", pcx_bytes(reverse)}, {"main/pak0.pak", colormap_pak(ramp)}},
         {},
         "Loaded palette from baseq2/pics/colormap.pcx\n",
         245},
        {"a PCX without the trailer is passed over",
         {{"colormap.pcx", pcx_bytes(ramp, 128, 10)}, {"main/pak0.pak", colormap_pak(reverse)}},
         {},
         "Extracted colormap.pcx from main/pak0.pak\n",
         245},
        {"baseq2 archive last",
         {{"main/pak0.pak", pak_without_colormap()}, {"baseq2/pak0.pak", colormap_pak(reverse)}},
         {},
         "Extracted colormap.pcx from baseq2/pak0.pak\n",
         245},
        {"a built-in table opens no file",
         {{"game/pak0.pak", colormap_pak(reverse)}, {"colormap.pcx", pcx_bytes(reverse)}},
         {"-kppalette"},
         "Loaded Kingpin hardcoded palette\n",
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder work;
        TgaImage image = solid_tga(1, 1, {10, 10, 10});
        work.write("game/textures/grey.tga", tga_bytes(image));
        for (const File& file : c.files) {
            work.write(file.path, file.bytes);
        }
        std::vector<std::string> args = c.args;
        // The tool starts in the working folder and gets the game folder as an argument, so the
        // loose paths in the table are relative to the working folder, not to the game folder.
        args.push_back("game");
        const ToolResult result = run_tool(work.path(), args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // Only the start is compared, because the conversion lines follow.
        EXPECT_TRUE(result.out.starts_with(c.announced)) << result.out;
        const auto wal = read_file(work.path() / "game/textures/grey.wal");
        // Fatal on mismatch, because the check below reads the byte at offset 100: the single
        // pixel, right after the 100-byte header.
        ASSERT_EQ(wal.size(), 101u);
        // With a built-in table the index depends on that table and not on the two test palettes,
        // so there the announcement alone identifies the source.
        if (c.args.empty()) {
            EXPECT_EQ(wal[100], c.index);
        }
    }
}

// Both files are valid palettes, yet the run fails: loose files are looked for from the working
// folder. A colormap.pcx in the game folder is found only when the tool is started there.
TEST(PaletteSources, AColormapInsideTheGameFolderIsNotSearched) {
    TempFolder work;
    work.write("game/textures/grey.tga", tga_bytes(solid_tga(1, 1, {10, 10, 10})));
    work.write("game/colormap.pcx", pcx_bytes(grey_ramp(false)));
    work.write("game/pics/colormap.pcx", pcx_bytes(grey_ramp(false)));
    const ToolResult result = run_tool(work.path(), {"game"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("Error: Could not locate a valid 'colormap.pcx'.\n"));
    // The run stops before it converts anything, so no WAL may appear.
    EXPECT_FALSE(std::filesystem::exists(work.path() / "game/textures/grey.wal"));
}
