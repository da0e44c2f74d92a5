// SPDX-License-Identifier: GPL-2.0-or-later
// Indexed sources through the program (-indexed): colour-mapped TGAs of both types and palette
// PNGs painted in the game's palette keep every index, duplicates included; other pixels are
// matched by colour; index 255 and the source's own alpha go by the alpha rules.
#include <filesystem>

#include <gtest/gtest.h>

#include "common/text_format.h"
#include "core/mips/mip_chain.h"
#include "core/palette/nearest_color.h"
#include "core/palette/palette.h"
#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/grey_game.h"
#include "support/png_builder.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Expected at the top of each -png -indexed run on the built-in palette. The tests compare output
// through sorted_lines, so the text of these lines is checked and their place in the output is
// not.
const std::string kModes =
    "PNG mode: .png files are textures too (a .tga of the same name wins)\n"
    "Indexed mode: 8-bit indexed TGAs and palette PNGs keep each index whose colour the palette "
    "has there\n"
    "Loaded Quake II hardcoded palette\n";

// A source palette: red, green, blue and alpha of each entry.
struct Entry {
    // An entry written with three values is opaque. indexed_png relies on this to leave
    // transparency out for an unchanged palette.
    uint8_t red, green, blue, alpha = 255;
};

// The built-in palette is a flat array of red, green, blue triples, so entry 101 is read from
// bytes 303 to 305. Colours that occur twice stay twice, which the duplicate checks depend on.
std::vector<Entry> quake2_entries() {
    std::vector<Entry> entries;
    for (size_t i = 0; i < 256; ++i) {
        entries.push_back({builtin_q2_palette[i * 3], builtin_q2_palette[i * 3 + 1],
                           builtin_q2_palette[i * 3 + 2]});
    }
    return entries;
}

// A colour-mapped TGA of type 1, or 9 (raw packets), with 24- or 32-bit entries; `values`
// top row first, as a PNG's.
Bytes indexed_tga(uint8_t type, unsigned entry_bits, uint16_t width, uint16_t height,
                  const std::vector<Entry>& entries, const Bytes& values) {
    TgaImage image;
    image.header = tga_header(type, width, height, 8);
    image.header.colormap_type = 1;
    image.header.colormap_length = static_cast<uint16_t>(entries.size());
    image.header.colormap_entry_size = static_cast<uint8_t>(entry_bits);
    for (const Entry& e : entries) {
        // TGA stores a colour map entry as blue, green, red, then alpha at 32 bits. With 24-bit
        // entries the alpha given in `entries` is dropped.
        image.colormap.insert(image.colormap.end(), {e.blue, e.green, e.red});
        if (entry_bits == 32) {
            image.colormap.push_back(e.alpha);
        }
    }
    Bytes bottom_first;
    // The test in the loop head decrements y, so a height of 4 copies rows 3, 2, 1, 0 and stops
    // without indexing by a wrapped value. `values` must hold at least width * height bytes.
    for (size_t y = height; y-- > 0;) {
        bottom_first.insert(bottom_first.end(), values.begin() + static_cast<long>(y * width),
                            values.begin() + static_cast<long>((y + 1) * width));
    }
    if (type == kTgaColorMapped) {
        image.data = bottom_first;
    }
    // A raw packet is a byte of count - 1 with the top bit clear, then that many indices, 128 at
    // most. 256 pixels give two packets, each headed by 127. Packets take no notice of row ends:
    // at 16 pixels a row, one spans eight rows.
    for (size_t at = 0; type == kTgaColorMappedRle && at < bottom_first.size(); at += 128) {
        const size_t count = std::min<size_t>(128, bottom_first.size() - at);
        image.data.push_back(static_cast<uint8_t>(count - 1));
        image.data.insert(image.data.end(), bottom_first.begin() + static_cast<long>(at),
                          bottom_first.begin() + static_cast<long>(at + count));
    }
    return tga_bytes(image);
}

