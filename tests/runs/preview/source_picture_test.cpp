// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/source_picture.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "core/palette/nearest_color.h"
#include "core/palette/palette.h"
#include "core/perceptual/ciede2000.h"
#include "core/perceptual/perceptual_matcher.h"
#include "runs/preview/mode_pictures.h"
#include "runs/preview/picture_folder.h"
#include "runs/preview/shown_source.h"
#include "runs/preview/texture_measures.h"
#include "runs/preview/tga_picture.h"
#include "runs/preview/thumbnail.h"
#include "runs/preview/written_png.h"
#include "support/colormap_tga.h"
#include "support/game_folder.h"
#include "support/png_builder.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// A picture as shown: top row first, red, green, blue, alpha.
struct Rgba {
    uint32_t width = 0;
    uint32_t height = 0;
    // Four bytes for each pixel and no padding, so the pixel (x, y) starts at (y * width + x) * 4.
    // Alpha is kept here even when the file made from the picture leaves it out.
    Bytes pixels;
};

// Quake II palette entry `index` as an opaque pixel.
Bytes entry(uint8_t index, uint8_t alpha = 255) {
    // Three bytes an entry: entry 40 starts at byte 120.
    const uint8_t* rgb = &builtin_q2_palette[index * 3u];
    return {rgb[0], rgb[1], rgb[2], alpha};
}

// A picture of `width` x `height` whose every pixel is pixel(x, y).
template <typename Pixel>
Rgba picture(uint32_t width, uint32_t height, Pixel pixel) {
    Rgba p{width, height, {}};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Must give exactly four bytes, or the pixels after it would be out of step.
            const Bytes px = pixel(x, y);
            p.pixels.insert(p.pixels.end(), px.begin(), px.end());
        }
    }
    return p;
}

Rgba flat(uint32_t width, uint32_t height, uint8_t index) {
    return picture(width, height, [index](uint32_t, uint32_t) { return entry(index); });
}

// Its RGB or RGBA PNG.
Bytes png_of(const Rgba& p, bool alpha) {
    // The samples run in the same order as the pixels here, top row first, so they are copied
    // straight across; without alpha each fourth byte is dropped.
    PngPicture png{p.width, p.height, 8, alpha ? kPngRgba : kPngRgb, false, {}, {}, {}};
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        if (alpha || i % 4 != 3) {
            png.samples.push_back(p.pixels[i]);
        }
    }
    return png_bytes(png);
}

// Its 24- or 32-bit TGA, bottom row first as the converter takes it.
Bytes tga_of(const Rgba& p, bool alpha) {
    TgaImage image;
    // A TGA header holds the sides in 16 bits. With alpha a pixel takes 32 bits, and the header
    // declares 8 of them as alpha.
    image.header = tga_header(kTgaTrueColor, static_cast<uint16_t>(p.width),
                              static_cast<uint16_t>(p.height), alpha ? 32 : 24, alpha ? 8 : 0);
    // Counts an unsigned y down to 0 and stops there: a height of 2 gives 1, then 0.
    for (uint32_t y = p.height; y-- > 0;) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint8_t* px = &p.pixels[(uint64_t{y} * p.width + x) * 4];
            // TGA stores blue, green, red, the reverse of the order here.
            image.data.insert(image.data.end(), {px[2], px[1], px[0]});
            if (alpha) {
                image.data.push_back(px[3]);
            }
        }
    }
    return tga_bytes(image);
}

// A palette PNG of 2 x 2 pixels: indices 1, 255, 2, 1, its palette every Quake II colour.
Bytes palette_png() {
    PngPicture png{2, 2, 8, kPngPalette, false, {1, 255, 2, 1}, {}, {}};
    // With the palette in Quake II order, the file's indices mean the same colours as those of a
    // level 0, so the same bytes can serve a reading by colours and one by indices.
    png.palette.assign(builtin_q2_palette.begin(), builtin_q2_palette.end());
    return png_bytes(png);
}

// What one source gave: the row's picture and notes, the PNG read back from disk and the text sent
// to the error stream. `png` stays as constructed when no picture was written.
struct Shown {
    MeasuredPicture picture;
    WrittenPng png;
    std::string messages;
};

