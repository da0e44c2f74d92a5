// SPDX-License-Identifier: GPL-2.0-or-later
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "support/colormap_tga.h"
#include "support/game_folder.h"
#include "support/other_user.h"
#include "support/platform_expectations.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Concatenates the parts in the order given. The cases rely on that order: pixels are joined into
// rows and rows into images, so an image is written down as its rows in file order.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Puts a header and raw data together without comparing their sizes. The refusal cases depend on
// this, since they pair a valid header with too few bytes, an unknown type or a run-length stream.
TgaImage image_tga(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
                   const Bytes& data, const Bytes& id_field = {}) {
    TgaImage image;
    image.header = tga_header(type, width, height, depth, descriptor);
    image.id_field = id_field;
    image.data = data;
    return image;
}

// Takes the same arguments as image_tga and returns the finished file bytes. Use image_tga instead
// where a header field or the colour map still has to be changed before serialising.
Bytes image_file(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
                 const Bytes& data, const Bytes& id_field = {}) {
    return tga_bytes(image_tga(type, width, height, depth, descriptor, data, id_field));
}

// `image` with a colour map of `length` entries of `entry_bits` (`entry_bytes` each) ahead
// of its pixels, all its bytes 0xCC: read as pixels or packets, they would show.
Bytes with_colormap(TgaImage image, uint16_t length, uint8_t entry_bits, size_t entry_bytes) {
    // The entry size is passed in bits and in bytes because 15 bits do not divide into whole
    // bytes: 3 entries of 15 bits at 2 bytes each give a map of 6 bytes.
    image.header.colormap_type = 1;
    image.header.colormap_length = length;
    image.header.colormap_entry_size = entry_bits;
    image.colormap = Bytes(length * entry_bytes, 0xCC);
    return tga_bytes(image);
}

// `colormap_first` goes into the header and nowhere else; the indices are written as given. A
// caller that sets it must shift the indices itself: with a first entry of 16, a three-entry map
// is addressed by 16, 17 and 18.
Bytes colormapped_file(uint16_t width, uint16_t height, uint8_t entry_bits,
                       const std::vector<Bytes>& entries, const Bytes& indices,
                       uint8_t descriptor = 0, uint16_t colormap_first = 0,
                       const Bytes& id_field = {}) {
    TgaImage image = colormap_tga(width, height, entry_bits, entries, indices, descriptor);
    image.header.colormap_first = colormap_first;
    image.id_field = id_field;
    return tga_bytes(image);
}

// The file cut after `count` bytes.
Bytes first_bytes(const Bytes& bytes, size_t count) {
    // `count` must not exceed the size of `bytes`, as the end iterator is formed without a check.
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// Replaces every %s, so one expected text can name the file on several lines.
std::string with_path(const std::string& pattern, const std::string& path) {
    std::string text = pattern;
    for (auto at = text.find("%s"); at != std::string::npos; at = text.find("%s", at)) {
        text.replace(at, 2, path);
        // Continues behind the inserted path. Searching from the same place again would find a %s
        // that is part of the path itself and never finish.
        at += path.size();
    }
    return text;
}

// One input file with everything a single -fixtga run over it must produce: both output streams
// and the bytes left on disk.
struct RepairCase {
    const char* what;
    std::string name;  // relative to the game folder
    Bytes input;
    std::optional<Bytes> repaired;  // nothing: the file must stay byte-identical
    // The closing count line is left out here, because run_case appends `count_line` to this text
    // after filling in the path.
    const char* out;                // per-file lines, %s standing for "./" + name
    const char* err;
    const char* count_line;
};

// Runs one case in a game folder of its own, so the count line covers that one file and the
// outputs can be compared whole. The checks are EXPECTs, so a failing case does not stop the ones
// after it, and the trace names the case that failed.
void run_case(const RepairCase& c) {
    SCOPED_TRACE(c.what);
    TempFolder game;
    game.make_folder("textures");
    const fs::path file = game.write(c.name, c.input);
    const ToolResult result = run_tool(game.path(), {"-fixtga"});
    const std::string path = "./" + c.name;
    // The status is 0 for refused files too: an input that cannot be repaired is reported and
    // counted, but it does not fail the run.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, with_path(c.out, path) + c.count_line);
    EXPECT_EQ(result.err, with_path(c.err, path));
    // Without a `repaired` value the comparison falls back to the input, which turns "nothing"
    // into a check that no byte changed.
    EXPECT_EQ(read_file(file), c.repaired.value_or(c.input));
}

// The last line on stdout for a run over one file: repaired, refused, or not in need of repair.
// The third differs from the second in that nothing is counted as failed.
const char* const kFixedOne = "1 TGAs fixed, 0 failed\n";
const char* const kFailedOne = "0 TGAs fixed, 1 failed\n";
const char* const kNone = "0 TGAs fixed, 0 failed\n";

// TGA stores pixels as blue, green, red, which is why red has its 0xFF in the last byte.
const Bytes kRed = {0x00, 0x00, 0xFF};
const Bytes kGreen = {0x00, 0xFF, 0x00};
const Bytes kBlue = {0xFF, 0x00, 0x00};

}  // namespace