// A palette PNG of the entries, with a tRNS chunk when any entry is not opaque.
Bytes indexed_png(uint32_t width, uint32_t height, const std::vector<Entry>& entries,
                  const Bytes& values, bool interlaced = false) {
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colour_type = kPngPalette;
    picture.interlaced = interlaced;
    picture.samples.assign(values.begin(), values.end());
    Bytes alphas;
    for (const Entry& e : entries) {
        picture.palette.insert(picture.palette.end(), {e.red, e.green, e.blue});
        alphas.push_back(e.alpha);
    }
    // The alphas are in palette order, one for each entry. An all-opaque palette leaves the field
    // unset, so that the picture is a PNG without transparency and not one whose entries are all
    // marked 255.
    if (std::any_of(alphas.begin(), alphas.end(), [](uint8_t a) { return a != 255; })) {
        picture.transparency = alphas;
    }
    return png_bytes(picture);
}

// Level 0 of a written WAL, top row first.
Bytes level0(const fs::path& wal, size_t pixels) {
    const Bytes bytes = read_file(wal);
    // A short file gives an empty result, which fails the caller's comparison instead of reading
    // past the end.
    if (bytes.size() < kWalHeaderSize + pixels) {
        return {};
    }
    return Bytes(bytes.begin() + kWalHeaderSize,
                 bytes.begin() + static_cast<long>(kWalHeaderSize + pixels));
}

// The WAL without its name field, which is the path's.
Bytes without_name(const fs::path& wal) {
    // The name takes the first 32 bytes. With those zeroed, two WALs made from the same picture
    // under different paths can be compared whole, header fields and mip levels included.
    Bytes bytes = read_file(wal);
    std::fill_n(bytes.begin(), std::min<size_t>(bytes.size(), 32), 0);
    return bytes;
}

}  // namespace