enum class Kind { tga, png };

// Shows the source file of `bytes` as a row does, and reads its picture back.
Shown show_file(Kind kind, const Bytes& bytes, const std::optional<Level0>& level0,
                bool indexed = false, uint64_t largest_full = kLargestFullPicture) {
    // Each call has a folder of its own, so the out.png read back below can only come from this
    // call.
    TempFolder folder;
    const auto path = folder.write(kind == Kind::png ? "source.png" : "source.tga", bytes);
    BufferSink sink;
    const std::string output = folder.path().string();
    PngCompressor compressor;
    PictureFolder pictures(output, sink, compressor);
    Shown shown;
    shown.picture =
        kind == Kind::png
            ? show_png_load(load_source(*kind_of_file(path.string()), path.string(),
                                        SourceReading::conversion),
                            "out.png", level0, indexed, builtin_q2_palette, pictures, largest_full)
            : show_tga_load(load_tga(path.string()), "out.png", level0, builtin_q2_palette,
                            pictures, largest_full, indexed);
    // A source that was refused has no out.png to read; its notes say why.
    if (shown.picture.picture) {
        shown.png = read_written_png(read_file(folder.path() / "out.png"));
    }
    shown.messages = sink.text(Stream::err);
    return shown;
}

// A picture of 20 x 15 pixels whose colours all differ, the first pixel half clear when
// `alpha`.
Rgba many_colours(bool alpha) {
    // i runs from 0 to 299 and is kept whole in red and green, low byte first, so the colours
    // cannot repeat: pixel 299 is (43, 1, 129). At 300 they are too many for a palette of 256, so
    // the picture has to be written as RGB or RGBA.
    return picture(20, 15, [alpha](uint32_t x, uint32_t y) {
        const uint32_t i = y * 20 + x;
        return Bytes{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                     static_cast<uint8_t>(i * 3),
                     static_cast<uint8_t>(alpha && i == 0 ? 128 : 255)};
    });
}

}  // namespace