// Each case must end as an uncompressed, bottom-left, left-to-right file of 24 or 32 bits, with
// one "Fixed" line for each kind of change. Where several apply, the lines come in the order
// conversion, flip, mirror.
TEST(RepairRun, RewritesEveryInputKind) {
    // 2 x 2 colour-mapped images.
    const std::vector<Bytes> map24 = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Every entry has its own alpha, so an alpha taken from the wrong entry shows in the result.
    const std::vector<Bytes> map32 = {{1, 2, 3, 0xA1}, {4, 5, 6, 0xA2}, {7, 8, 9, 0xA3}};
    const Bytes indices = {2, 1, 1, 0};
    // `indices` looked up in `map24`: entry 2 gives 7 8 9, entry 1 twice gives 4 5 6, entry 0
    // gives 1 2 3. The image is already bottom-left, so the rows keep their order.
    const Bytes mapped = {7, 8, 9, 4, 5, 6, 4, 5, 6, 1, 2, 3};
    // 2 x 3 top-left true colour: rows top to bottom, the middle row stays in place.
    const Bytes top = join({kRed, kGreen}), middle = join({kBlue, kBlue}),
                bottom = join({kGreen, kRed});
    const Bytes rows_flipped = join({bottom, middle, top});
    // An alpha of 0x80 is neither clear nor solid, so it shows if the repair drops it or forces it
    // to either end.
    const auto with_alpha = [](const Bytes& pixel) { return join({pixel, {0x80}}); };
    Bytes stream24;  // packets run across row ends
    // In an image 2 pixels wide, this run of 3 fills the first row and the first pixel of the
    // second. The raw packet of 3 then finishes the second row with green and fills the third with
    // blue.
    append_run(stream24, 3, kRed);
    append_raw(stream24, {kGreen, kBlue, kBlue});
    Bytes stream32;
    // For an image 3 pixels wide, so here each packet fills exactly one row: green, red, blue on
    // top and three greens below. After the flip the greens come first.
    append_raw(stream32, {with_alpha(kGreen), with_alpha(kRed), with_alpha(kBlue)});
    append_run(stream32, 3, with_alpha(kGreen));
    Bytes cutout_stream;
    // Two pixels with different alphas, to show that mirroring moves the alpha together with its
    // colour.
    append_raw(cutout_stream, {join({kRed, {0x00}}), join({kGreen, {0xFF}})});
    // Decoded rows, top to bottom: red red / red green / blue blue.
    const Bytes rle_flipped = join({kBlue, kBlue, kRed, kGreen, kRed, kRed});
    // The x and y origins are carried over unchanged.
    Bytes origin_kept =
        repaired_rgba_tga_bytes(2, 3,
                                join({with_alpha(kGreen), with_alpha(kRed), with_alpha(kBlue),
                                      with_alpha(kBlue), with_alpha(kRed), with_alpha(kGreen)}),
                                0x28);
    // Header bytes 8 and 10 are the low bytes of the x and y origins, which are stored
    // little-endian. The input below gets the same two values, and they differ so that swapped
    // origins would be noticed.
    origin_kept[8] = 0x34;
    origin_kept[10] = 0x12;
    // Descriptor 0x28 is the top-left bit, 0x20, plus 8 alpha bits in the low half. The rows are
    // red green / blue blue / green red, and `origin_kept` holds them in reverse order.
    Bytes uncompressed32 =
        image_file(kTgaTrueColor, 2, 3, 32, 0x28,
                   join({with_alpha(kRed), with_alpha(kGreen), with_alpha(kBlue), with_alpha(kBlue),
                         with_alpha(kGreen), with_alpha(kRed)}));
    uncompressed32[8] = 0x34;
    uncompressed32[10] = 0x12;

    // Two cases are worth tracing. Grey 1 2 / 3 4 with descriptor 0x30 is flipped to 3 4 / 1 2 and
    // mirrored to 4 3 / 2 1. Indices 18 17 / 17 16 with a first entry of 16 mean entries 2 1 / 1
    // 0, and the flip makes that 1 0 / 2 1.
    const std::vector<RepairCase> cases = {
        {"8-bit indexed, 24-bit map", "textures/map24.tga",
         colormapped_file(2, 2, 24, map24, indices), repaired_tga_bytes(2, 2, mapped),
         "Fixed %s: converted 8-bit indexed -> 24-bit RGB\n", "", kFixedOne},
        {"8-bit indexed, 32-bit map, top-left, first entry 16, 20-byte ID field",
         "textures/map32.tga",
         colormapped_file(2, 2, 32, map32, {18, 17, 17, 16}, 0x20, 16, Bytes(20, 0xEE)),
         repaired_rgba_tga_bytes(2, 2, join({map32[1], map32[0], map32[2], map32[1]})),
         "Fixed %s: converted 8-bit indexed -> 32-bit RGBA\n"
         "Fixed %s: flipped top-left -> bottom-left\n",
         "", kFixedOne},
        {"8-bit greyscale", "textures/grey.tga",
         image_file(kTgaGreyscale, 3, 1, 8, 0, {0x40, 0x00, 0xFF}),
         repaired_tga_bytes(3, 1, {0x40, 0x40, 0x40, 0, 0, 0, 0xFF, 0xFF, 0xFF}),
         "Fixed %s: converted 8-bit grayscale -> 24-bit RGB\n", "", kFixedOne},
        {"8-bit greyscale, top-left and right-to-left", "textures/greytr.tga",
         image_file(kTgaGreyscale, 2, 2, 8, 0x30, {1, 2, 3, 4}),
         repaired_tga_bytes(2, 2, {4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1}),
         "Fixed %s: converted 8-bit grayscale -> 24-bit RGB\n"
         "Fixed %s: flipped top-left -> bottom-left\n"
         "Fixed %s: mirrored right-to-left -> left-to-right\n",
         "", kFixedOne},
        {"24-bit uncompressed top-left", "textures/tl24.tga",
         image_file(kTgaTrueColor, 2, 3, 24, 0x20, join({top, middle, bottom})),
         repaired_tga_bytes(2, 3, rows_flipped), "Fixed %s: flipped top-left -> bottom-left\n", "",
         kFixedOne},
        {"24-bit uncompressed right-to-left", "textures/rl24.tga",
         image_file(kTgaTrueColor, 3, 1, 24, 0x10, join({kRed, kGreen, kBlue})),
         repaired_tga_bytes(3, 1, join({kBlue, kGreen, kRed})),
         "Fixed %s: mirrored right-to-left -> left-to-right\n", "", kFixedOne},
        {"32-bit uncompressed top-left, origin and other descriptor bits kept", "textures/tl32.tga",
         uncompressed32, origin_kept, "Fixed %s: flipped top-left -> bottom-left\n", "", kFixedOne},
        {"24-bit run-length top-left", "textures/rle24.tga",
         image_file(kTgaTrueColorRle, 2, 3, 24, 0x20, stream24),
         repaired_tga_bytes(2, 3, rle_flipped), "Fixed %s: flipped top-left -> bottom-left\n", "",
         kFixedOne},
        {"32-bit run-length top-left", "textures/rle32.tga",
         image_file(kTgaTrueColorRle, 3, 2, 32, 0x20, stream32),
         repaired_rgba_tga_bytes(3, 2,
                                 join({with_alpha(kGreen), with_alpha(kGreen), with_alpha(kGreen),
                                       with_alpha(kGreen), with_alpha(kRed), with_alpha(kBlue)})),
         "Fixed %s: flipped top-left -> bottom-left\n", "", kFixedOne},
        {"32-bit run-length right-to-left", "textures/rl32.tga",
         image_file(kTgaTrueColorRle, 2, 1, 32, 0x18, cutout_stream),
         repaired_rgba_tga_bytes(2, 1, join({kGreen, {0xFF}, kRed, {0x00}})),
         "Fixed %s: mirrored right-to-left -> left-to-right\n", "", kFixedOne},
        // Colour maps in images that do not use them are skipped, whatever their entry size.
        {"24-bit top-left after an ID field and a 15-bit colour map", "textures/map15tc.tga",
         with_colormap(image_tga(kTgaTrueColor, 2, 1, 24, 0x20, join({kRed, kGreen}), {0xEE}), 3,
                       15, 2),
         repaired_tga_bytes(2, 1, join({kRed, kGreen})),
         "Fixed %s: flipped top-left -> bottom-left\n", "", kFixedOne},
        {"8-bit greyscale after a 24-bit colour map", "textures/map24grey.tga",
         with_colormap(image_tga(kTgaGreyscale, 2, 1, 8, 0, {0x10, 0x20}), 2, 24, 3),
         repaired_tga_bytes(2, 1, {0x10, 0x10, 0x10, 0x20, 0x20, 0x20}),
         "Fixed %s: converted 8-bit grayscale -> 24-bit RGB\n", "", kFixedOne},
        {"24-bit run-length top-left after a 32-bit colour map", "textures/map32rle.tga",
         with_colormap(image_tga(kTgaTrueColorRle, 2, 3, 24, 0x20, stream24), 2, 32, 4),
         repaired_tga_bytes(2, 3, rle_flipped), "Fixed %s: flipped top-left -> bottom-left\n", "",
         kFixedOne},
        {"one row top-left: the flip line without a move", "textures/row.tga",
         image_file(kTgaTrueColor, 3, 1, 24, 0x20, join({kRed, kGreen, kBlue})),
         repaired_tga_bytes(3, 1, join({kRed, kGreen, kBlue})),
         "Fixed %s: flipped top-left -> bottom-left\n", "", kFixedOne},
        {"zero pixels: a bare header", "textures/empty.tga",
         image_file(kTgaGreyscale, 0, 0, 8, 0, {}), repaired_tga_bytes(0, 0, {}),
         "Fixed %s: converted 8-bit grayscale -> 24-bit RGB\n", "", kFixedOne},
        {"zero pixels, 32-bit top-left", "textures/empty32.tga",
         image_file(kTgaTrueColor, 4, 0, 32, 0x20, {}), repaired_rgba_tga_bytes(4, 0, {}),
         "Fixed %s: flipped top-left -> bottom-left\n", "", kFixedOne},
        {"extension in capitals", "textures/LOUD.TGA", image_file(kTgaGreyscale, 1, 1, 8, 0, {9}),
         repaired_tga_bytes(1, 1, {9, 9, 9}), "Fixed %s: converted 8-bit grayscale -> 24-bit RGB\n",
         "", kFixedOne},
        {"a name that is only the extension", "textures/.tga",
         image_file(kTgaGreyscale, 1, 1, 8, 0, {9}), repaired_tga_bytes(1, 1, {9, 9, 9}),
         "Fixed %s: converted 8-bit grayscale -> 24-bit RGB\n", "", kFixedOne},
        {"outside the textures folder, deep down", "maps/a/b/deep.tga",
         image_file(kTgaGreyscale, 1, 1, 8, 0, {9}), repaired_tga_bytes(1, 1, {9, 9, 9}),
         "Fixed %s: converted 8-bit grayscale -> 24-bit RGB\n", "", kFixedOne},
        {"at the game folder's top", "top.tga", image_file(kTgaGreyscale, 1, 1, 8, 0, {9}),
         repaired_tga_bytes(1, 1, {9, 9, 9}), "Fixed %s: converted 8-bit grayscale -> 24-bit RGB\n",
         "", kFixedOne},
    };
    for (const RepairCase& c : cases) {
        run_case(c);
    }
}

