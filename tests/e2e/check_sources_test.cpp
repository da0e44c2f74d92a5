// SPDX-License-Identifier: GPL-2.0-or-later
// walsmith-check with -png and -indexed reads a tree as a conversion with those options does:
// PNGs are textures (refused, unconverted, stale, passed over for a TGA), indexed TGAs convert;
// without them, the same tree reads as it always has.
#include <gtest/gtest.h>

#include "support/colormap_tga.h"
#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/png_builder.h"
#include "support/run_tool.h"
#include "support/texture_tree_builder.h"

using namespace walsmith;

// Builds one small textures tree and runs walsmith-check over it twice, first with no options and
// then with -png and -indexed, so a difference between the two reports comes from the options
// alone. The files are chosen so that some are judged differently in the two runs and others are
// mentioned in just one of them. Modification times are set by hand wherever a picture's age
// against its WAL matters. The reports are compared as sorted lines, so the order in which the
// tree is walked does not count.
TEST(CheckSources, PngAndIndexedSourcesAsTheConverterReadsThem) {
    TempFolder folder;
    const TextureTreeBuilder tree(folder);
    const std::vector<uint8_t> picture = png_bytes(random_png_picture(8, 8, 8, kPngRgb, false, 1));
    for (const std::string stem : {"base/wall", "base/new", "base/door", "base/stale"}) {
        tree.write(stem + ".png", picture);
        tree.set_age(stem + ".png", 0);
    }
    // This WAL has a PNG as its source and no TGA: the first run warns of it, and with -png it
    // gives no line at all.
    tree.wal("base/wall");
    // Here the PNG stands beside a converted TGA, so it is the PNG that draws the warning, and
    // only with -png.
    tree.converted("base/door");
    tree.wal("base/stale");
    // A larger age is a later time. At 5 the PNG is newer than its WAL, which gives wal-stale,
    // while wall.png and glass.png at 0 do not.
    tree.set_age("base/stale.png", 5);
    tree.write("base/broken.png", std::string("not a picture"));
    PngPicture glass = random_png_picture(8, 8, 8, kPngRgba, false, 2);
    // RGBA has four samples a pixel, so alpha sits at 3, 7, 11 and so on. Indexes below 4 * 48 =
    // 192 belong to the first 48 pixels, which get 128; the other 16 stay opaque. That is the "48
    // of 64" in the report.
    for (size_t i = 3; i < glass.samples.size(); i += 4) {
        glass.samples[i] = i < 4 * 48 ? 128 : 255;
    }
    tree.write("base/glass.png", png_bytes(glass));
    tree.set_age("base/glass.png", 0);
    tree.wal("base/glass");
    const std::vector<uint8_t> values(64, 1);
    // Its map entries have 24 bits, so -indexed accepts it. With the WAL below in place and not
    // stale, the second report has no line for it.
    tree.write("base/pal.tga", tga_bytes(colormap_tga(8, 8, 24, {{1, 2, 3}, {4, 5, 6}}, values)));
    tree.set_age("base/pal.tga", 0);
    tree.wal("base/pal");
    // The same pixels over 16-bit entries, two bytes each. This one is refused in both runs, but
    // for different reasons: first its image type, then the depth of its map.
    tree.write("base/map16.tga", tga_bytes(colormap_tga(8, 8, 16, {{1, 2}, {3, 4}}, values)));
    tree.set_age("base/map16.tga", 0);
    tree.wal("base/map16");
    // The only picture called new is a PNG. Without -png the section therefore names nothing and
    // is an error; with -png it is matched.
    tree.write("base/textureinfo.ini", "[new]\nFlags=8\n");

    const std::string at = "game/textures/base/";
    const std::string refused_type =
        "the converter refuses image type 1; save it as a 24- or 32-bit true-colour TGA "
        "(walsmith -fixtga rewrites 8-bit colour-mapped and greyscale files) [tga-refused]";
    // No PNG is mentioned here, not even the broken one. The errors are the two TGAs and the ini
    // section, the warnings the three WALs without a TGA.
    const ToolResult plain = run_named_tool("walsmith-check", folder.path(), {"game"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.err, kCheckWithoutPalette);
    EXPECT_EQ(sorted_lines(plain.out),
              sorted_lines(at + "map16.tga: error: " + refused_type + "\n" + at +
                           "pal.tga: error: " + refused_type + "\n" + at +
                           "glass.wal: warning: has no TGA beside it: the converter cannot make "
                           "it again (walsmith-export makes a TGA of it) [wal-without-tga]\n" +
                           at +
                           "wall.wal: warning: has no TGA beside it: the converter cannot make "
                           "it again (walsmith-export makes a TGA of it) [wal-without-tga]\n" +
                           at +
                           "stale.wal: warning: has no TGA beside it: the converter cannot make "
                           "it again (walsmith-export makes a TGA of it) [wal-without-tga]\n" +
                           at + "textureinfo.ini:1: error: [new] names no TGA (expected " + at +
                           "new.tga): its numbers reach no texture [ini-missing-tga]\n"
                           "3 errors, 3 warnings\n"));

    const ToolResult sources =
        run_named_tool("walsmith-check", folder.path(), {"-png", "-indexed", "game"});
    // Still 1, because broken.png and map16.tga remain errors under the options.
    EXPECT_EQ(sources.status, 1);
    EXPECT_EQ(sources.err, kCheckWithoutPalette);
    EXPECT_EQ(
        sorted_lines(sources.out),
        sorted_lines(
            at +
            "broken.png: error: the converter refuses it: not a PNG file (no PNG signature); "
            "save it again from the image editor [png-refused]\n" +
            at + "new.png: warning: has no WAL yet: a conversion with walsmith -png makes it " +
            "[tga-without-wal]\n" + at +
            "door.png: warning: the converter makes door.wal of door.tga and passes this PNG "
            "over (a TGA wins); remove the one that is not the texture [png-beside-tga]\n" +
            at +
            "stale.wal: warning: is older than its PNG: convert it again to ship the current "
            "picture [wal-stale]\n" +
            at +
            "glass.png: warning: 48 of 64 pixels have alpha below 255 (48 between 1 and 254) and "
            "become transparent (index 255) in a default conversion; for glass or water make the "
            "PNG opaque and set Flags=16 (TRANS33) or Flags=32 (TRANS66) in textureinfo.ini, or "
            "convert with -alphathreshsemi 255, which ignores the alpha of such a PNG "
            "[alpha-mostly-transparent]\n" +
            at +
            "map16.tga: error: the converter refuses its colour map (2 entries of 16 bits): "
            "-indexed reads 8-bit pixels over a map of 24- or 32-bit entries; save it as a 24- "
            "or 32-bit true-colour TGA (walsmith -fixtga rewrites 8-bit colour-mapped and "
            "greyscale files) [tga-refused]\n"
            "2 errors, 4 warnings\n"));
}