// Each case gives a PNG, the colour type its shown picture should be written in and the pixels
// that picture should hold. The colour type depends on how many colours there are, not on that of
// the source.
TEST(PngSourcePicture, ShowsThePictureAsTheConverterReadsIt) {
    // One colour and one clear pixel are few enough for a palette, although the source is written
    // as RGBA.
    Rgba few = flat(3, 2, 40);
    few.pixels[3] = 0;  // one pixel clear
    struct Case {
        const char* label;
        Bytes file;
        bool indexed;
        uint8_t colour_type;  // of the picture written
        Bytes shown;
        bool by_indices;
    };
    const std::vector<Case> cases = {
        {"RGB of many colours", png_of(many_colours(false), false), false, kPngRgb,
         many_colours(false).pixels, false},
        {"RGBA of many colours", png_of(many_colours(true), true), false, kPngRgba,
         many_colours(true).pixels, false},
        {"few colours, one clear: palette indices", png_of(few, true), false, kPngPalette,
         few.pixels, false},
        // Index 255 is a colour like any other read by colours; by its indices it is the hole.
        {"palette PNG by its colours", palette_png(), false, kPngPalette,
         [] {
             Bytes p;
             for (const uint8_t i : {1, 255, 2, 1}) {
                 const Bytes px = entry(i);
                 p.insert(p.end(), px.begin(), px.end());
             }
             return p;
         }(),
         false},
        {"palette PNG by its indices", palette_png(), true, kPngPalette,
         [] {
             Bytes p;
             for (const uint8_t i : {1, 255, 2, 1}) {
                 // The expected pixels by index: 255 becomes clear, the others take their palette
                 // colour.
                 const Bytes px = entry(i, i == 255 ? 0 : 255);
                 p.insert(p.end(), px.begin(), px.end());
             }
             return p;
         }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Shown shown = show_file(Kind::png, c.file, std::nullopt, c.indexed);
        EXPECT_EQ(shown.picture.notes, std::vector<std::string>{});
        ASSERT_TRUE(shown.png.ok) << shown.png.problem;
        EXPECT_EQ(shown.png.colour_type, c.colour_type);
        // Where alpha is 0 the colour is not kept: compare alpha alone there.
        Bytes got = png_rgba(shown.png);
        Bytes want = c.shown;
        for (size_t i = 3; i < want.size(); i += 4) {
            // Both copies are blanked only where both are clear. Where just one of them is, its
            // bytes stay as they are and the comparison fails.
            if (want[i] == 0 && got[i] == 0) {
                std::fill_n(&got[i - 3], 3, 0);
                std::fill_n(&want[i - 3], 3, 0);
            }
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(shown.picture.indexed, c.by_indices);
        ASSERT_TRUE(shown.picture.size.has_value());
        EXPECT_EQ((*shown.picture.size)[0], shown.png.width);
        EXPECT_EQ(shown.messages, "");
    }
}

// A flat picture is unchanged by blurring, so the plain and the blurred figure must agree in the
// first two measurements. The last two use the same palette PNG and the same level 0 and differ
// just in `indexed`.
TEST(PngSourcePicture, MeasuresTheColourDifferenceFromLevelZero) {
    // A flat palette colour against a level 0 of that entry differs by nothing.
    const Bytes level0(8, 40);
    const Shown same = show_file(Kind::png, png_of(flat(4, 2, 40), false), Level0{level0, 4, 2});
    ASSERT_TRUE(same.picture.difference.has_value());
    EXPECT_EQ(same.picture.difference->compared, 8u);
    EXPECT_EQ(same.picture.difference->delta_e, 0.0);
    EXPECT_EQ(same.picture.difference->blurred_delta_e, 0.0);
    const Shown other = show_file(Kind::png, png_of(flat(4, 2, 41), false), Level0{level0, 4, 2});
    ASSERT_TRUE(other.picture.difference.has_value());
    const auto lab = [](uint8_t index) {
        const uint8_t* rgb = &builtin_q2_palette[index * 3u];
        return lab_from_srgb(rgb[0], rgb[1], rgb[2]);
    };
    const double between = ciede2000(lab(41), lab(40));
    // If both entries were the same colour, the two checks below would also pass on a measurement
    // that is always 0.
    ASSERT_GT(between, 0.0);
    EXPECT_NEAR(other.picture.difference->delta_e, between, 1e-9);
    EXPECT_NEAR(other.picture.difference->blurred_delta_e, between, 1e-9);
    // By its indices the pixel of index 255 is the hole, left out where level 0 has it.
    const Bytes holed = {1, 255, 2, 1};
    // The pixel of index 255 is a hole in the source and in level 0, which leaves 3 of the 4
    // pixels to compare.
    const Shown indexed = show_file(Kind::png, palette_png(), Level0{holed, 2, 2}, true);
    ASSERT_TRUE(indexed.picture.difference.has_value());
    EXPECT_EQ(indexed.picture.difference->compared, 3u);
    EXPECT_EQ(indexed.picture.difference->delta_e, 0.0);
    // Now the source's pixel is opaque, so it is compared with the colour of entry 255 although
    // level 0 holds 255 there, and the count is 4.
    const Shown by_colours = show_file(Kind::png, palette_png(), Level0{holed, 2, 2}, false);
    ASSERT_TRUE(by_colours.picture.difference.has_value());
    EXPECT_EQ(by_colours.picture.difference->compared, 4u);
    EXPECT_EQ(by_colours.picture.difference->delta_e, 0.0);  // entry 255 against itself
}

TEST(PngSourcePicture, SaysWhyAPngIsNotShownOrNotInFull) {
    Bytes damaged = png_of(flat(4, 2, 40), false);
    // The CRC follows 8 bytes of signature, 4 of length, 4 of type and 13 of header data, so its
    // first byte is byte 29. Flipping one bit there leaves the header and the pixels as they were
    // and makes just the checksum wrong.
    damaged[29] ^= 1;  // in IHDR's CRC
    TempFolder folder;
    BufferSink sink;
    PngCompressor compressor;
    PictureFolder pictures(folder.path().string(), sink, compressor);
    // Called directly, because show_file writes its source first and so cannot stand for a missing
    // file. Storing the result as a SourcePicture drops the difference, which this case does not
    // look at.
    const SourcePicture absent = show_png_load(
        load_source(*kind_of_file("absent.png"), (folder.path() / "absent.png").string(),
                    SourceReading::conversion),
        "out.png", std::nullopt, false, builtin_q2_palette, pictures);
    EXPECT_EQ(absent.notes, std::vector<std::string>{
                                "PNG not shown: cannot open PNG: No such file or directory"});
    const Shown refused = show_file(Kind::png, damaged, std::nullopt);
    EXPECT_EQ(refused.picture.notes, std::vector<std::string>{std::string("PNG not shown: ") +
                                                              png_fault_reason(PngFault::bad_crc)});
    EXPECT_FALSE(refused.picture.picture.has_value());

    // Past the pixels shown in full: reduced, and not measured.
    const Rgba large = many_colours(true);
    // Level 0 has the source's 20 x 15 pixels, so the limit of 100 is the sole reason for not
    // measuring.
    const Shown reduced =
        show_file(Kind::png, png_of(large, true), Level0{Bytes(300, 0), 20, 15}, false, 100);
    EXPECT_EQ(reduced.picture.notes,
              (std::vector<std::string>{
                  "PNG shown reduced only: its 300 pixels are more than the 100 shown in full",
                  "colour error not measured: the PNG is too large"}));
    EXPECT_FALSE(reduced.picture.difference.has_value());
    ASSERT_TRUE(reduced.png.ok) << reduced.png.problem;
    // Made here from all the pixels at once; the picture shown must match it byte for byte.
    const RgbaImage thumbnail = make_thumbnail(RgbaImage{20, 15, large.pixels});
    EXPECT_EQ(png_rgba(reduced.png), thumbnail.pixels);
    EXPECT_EQ(reduced.picture.picture->width, 20u);
}

// A source its WAL's size times 2, 4 or 8 is measured against itself reduced so, as Scale=
// makes the WAL; under the default alpha settings one with alpha is reduced as a cutout.
TEST(ScaledSourcePicture, IsMeasuredAgainstTheSourceReduced) {
    // Blocks of 2 x 2 pixels, each of one palette colour.
    const Rgba blocks = picture(4, 4, [](uint32_t x, uint32_t y) {
        // Numbers the blocks 40 and 41 in the upper half, 42 and 43 in the lower: the pixel (3, 2)
        // is 40 + 2 + 1 = 43.
        return entry(static_cast<uint8_t>(40 + (y / 2) * 2 + x / 2));
    });
    // Two blocks: the left one three quarters clear (a hole), the right one a quarter clear
    // (opaque, in the colour of its opaque pixels).
    const Rgba cutout = picture(4, 2, [](uint32_t x, uint32_t y) {
        // In the left block only (0, 0) is opaque; in the right one only (3, 1) is clear.
        const bool clear = x < 2 ? !(x == 0 && y == 0) : (x == 3 && y == 1);
        return entry(x < 2 ? 90 : 130, clear ? 0 : 255);
    });
    struct Case {
        const char* label;
        Rgba source;
        bool alpha;
        Level0 level0;
        std::optional<uint64_t> compared;  // nothing: not measured
        bool same;                         // the figures are 0
        uint64_t largest_full = kLargestFullPicture;
    };
    const Bytes flat_level{40, 40};
    const Bytes block_level{40, 41, 42, 43};
    // The right size, but the two upper entries have changed places, so the source is measured and
    // its figure must not be 0.
    const Bytes swapped_level{41, 40, 42, 43};
    // The left block reduces to index 255, the hole, and the right one to 130, so 1 of the 2
    // pixels is compared.
    const Bytes cutout_level{255, 130};
    const Bytes three_times{40, 40};
    // The factors 2 and 4 are measured. A factor of 3 is not, nor is the last source, whose 32
    // pixels exceed its limit of 16.
    const std::vector<Case> cases = {
        {"a flat colour, 4 times", flat(8, 4, 40), false, {flat_level, 2, 1}, 2, true},
        {"blocks of palette colours, 2 times", blocks, false, {block_level, 2, 2}, 4, true},
        {"the same against other indices", blocks, false, {swapped_level, 2, 2}, 4, false},
        {"a cutout, 2 times", cutout, true, {cutout_level, 2, 1}, 1, true},
        {"3 times is no scale factor", flat(6, 3, 40), false, {three_times, 2, 1}, {}, false},
        {"too large to be read whole", flat(8, 4, 40), false, {flat_level, 2, 1}, {}, false, 16},
    };
    // TGA and PNG have separate readers, yet must give the same figures, and the same notes apart
    // from the name.
    for (const Kind kind : {Kind::tga, Kind::png}) {
        const char* name = kind == Kind::png ? "PNG" : "TGA";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.label);
            const Bytes file =
                kind == Kind::png ? png_of(c.source, c.alpha) : tga_of(c.source, c.alpha);
            const Shown shown = show_file(kind, file, c.level0, false, c.largest_full);
            // The division leaves no remainder in these cases: 8 / 2 = 4, 4 / 2 = 2 and 6 / 2 = 3.
            const uint32_t factor = c.source.width / c.level0.width;
            const std::string sizes = std::string(name) + " is " + std::to_string(c.source.width) +
                                      "x" + std::to_string(c.source.height);
            const std::string wal =
                std::to_string(c.level0.width) + "x" + std::to_string(c.level0.height);
            ASSERT_FALSE(shown.picture.notes.empty());
            if (!c.compared) {
                EXPECT_FALSE(shown.picture.difference.has_value());
                // The scale stays 1 for a source that is not measured, even for the one 4 times
                // the WAL's size.
                EXPECT_EQ(shown.picture.scale, 1u);
                // Two wordings: 8x4 against 2x1 is still named a high-resolution source, 4 times
                // the WAL's size, while 6x3 is reported as a plain mismatch.
                const std::string expected =
                    c.source.width % c.level0.width == 0 && factor != 3
                        ? sizes + ", " + std::to_string(factor) + " times the WAL's " + wal +
                              " (a high-resolution source): colour error not measured"
                        : sizes + " but WAL is " + wal + ": colour error not measured";
                // Only the first note is compared, as a source over the limit can have further
                // ones.
                EXPECT_EQ(shown.picture.notes[0], expected);
                continue;
            }
            EXPECT_EQ(shown.picture.notes,
                      std::vector<std::string>{
                          sizes + ", " + std::to_string(factor) + " times the WAL's " + wal +
                          " (a high-resolution source): colour error "
                          "measured against the " +
                          name + " reduced " + std::to_string(factor) + " times"});
            EXPECT_EQ(shown.picture.scale, factor);
            ASSERT_TRUE(shown.picture.difference.has_value());
            EXPECT_EQ(shown.picture.difference->compared, *c.compared);
            // Checked both ways: a match must come out as exactly 0, and the swapped entries must
            // not.
            EXPECT_EQ(shown.picture.difference->delta_e == 0.0, c.same);
            // The picture is the source itself, in full.
            ASSERT_TRUE(shown.png.ok) << shown.png.problem;
            EXPECT_EQ(shown.png.width, c.source.width);
        }
    }
}