// Files that need no repair are passed over in silence: no output line, and neither count goes up.
TEST(RepairRun, LeavesSoundFilesAlone) {
    Bytes sound_rle;
    // One run of 4 covers the whole 2 x 2 image and crosses a row end. That alone must not count
    // as damage, nor must compression alone be a reason to rewrite the file.
    append_run(sound_rle, 4, {1, 2, 3, 4});
    // The last case holds a greyscale image that would be converted under a .tga name, so it is
    // the name alone that keeps it from being touched.
    const std::vector<RepairCase> cases = {
        {"24-bit bottom-left", "textures/plain24.tga", tga_bytes(solid_tga(2, 2, kRed)),
         std::nullopt, "", "", kNone},
        {"32-bit bottom-left keeps its alpha", "textures/plain32.tga",
         tga_bytes(solid_tga(2, 2, {1, 2, 3, 0x80})), std::nullopt, "", "", kNone},
        {"sound run-length bottom-left", "textures/sound.tga",
         image_file(kTgaTrueColorRle, 2, 2, 32, 0, sound_rle), std::nullopt, "", "", kNone},
        {"a further extension after .tga", "textures/x.tga.bak",
         image_file(kTgaGreyscale, 1, 1, 8, 0, {9}), std::nullopt, "", "", kNone},
    };
    for (const RepairCase& c : cases) {
        run_case(c);
    }
}