TEST(IndexedSources, EverySourceInTheQuake2PaletteKeepsEveryIndexDuplicatesIncluded) {
    const TempFolder game;
    const std::vector<Entry> quake2 = quake2_entries();
    // Each index occurs once in the 16x16 picture: row 0 holds 0 to 15, row 15 holds 240 to 255. A
    // changed or misplaced index therefore shows.
    Bytes every(256);
    for (size_t i = 0; i < every.size(); ++i) {
        every[i] = static_cast<uint8_t>(i);
    }
    // The four base names must differ, since the WAL takes the source's name with its extension
    // replaced, and a .tga wins over a .png of the same name.
    game.write("textures/i/map24.tga", indexed_tga(kTgaColorMapped, 24, 16, 16, quake2, every));
    game.write("textures/i/rle32.tga", indexed_tga(kTgaColorMappedRle, 32, 16, 16, quake2, every));
    game.write("textures/i/plain.png", indexed_png(16, 16, quake2, every));
    game.write("textures/i/laced.png", indexed_png(16, 16, quake2, every, true));
    const std::vector<std::string> sources = {"map24", "rle32", "plain", "laced"};

    // Index 255 is the cutout, so the mip levels are a cutout's, as the library makes them.
    Bytes bottom_up;
    // The chain is built from rows bottom first, so 240 to 255 go in first, while its levels are
    // compared with a WAL that starts with the top row.
    for (size_t y = 16; y-- > 0;) {
        bottom_up.insert(bottom_up.end(), every.begin() + static_cast<long>(y * 16),
                         every.begin() + static_cast<long>(y * 16 + 16));
    }
    const ColorMatcher matcher(builtin_q2_palette);
    const auto chain = build_mip_chain(bottom_up, 16, 16, matcher, MipAlpha::transparent255);
    ASSERT_TRUE(chain);
    Bytes levels;
    // The levels are joined without gaps, so the later comparison also fails on padding or on
    // extra bytes at the end of the WAL.
    for (const auto& level : *chain) {
        levels.insert(levels.end(), level.begin(), level.end());
    }
    std::string converted;
    for (const char* file : {"map24.tga", "rle32.tga", "plain.png", "laced.png"}) {
        const std::string source = std::string("./textures/i/") + file;
        // Both extensions are four characters with the dot, so "./textures/i/map24.tga" becomes
        // "./textures/i/map24.wal".
        converted +=
            "Converted " + source + " -> " + source.substr(0, source.size() - 4) + ".wal\n";
    }
    const std::string colour_modes =
        "Perceptual mode: each colour takes the palette entry it looks nearest to (CIEDE2000)\n"
        "Dithering: 100% of each pixel's colour error is carried on\n";
    // Both runs use the same folder, and each must report four conversions, so the second replaces
    // the WALs of the first. The colour options may not alter level 0, because no pixel of it
    // needs matching.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{}, {"-perceptual", "-dither", "100"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        std::vector<std::string> run = {"-q2palette", "-png", "-indexed"};
        run.insert(run.end(), args.begin(), args.end());
        const ToolResult result = run_tool(game.path(), run);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(sorted_lines(result.out),
                  sorted_lines((args.empty() ? "" : colour_modes) + kModes + converted +
                               conversion_report(4, 0, 0)));
        for (const std::string& source : sources) {
            SCOPED_TRACE(source);
            const fs::path wal = game.path() / ("textures/i/" + source + ".wal");
            EXPECT_EQ(level0(wal, 256), every);
            EXPECT_EQ(wal_name(read_file(wal)), "i/" + source);
            // `levels` came from the plain matcher, so it holds for the run without colour options
            // alone.
            if (args.empty()) {
                const Bytes bytes = read_file(wal);
                EXPECT_EQ(Bytes(bytes.begin() + kWalHeaderSize, bytes.end()), levels);
            }
            // This compares the later mip levels too, so in the perceptual and dithered run the
            // four sources must still agree with each other there.
            EXPECT_EQ(without_name(wal), without_name(game.path() / "textures/i/map24.wal"));
        }
    }

    // Without -indexed the TGAs are refused as ever and a PNG's colours find their lowest
    // index: 101 becomes 26.
    for (const std::string& source : sources) {
        // WALs left from the runs above would make the check that map24.wal is absent fail, and
        // could stand in for output this run did not write.
        fs::remove(game.path() / ("textures/i/" + source + ".wal"));
    }
    const ToolResult plain = run_tool(game.path(), {"-q2palette", "-png"});
    EXPECT_EQ(sorted_lines(plain.err),
              sorted_lines("Error: ./textures/i/map24.tga has unsupported TGA type (1)\n"
                           "Error: ./textures/i/rle32.tga has unsupported TGA type (9)\n"));
    EXPECT_FALSE(fs::exists(game.path() / "textures/i/map24.wal"));
    Bytes lowest(256);
    for (size_t i = 0; i < lowest.size(); ++i) {
        lowest[i] = nearest_palette_index(quake2[i].red, quake2[i].green, quake2[i].blue,
                                          builtin_q2_palette);
    }
    // Shows that the palette does hold a duplicate. If each entry were its own nearest match,
    // `lowest` would equal `every` and the contrast with -indexed would prove nothing.
    EXPECT_EQ(lowest[101], 26);
    EXPECT_EQ(level0(game.path() / "textures/i/plain.wal", 256), lowest);
    EXPECT_EQ(level0(game.path() / "textures/i/laced.wal", 256), lowest);
}