// -compare makes a scaled source's level 0 from the source reduced, at the WAL's size.
TEST(ScaledSourcePicture, ModesAreMadeFromTheSourceReduced) {
    TempFolder folder;
    const auto path = folder.write("source.png", png_of(flat(8, 4, 40), false));
    const SourceFile load =
        load_source(*kind_of_file(path.string()), path.string(), SourceReading::conversion);
    const ColorMatcher rgb(builtin_q2_palette);
    const PerceptualMatcher perceptual(builtin_q2_palette);
    BufferSink sink;
    PngCompressor compressor;
    const std::string output = folder.path().string();
    PictureFolder pictures(output, sink, compressor);
    const LevelModes every = every_level_mode();
    const PreviewSource source = read_decoded_source(load, false);
    // 8 x 4 pixels reduced 4 times leave 2 x 1, the size each mode's level should have.
    const auto reduced = reduced_source(*converted_picture(source), 4);
    ASSERT_TRUE(reduced.has_value());
    // One slot for each mode, filled by mode number in the callback, so the order of the calls
    // does not matter.
    std::vector<std::vector<uint8_t>> made(std::size(kLevelModes));
    const ModePictures modes = make_mode_pictures(
        *reduced->reduced, reduced->rule, "PNG", "level", ModeMatchers{rgb, perceptual, every},
        pictures, [&made](size_t mode, std::span<const uint8_t> level0) {
            // Copied, since the levels are measured after make_mode_pictures has returned. at()
            // throws on a mode number out of range.
            made.at(mode).assign(level0.begin(), level0.end());
        });
    EXPECT_FALSE(modes.note.has_value());
    ASSERT_EQ(modes.levels.size(), std::size(kLevelModes));
    // These are views into `made`, which has to stay unchanged until the figures are taken.
    const std::vector<std::span<const uint8_t>> levels(made.begin(), made.end());
    const ShownRows& rows = reduced->rows;
    // Measures each mode's level against the same reduced rows. figures[i] belongs to mode i, the
    // order in which modes.levels is read below.
    const std::vector<PictureDifference> figures =
        level_differences([&rows](uint32_t y, uint8_t* rgba) { rows.row(y, 4, rgba); },
                          rows.transparent, levels, rows.width, rows.height, builtin_q2_palette);
    for (size_t i = 0; i < modes.levels.size(); ++i) {
        const ModeLevel& level = modes.levels[i];
        SCOPED_TRACE(level.mode->name);
        ASSERT_TRUE(level.picture.has_value());
        EXPECT_EQ(level.picture->width, 2u);
        EXPECT_EQ(level.picture->height, 1u);
        EXPECT_EQ(figures[i].compared, 2u);
        // The source is exactly palette entry 40, so no mode has anything to approximate and each
        // must reach 0.
        EXPECT_EQ(figures[i].delta_e, 0.0);
        const WrittenPng png = read_written_png(read_file(folder.path() / level.picture->file));
        ASSERT_TRUE(png.ok) << png.problem;
        EXPECT_EQ(png.width, 2u);
    }
    EXPECT_EQ(sink.text(Stream::err), "");
}