// Each refusal must count as one failure, give its reason on stderr and leave the input bytes as
// they were.
TEST(RepairRun, RefusalsLeaveTheFileUntouched) {
    const std::vector<Bytes> map24 = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // The file is 18 header bytes, 9 palette bytes and 4 indices, 31 in all. Cut to 18 + 8 it
    // lacks the last palette byte; cut by one byte it has the full palette but 3 of its 4 indices.
    const Bytes mapped = colormapped_file(2, 2, 24, map24, {0, 1, 2, 0});
    TgaImage no_map = colormap_tga(2, 1, 24, map24, {0, 1});
    // The map's bytes stay in the file and just the header denies them, so the refusal has to come
    // from the header field.
    no_map.header.colormap_type = 0;
    const Bytes grey = image_file(kTgaGreyscale, 2, 2, 8, 0, {1, 2, 3, 4});
    // The 12 bytes are exactly 2 x 2 pixels of 3 bytes, so cutting one off is enough to make the
    // pixels incomplete. The top-left origin gives the tool a reason to repair the file.
    const Bytes top_left = image_file(kTgaTrueColor, 2, 2, 24, 0x20, Bytes(12, 0x55));
    // Streams for a 4-pixel image. In a packet's first byte the high bit marks a run and the low
    // seven bits hold the count less one: 0x83 is a run of 4, 0x03 is 4 raw pixels, 0x84 is a run
    // of 5 and so one too many, and 0x81 is a run of 2 that leaves half the image missing.
    const auto rle = [](uint8_t descriptor, const Bytes& stream) {
        return image_file(kTgaTrueColorRle, 2, 2, 24, descriptor, stream);
    };
    // The two large sizes lie on either side of the 2 GiB limit of 2147483648 bytes. 23170 x 23170
    // pixels of 4 bytes take 2147395600, just below it, so that file is reported as truncated.
    // 26755 x 26755 grey pixels become 3 bytes each, 2147490075 in all, and are refused for their
    // size although the grey levels themselves would take a third of that.
    const std::vector<RepairCase> cases = {
        {"header cut short", "textures/short.tga", Bytes(10, 0), std::nullopt, "",
         "Error: %s truncated (cannot read header)\n", kFailedOne},
        {"greyscale 24-bit top-left", "textures/grey24.tga",
         image_file(kTgaGreyscale, 1, 1, 24, 0x20, {1, 2, 3}), std::nullopt, "",
         "Skipping %s: unsupported or corrupt TGA\n", kFailedOne},
        {"colour-mapped 24-bit top-left", "textures/map24tl.tga",
         image_file(kTgaColorMapped, 1, 1, 24, 0x20, {1, 2, 3}), std::nullopt, "",
         "Skipping %s: unsupported or corrupt TGA\n", kFailedOne},
        {"16-bit true colour", "textures/depth16.tga",
         image_file(kTgaTrueColor, 1, 1, 16, 0x20, {1, 2}), std::nullopt, "",
         "Skipping %s: unsupported format (type 2, depth 16)\n", kFailedOne},
        {"run-length colour-mapped type", "textures/type9.tga",
         image_file(9, 1, 1, 8, 0, {0x80, 1}), std::nullopt, "",
         "Skipping %s: unsupported format (type 9, depth 8)\n", kFailedOne},
        {"16-bit colour map", "textures/map16.tga",
         colormapped_file(2, 1, 16, {{0x1F, 0x00}, {0xE0, 0x03}}, {0, 1}), std::nullopt, "",
         "Skipping %s: unsupported colour map (2 entries of 16 bits)\n", kFailedOne},
        {"15-bit colour map", "textures/map15.tga",
         colormapped_file(2, 1, 15, {{0x1F}, {0xE0}}, {0, 1}), std::nullopt, "",
         "Skipping %s: unsupported colour map (2 entries of 15 bits)\n", kFailedOne},
        {"empty colour map", "textures/map0.tga", colormapped_file(2, 1, 24, {}, {0, 1}),
         std::nullopt, "", "Skipping %s: unsupported colour map (0 entries of 24 bits)\n",
         kFailedOne},
        {"a value past the last entry", "textures/past.tga",
         colormapped_file(2, 1, 24, map24, {2, 3}), std::nullopt, "",
         "Skipping %s: unsupported or corrupt TGA\n", kFailedOne},
        {"a value below the first entry", "textures/below.tga",
         colormapped_file(2, 1, 24, map24, {16, 15}, 0x20, 16), std::nullopt, "",
         "Skipping %s: unsupported or corrupt TGA\n", kFailedOne},
        {"colour-mapped type without a colour map", "textures/nomap.tga", tga_bytes(no_map),
         std::nullopt, "", "Skipping %s: unsupported or corrupt TGA\n", kFailedOne},
        {"palette cut short", "textures/palette.tga", first_bytes(mapped, 18 + 8), std::nullopt, "",
         "Error: %s truncated (cannot read palette)\n", kFailedOne},
        {"indices cut short", "textures/indices.tga", first_bytes(mapped, mapped.size() - 1),
         std::nullopt, "", "Error: %s truncated (cannot read pixel indices)\n", kFailedOne},
        {"grey levels cut short", "textures/greycut.tga", first_bytes(grey, grey.size() - 1),
         std::nullopt, "", "Error: %s truncated (cannot read grayscale)\n", kFailedOne},
        {"pixels cut short", "textures/pixels.tga", first_bytes(top_left, top_left.size() - 1),
         std::nullopt, "", "Error: %s truncated (cannot read pixels)\n", kFailedOne},
        {"a huge header over a few bytes", "textures/huge.tga",
         image_file(kTgaTrueColor, 23170, 23170, 32, 0x20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         std::nullopt, "", "Error: %s truncated (cannot read pixels)\n", kFailedOne},
        // What the repair would write back is past the size limit: 24-bit pixels of 8-bit
        // grey levels, bottom-left, which the rewrite would otherwise take.
        {"past the size limit", "textures/toolarge.tga",
         image_file(kTgaGreyscale, 26755, 26755, 8, 0, {1, 2, 3}), std::nullopt, "",
         "Skipping %s: too large: 26755x26755 pixels take 2147490075 bytes, 2 GiB or more\n",
         kFailedOne},
        {"run value cut short", "textures/runcut.tga", rle(0x20, {0x83, 1, 2}), std::nullopt, "",
         "Error: %s truncated (RLE pixel)\n", kFailedOne},
        {"raw data cut short", "textures/rawcut.tga", rle(0x20, {0x03, 1, 2, 3, 4, 5, 6}),
         std::nullopt, "", "Error: %s truncated (RLE raw data)\n", kFailedOne},
        {"run count past the image", "textures/run5.tga", rle(0, {0x84, 1, 2, 3}), std::nullopt, "",
         "Skipping %s: corrupt RLE packet (invalid run count 5)\n"
         "Please open and re-save this file in an image editor to repair it.\n",
         kFailedOne},
        {"stream stops between packets", "textures/stops.tga", rle(0, {0x81, 1, 2, 3}),
         std::nullopt, "", "Skipping %s: truncated RLE stream\n", kFailedOne},
        {"stream stops inside skipped data", "textures/stops2.tga",
         rle(0x20, {0x00, 1, 2, 3, 0x01, 4, 5}), std::nullopt, "",
         "Skipping %s: truncated RLE stream\n", kFailedOne},
    };
    for (const RepairCase& c : cases) {
        run_case(c);
    }
}

namespace {

// Setup for the tool's process that makes large writes fail. An ignored signal and a resource
// limit both survive exec, so they still hold once the tool runs.
void limit_file_size() {
    // By default, exceeding the limit kills the process with SIGXFSZ. With the signal ignored, the
    // write returns an error instead, and that is the path the test wants to see handled.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{200, 200};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Lists the names in `folder` itself that carry the temporary-file prefix; subfolders are not
// searched. Pass the folder in which the repaired file is written.
std::vector<std::string> leftover_temporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".walsmith-tmp-")) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace

// A write that fails must leave the original complete and no temporary file beside it.
TEST(RepairRun, FailedWriteKeepsTheOriginal) {
    TempFolder game;
    // The top-left origin forces a rewrite, and 768 bytes of pixels are well past the 200-byte
    // limit, so the write cannot succeed.
    const Bytes original = image_file(kTgaTrueColor, 16, 16, 24, 0x20, Bytes(16 * 16 * 3, 0x42));
    const fs::path file = game.write("textures/big.tga", original);
    const ToolResult result = run_tool(game.path(), {"-fixtga"}, limit_file_size);
    // Unlike a refused input, which leaves the status at 0, an output that could not be written
    // ends the run with 2.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "0 TGAs fixed, 1 failed\n");
    // The failure is reported twice: once when it happens and once in the closing error that lists
    // the unwritten files.
    EXPECT_EQ(result.err, "write output: ./textures/big.tga: " + file_too_large_text() +
                              "\nError: 1 file was not written: ./textures/big.tga: " +
                              file_too_large_text() + "\n");
    EXPECT_EQ(read_file(file), original);
    EXPECT_EQ(leftover_temporaries(game.path() / "textures"), std::vector<std::string>{});
}

// Repairing through a link must change the file it leads to, keep the link, and keep the
// permissions of both files.
TEST(RepairRun, FollowsLinksAndKeepsPermissions) {
    SKIP_UNLESS_SUPPORTED(Needs::symbolic_links);
    SKIP_UNLESS_SUPPORTED(Needs::permission_bits);
    TempFolder game;
    game.make_folder("textures");
    const Bytes grey = image_file(kTgaGreyscale, 1, 1, 8, 0, {7});
    // Inside the game folder, under a name the walk does not take for a TGA: only the link
    // leads to it. (Links out of the game folder are refused: outside_links_test.)
    const fs::path real = game.write("store/real.bin", grey);
    // The two files get different modes, 0640 here and 0604 below, so a result with one fixed mode
    // for every rewritten file could not pass both checks.
    fs::permissions(real, fs::perms(0640));
    fs::create_symlink(real, game.path() / "textures/link.tga");
    const fs::path own = game.write("textures/own.tga", grey);
    fs::permissions(own, fs::perms(0604));

    const ToolResult result = run_tool(game.path(), {"-fixtga"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The file is reported under the link's path, the one the walk met, and not under
    // store/real.bin.
    EXPECT_NE(result.out.find("Fixed ./textures/link.tga: converted 8-bit grayscale"),
              std::string::npos);
    // Checking just the end of the output leaves open which of the two files is visited first.
    EXPECT_TRUE(result.out.ends_with("2 TGAs fixed, 0 failed\n")) << result.out;

    const Bytes repaired = repaired_tga_bytes(1, 1, {7, 7, 7});
    // Renaming a new file onto the link's own path would replace the link by a regular file, and
    // this check would catch that.
    EXPECT_TRUE(fs::is_symlink(game.path() / "textures/link.tga"));
    EXPECT_EQ(read_file(real), repaired);
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
    EXPECT_EQ(read_file(own), repaired);
    EXPECT_EQ(fs::status(own).permissions(), fs::perms(0604));
    // Looks in store, the folder of the link's target, as that is where the repaired bytes end up.
    EXPECT_EQ(leftover_temporaries(game.path() / "store"), std::vector<std::string>{});
}

namespace {

// Plain numbers are enough here: chown and setuid do not need an account of that id to exist. The
// ids differ from one another, so a mixed-up owner or group shows.
constexpr uid_t kOwner = 4321;
constexpr gid_t kOwnerGroup = 5678;
constexpr uid_t kRunner = 1234;

// An ordinary user who belongs to the owner's group but is not the owner.
void become_ordinary_user() {
    // The owner's group is given as a supplementary group, while the primary group becomes
    // `kRunner`. A newly created file would therefore normally get another group than the one the
    // test expects to be kept.
    const gid_t groups[] = {kOwnerGroup};
    // The user id must be changed last, because once it is no longer the superuser's the process
    // may not set its groups. If a step fails, the process exits at once, so the tool is never run
    // with the wrong rights.
    if (setgroups(1, groups) != 0 || setgid(kRunner) != 0 || setuid(kRunner) != 0) {
        _exit(126);
    }
}

}  // namespace

// Repairs the same file as the superuser and as an ordinary user, and checks contents, owner,
// group and mode after each run.
TEST(RepairRun, KeepsTheOwnerAndGroupWhereItMay) {
    SKIP_UNLESS_SUPPORTED(Needs::permission_bits);
    if (geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can hand a test file to another user";
    }
    TempFolder game;
    game.make_folder("textures");
    // The ordinary user owns neither folder, so without write access for everyone it could not
    // create or replace files in them.
    fs::permissions(game.path(), fs::perms::all);
    fs::permissions(game.path() / "textures", fs::perms::all);
    // The build folder may lie where the ordinary user cannot go.
    const ProgramCopy walsmith(tool_binary());
    // Checked beforehand so that a temporary folder closed to the other user leads to a skip with
    // its reason, not to a failure that looks like a broken repair.
    if (!other_user_reaches(become_ordinary_user, walsmith.path(), game.path() / "textures")) {
        GTEST_SKIP() << "user " << kRunner << " cannot reach " << walsmith.path() << " or "
                     << game.path() << ": the temporary folder lies below one that only its "
                     << "owner may enter (set TMPDIR to another)";
    }
    const Bytes grey = image_file(kTgaGreyscale, 1, 1, 8, 0, {7});
    const Bytes repaired = repaired_tga_bytes(1, 1, {7, 7, 7});
    const std::string fixed =
        "Fixed ./textures/grey.tga: converted 8-bit grayscale -> 24-bit RGB\n"
        "1 TGAs fixed, 0 failed\n";
    const fs::path file = game.path() / "textures/grey.tga";
    // True if the file has this owner and group and a mode of exactly 0666. The mask 07777 takes
    // in the set-id and sticky bits as well, so one of those being set would also fail. A failed
    // stat counts as false.
    const auto owned_by = [&](uid_t user, gid_t group) {
        struct stat status {};
        return stat(file.c_str(), &status) == 0 && status.st_uid == user &&
               status.st_gid == group && (status.st_mode & 07777) == 0666;
    };
    // `setup` runs ahead of the tool to change its user; null leaves it running as the superuser.
    struct Case {
        const char* what;
        void (*setup)();
        uid_t user;  // the owner the repaired file must have
    };
    // The superuser gives the file back; anyone else keeps the group he belongs to, and
    // the file still gets repaired.
    const std::vector<Case> cases = {
        {"as the superuser", nullptr, kOwner},
        {"as an ordinary user", become_ordinary_user, kRunner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the unrepaired image back for each case, as the run before has already converted
        // it.
        game.write("textures/grey.tga", grey);
        // The second case needs this too: the owner and group must be set anew for every run, or
        // it would start from whatever the previous repair left. The ASSERT stops the test if that
        // fails, as the ownership check would then mean nothing.
        ASSERT_EQ(chown(file.c_str(), kOwner, kOwnerGroup), 0);
        // Set explicitly, since the mode of a newly written file depends on the umask.
        fs::permissions(file, fs::perms(0666));
        const ToolResult result = run_binary(walsmith.path(), game.path(), {"-fixtga"}, c.setup);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, fixed);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(read_file(file), repaired);
        // The group must survive in both cases. The owner becomes `kRunner` in the second because
        // an ordinary user may not give a file to someone else.
        EXPECT_TRUE(owned_by(c.user, kOwnerGroup));
    }
}

// Follows one transparent pixel through the repair and then through the conversion to WAL, where
// it must still be at the top left.
TEST(RepairRun, ACutoutKeepsItsAlphaThroughConversion) {
    TempFolder game;
    // 2 x 2 black, top-left, its top-left pixel cut out.
    const Bytes clear = {0, 0, 0, 0x00}, solid = {0, 0, 0, 0xFF};
    const fs::path file =
        game.write("textures/cutout.tga",
                   image_file(kTgaTrueColor, 2, 2, 32, 0x28, join({clear, solid, solid, solid})));

    const ToolResult fixed = run_tool(game.path(), {"-fixtga"});
    EXPECT_EQ(fixed.out,
              "Fixed ./textures/cutout.tga: flipped top-left -> bottom-left\n"
              "1 TGAs fixed, 0 failed\n");
    EXPECT_EQ(fixed.err, "");
    // The input rows, top to bottom, are clear solid / solid solid. Stored bottom row first they
    // become solid solid / clear solid, so the clear pixel is now the third one in the file.
    EXPECT_EQ(read_file(file), repaired_rgba_tga_bytes(2, 2, join({solid, solid, clear, solid})));

    // Converts the file that the run above rewrote, so an alpha lost in the repair would show up
    // here.
    const ToolResult converted = run_tool(game.path(), {"-q2palette"});
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(converted.err, "");
    // Level 0 follows the 100-byte header, top row first: black is index 0.
    const Bytes wal = read_file(game.path() / "textures/cutout.wal");
    // An ASSERT, because the iterators below reach 104 bytes into the file and must not be formed
    // on a shorter one.
    ASSERT_GE(wal.size(), 104u);
    // The third pixel of the TGA is first again, since the WAL starts with the top row. The
    // cut-out pixel has index 255 and the three solid black ones have 0, so transparency is told
    // apart from black.
    EXPECT_EQ(Bytes(wal.begin() + 100, wal.begin() + 104), (Bytes{255, 0, 0, 0}));
}

// A folder link that leads back to the game folder must neither trap the walk nor make it count
// files twice.
TEST(RepairRun, ALinkBackToAnAncestorIsWalkedOnce) {
    // Wine shows the link as a plain folder: the walk must still know it by its identity.
    TempFolder game;
    game.make_folder("textures");
    // The link lies inside the folder it points to, so textures/loop/textures/loop and so on would
    // be a valid path at any depth.
    fs::create_directory_symlink(game.path(), game.path() / "textures/loop");
    // The broken file would be counted again on every pass through the loop.
    game.write("textures/broken.tga", Bytes(5, 0));

    const ToolResult result = run_tool(game.path(), {"-fixtga"});
    EXPECT_EQ(result.status, 0);
    // Comparing the whole of stderr proves that the file was reported once, and under its direct
    // path rather than one through the loop.
    EXPECT_EQ(result.err, "Error: ./textures/broken.tga truncated (cannot read header)\n");
    EXPECT_EQ(result.out, "0 TGAs fixed, 1 failed\n");
}

// Takes four kinds of repair through the other modes: the results must pass the scan, need no
// second repair and convert to textures.
TEST(RepairRun, RepairedFilesPassTheScanAndAreLeftAloneNextTime) {
    TempFolder game;
    Bytes stream;
    append_run(stream, 4, {1, 2, 3, 4});
    // Already bottom-left, so this one needs nothing but the conversion; its four indices all use
    // the single map entry.
    game.write("textures/mapped.tga", colormapped_file(2, 2, 24, {{1, 2, 3}}, {0, 0, 0, 0}));
    game.write("textures/grey.tga", image_file(kTgaGreyscale, 2, 2, 8, 0x20, {1, 2, 3, 4}));
    game.write("textures/top.tga", image_file(kTgaTrueColor, 2, 2, 24, 0x20, Bytes(12, 9)));
    game.write("textures/sub/rle.tga", image_file(kTgaTrueColorRle, 2, 2, 32, 0x20, stream));
    game.write("textures/sub/broken.tga", Bytes(5, 0));

    const ToolResult fixed = run_tool(game.path(), {"-fixtga"});
    EXPECT_EQ(fixed.status, 0);
    // The broken file is counted as failed while the other four are still repaired, including the
    // one in the same subfolder. The "Fixed" lines before the count are not compared here.
    EXPECT_TRUE(fixed.out.ends_with("4 TGAs fixed, 1 failed\n")) << fixed.out;
    EXPECT_EQ(fixed.err, "Error: ./textures/sub/broken.tga truncated (cannot read header)\n");

    // The broken file was left as it was, so it has to go before the scan can report zero corrupt
    // files.
    fs::remove(game.path() / "textures/sub/broken.tga");
    const ToolResult scanned = run_tool(game.path(), {"-scantga"});
    EXPECT_EQ(scanned.status, 0);
    EXPECT_EQ(scanned.out, "4 TGAs, 0 corrupt/unsupported\n");
    EXPECT_EQ(scanned.err, "");

    // A second repair must find nothing to do. If a rewritten file still carried a flag or format
    // that calls for repair, it would be counted again here.
    const ToolResult again = run_tool(game.path(), {"-fixtga"});
    EXPECT_EQ(again.out, "0 TGAs fixed, 0 failed\n");
    EXPECT_EQ(again.err, "");

    const ToolResult converted = run_tool(game.path(), {"-q2palette"});
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(converted.err, "");
    // All four count as converted and none as skipped, so the repaired files are usable as input
    // and not just accepted by the scan.
    EXPECT_NE(converted.out.find("Converted 4 textures, skipped 0 existing WAL, skipped 0 "
                                 "invalid/failed\n"),
              std::string::npos)
        << converted.out;
}