// Entry 5 is no colour of the game's palette, entry 7 is transparent, entry 9 half so; index
// 255 is transparent whatever its entry says, under the rules that read alpha.
TEST(IndexedSources, OtherPixelsAreMatchedAndAlphaGoesByTheRules) {
    const TempFolder game;
    std::vector<Entry> entries = quake2_entries();
    // The alpha left out here is 255, so entry 5 differs from the game's palette in colour alone.
    entries[5] = {200, 10, 10};
    entries[7].alpha = 0;
    // 100 lies above the threshold of 50 and below the 200 used in the cases, so entry 9 changes
    // sides between them. Entries 7 and 9 keep their palette colours, so their indices survive
    // wherever alpha is ignored.
    entries[9].alpha = 100;
    const Bytes values = {5, 7, 255, 101, 26, 9, 5, 5, 101, 101, 26, 0, 255, 1, 2, 3};
    // 32-bit entries are needed here: 24-bit ones would lose the alpha of entries 7 and 9, and the
    // TGA would no longer match the PNG.
    game.write("textures/x/map.tga", indexed_tga(kTgaColorMapped, 32, 4, 4, entries, values));
    game.write("textures/x/palette.png", indexed_png(4, 4, entries, values));
    const uint8_t n5 = nearest_palette_index(200, 10, 10, builtin_q2_palette);
    // If the match for entry 5 were 5, a matched pixel would look like a kept one; if it were 255,
    // it would look like a cutout.
    ASSERT_NE(n5, 5);
    ASSERT_NE(n5, 255);
    // The result when alpha is ignored: the three pixels of value 5 are matched and the rest stay.
    // 101 and 26 share a colour, so matching by colour would turn both into 26.
    const Bytes opaque = {n5, 7, 255, 101, 26, 9, n5, n5, 101, 101, 26, 0, 255, 1, 2, 3};
    struct Case {
        std::vector<std::string> args;
        Bytes level0;
        std::string err;  // a line for each file, "%s" its path
    };
    // By default, alpha 0 and alpha 100 both become 255. A threshold of 50 spares index 9, as 100
    // is not below it. With -alphathreshsemi 200 the alpha of 100 makes the tool ignore the whole
    // channel, so even index 7, with alpha 0, stays. -onlyalpha writes 255 for a transparent pixel
    // and 0 for the others, whatever their index.
    const std::vector<Case> cases = {
        {{}, {n5, 255, 255, 101, 26, 255, n5, n5, 101, 101, 26, 0, 255, 1, 2, 3}, ""},
        {{"-alphathresh", "50"},
         {n5, 255, 255, 101, 26, 9, n5, n5, 101, 101, 26, 0, 255, 1, 2, 3},
         ""},
        {{"-skipalpha"}, opaque, "Skipping alpha on %s: -skipalpha set (RGB only)\n"},
        {{"-alphathreshsemi", "200"},
         opaque,
         "Note %s has semi-transparent alpha (0..200); ignoring alpha channel (no pink cutout)\n"},
        {{"-onlyalpha"}, {0, 255, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> run = {"-q2palette", "-png", "-indexed"};
        run.insert(run.end(), c.args.begin(), c.args.end());
        const ToolResult result = run_tool(game.path(), run);
        EXPECT_EQ(result.status, 0);
        const auto each = [&](const std::string& line) {
            return c.err.empty() ? std::string()
                                 : format_text(line.c_str(), "./textures/x/map.tga") +
                                       format_text(line.c_str(), "./textures/x/palette.png");
        };
        EXPECT_EQ(sorted_lines(result.err), sorted_lines(each(c.err)));
        // The mode lines differ from case to case, so the report is searched for and the rest of
        // the output is not compared.
        EXPECT_NE(result.out.find(conversion_report(2, 0, 0)), std::string::npos) << result.out;
        EXPECT_EQ(level0(game.path() / "textures/x/map.wal", 16), c.level0);
        // Equal files apart from the name mean that the level checked for the TGA holds for the
        // PNG as well.
        EXPECT_EQ(without_name(game.path() / "textures/x/palette.wal"),
                  without_name(game.path() / "textures/x/map.wal"));
    }
    // Dithering moves the matched pixels alone: a kept index is a palette colour, decided. An
    // opaque 255 is never kept there: GL engines draw it as a hole.
    const ToolResult dithered =
        run_tool(game.path(), {"-q2palette", "-indexed", "-dither", "100", "-skipalpha"});
    // Without -png the TGA is the one source of this run, so palette.wal is not looked at again.
    EXPECT_EQ(dithered.status, 0);
    const Bytes level = level0(game.path() / "textures/x/map.wal", 16);
    // level0 gives an empty result for a short file, so the size must be settled before the loop
    // indexes `level`.
    ASSERT_EQ(level.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == kCutoutIndex) {
            EXPECT_NE(level[i], kCutoutIndex) << i;
        } else if (values[i] != 5) {
            // Pixels of value 5 are left out because the error carried to each may give them
            // different matches. For 255 the replacement is likewise left open, and just the hole
            // is ruled out.
            EXPECT_EQ(level[i], values[i]) << i;
        }
    }
}