// With -indexed a colour-mapped TGA is shown and measured as the converter reads it, by its
// indices; without, it is not shown, as before.
TEST(IndexedTgaPicture, IsShownByItsIndicesWithIndexed) {
    std::vector<std::vector<uint8_t>> entries;
    for (size_t i = 0; i < 256; ++i) {
        const uint8_t* rgb = &builtin_q2_palette[i * 3];
        // Entries of the colour map are stored blue, green, red, like the pixels of a TGA.
        entries.push_back({rgb[2], rgb[1], rgb[0]});
    }
    // Bottom row first: 1 and 255 at the bottom, 2 and 1 at the top.
    const Bytes file = tga_bytes(colormap_tga(2, 2, 24, entries, {1, 255, 2, 1}));
    // Level 0 has its top row first, so the file's two rows change places.
    const Bytes level0 = {2, 1, 1, 255};
    // Level 0 has the right size, so the refusal is due to the image type alone.
    const Shown plain = show_file(Kind::tga, file, Level0{level0, 2, 2});
    EXPECT_EQ(plain.picture.notes,
              std::vector<std::string>{"TGA not shown: TGA image type 1 is not shown"});
    const Shown indexed = show_file(Kind::tga, file, Level0{level0, 2, 2}, true);
    EXPECT_EQ(indexed.picture.notes, std::vector<std::string>{});
    EXPECT_TRUE(indexed.picture.indexed);
    ASSERT_TRUE(indexed.png.ok) << indexed.png.problem;
    const Bytes& shown = png_rgba(indexed.png);
    ASSERT_EQ(shown.size(), 16u);
    // Three pixels are compared in full. Of the fourth, the hole, just the alpha is looked at,
    // because the colour of a clear pixel is not kept.
    EXPECT_EQ(Bytes(shown.begin(), shown.begin() + 12), [] {
        Bytes p;
        for (const uint8_t i : {2, 1, 1}) {
            const Bytes px = entry(i);
            p.insert(p.end(), px.begin(), px.end());
        }
        return p;
    }());
    EXPECT_EQ(shown[15], 0);  // index 255: the hole
    ASSERT_TRUE(indexed.picture.difference.has_value());
    // The hole is in both pictures and is left out of the count.
    EXPECT_EQ(indexed.picture.difference->compared, 3u);
    EXPECT_EQ(indexed.picture.difference->delta_e, 0.0);
}
