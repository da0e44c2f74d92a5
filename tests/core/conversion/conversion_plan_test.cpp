// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/conversion/conversion_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/png/png_file.h"
#include "formats/wal/wal_header.h"
#include "support/palette_fixtures.h"
#include "support/png_builder.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// The test folder lies below the textures folder, so texture names come out as "e1u1/" and the
// file's stem.
const std::string kTextures = "game/textures";
const std::string kFolder = "game/textures/e1u1";

// Messages as they come out, each stream's stretch of lines after the name of the stream.
class TaggedSink final : public MessageSink {
  public:
    // The tag is put before each call's text, not before each line. A replayed stretch of several
    // lines gets one tag and a change of stream starts a new one, so the order across both streams
    // can be checked in a single string.
    void out(std::string_view text) override { tagged_ += "out: " + std::string(text); }
    void err(std::string_view text) override { tagged_ += "err: " + std::string(text); }
    const std::string& text() const { return tagged_; }

  private:
    std::string tagged_;
};

std::string tagged(const BufferSink& messages) {
    TaggedSink sink;
    messages.replay(sink);
    return sink.text();
}

FolderIni folder_ini(const std::string& text) {
    return {kFolder, parse_ini({reinterpret_cast<const uint8_t*>(text.data()), text.size()})};
}

// Reads up to the first zero byte, so the field needs one within its 32 bytes. Names put in by
// make_wal_header have it, as at most 31 characters are copied.
std::string stored(const std::array<char, 32>& field) {
    return std::string(field.data());
}

// A plan of `bytes`, of the kind its name's extension tells, under the grey palette, whose entry i
// is (i, i, i).
ConversionPlan plan(const std::string& name, Bytes bytes, const ConversionSettings& settings,
                    const FolderIni& ini = {kFolder, {}}) {
    static const ColorMatcher matcher(grey_ramp_palette());
    const std::string path = kFolder + "/" + name;
    const ConversionContext context{settings, matcher, kTextures};
    return plan_conversion({path, kind_of_file(name), std::move(bytes)},
                           path.substr(0, path.rfind('.')) + ".wal", ini, context);
}

}  // namespace

// A listed texture with -wal_json and -q2flags: the matched section's lines first, then the
// sidecar with the numbers as written, a header with the Quake II bits alone, and the WAL's
// line once it is written.
TEST(ConversionPlan, ListedTextureWithItsSidecarAndHeader) {
    ConversionSettings settings;
    settings.wal_json = true;
    settings.q2_flags = true;
    const FolderIni ini =
        folder_ini("[wall]\nFlags=1025\nContents=65\nValue=7\nAnimation=e1u1/next\n");
    const ConversionPlan wall =
        plan("wall.tga", tga_bytes(solid_tga(2, 2, {10, 10, 10})), settings, ini);

    EXPECT_EQ(tagged(wall.messages),
              "out: Matched [wall] in game/textures/e1u1/textureinfo.ini\n"
              "  -> Flags = 1025\n  -> Contents = 65\n  -> Value = 7\n"
              "  -> Animation = e1u1/next\n");
    EXPECT_TRUE(wall.ini_read);
    ASSERT_TRUE(wall.converts);
    ASSERT_TRUE(wall.sidecar);
    EXPECT_EQ(wall.sidecar->path, "game/textures/e1u1/wall.wal_json");
    EXPECT_EQ(wall.sidecar->text,
              "{\n  \"flags\": 1025,\n  \"contents\": 65,\n  \"value\": 7,\n"
              "  \"animation\": \"e1u1/next\"\n}\n");
    EXPECT_EQ(wall.wal_path, "game/textures/e1u1/wall.wal");
    EXPECT_EQ(stored(wall.header.name), "e1u1/wall");
    EXPECT_EQ(stored(wall.header.anim_name), "e1u1/next");
    EXPECT_EQ(wall.header.width, 2u);
    EXPECT_EQ(wall.header.height, 2u);
    EXPECT_EQ(wall.header.flags, 1u);
    EXPECT_EQ(wall.header.contents, 1u);
    EXPECT_EQ(wall.header.value, 7u);
    EXPECT_EQ(wall.header.mip_offsets, (std::array<uint32_t, 4>{100, 104, 105, 105}));
    ASSERT_TRUE(wall.levels);
    EXPECT_EQ((*wall.levels)[0], Bytes(4, 10));
    EXPECT_EQ((*wall.levels)[1].size(), 1u);
    EXPECT_EQ((*wall.levels)[2].size(), 0u);
    EXPECT_EQ((*wall.levels)[3].size(), 0u);
    EXPECT_EQ(tagged(wall.converted),
              "out: Converted game/textures/e1u1/wall.tga -> game/textures/e1u1/wall.wal\n");
}

// Names cut to 31 characters are told of after the WAL is written, the texture's before its
// next frame's, both before the line that it was converted.
TEST(ConversionPlan, CutNamesAreToldOnceTheWalIsWritten) {
    const std::string name(40, 'n');
    const std::string next(35, 'x');
    const ConversionPlan plan_of_long =
        plan(name + ".tga", tga_bytes(solid_tga(1, 1, {3, 3, 3})), {}, {kFolder, parse_ini({})});
    ASSERT_TRUE(plan_of_long.converts);
    const std::string path = kFolder + "/" + name;
    EXPECT_EQ(tagged(plan_of_long.converted),
              "err: Warning: " + path + ".tga: texture name 'e1u1/" + name +
                  "' is longer than 31 characters; stored as 'e1u1/" + name.substr(0, 26) +
                  "'\nout: Converted " + path + ".tga -> " + path + ".wal\n");

    const FolderIni ini = folder_ini("[wall]\nAnimation=" + next + "\n");
    const ConversionPlan plan_of_next =
        plan("wall.tga", tga_bytes(solid_tga(1, 1, {3, 3, 3})), {}, ini);
    ASSERT_TRUE(plan_of_next.converts);
    EXPECT_FALSE(plan_of_next.sidecar);
    EXPECT_EQ(tagged(plan_of_next.converted),
              "err: Warning: " + kFolder + "/wall.tga: next frame '" + next +
                  "' is longer than 31 characters; stored as '" + next.substr(0, 31) +
                  "'\nout: Converted " + kFolder + "/wall.tga -> " + kFolder + "/wall.wal\n");
}

// What the rules refuse plans no file and prints no more than the refusal.
TEST(ConversionPlan, RefusalsPlanNothingToWrite) {
    ConversionSettings only_alpha;
    only_alpha.alpha.only = true;
    ConversionSettings power_of_two;
    power_of_two.power_of_two = true;
    ConversionSettings only_ini;
    only_ini.only_ini = true;
    ConversionSettings scaled;
    scaled.scale = 2;
    TgaImage mapped;
    mapped.header = tga_header(kTgaColorMapped, 1, 1, 8);
    mapped.header.colormap_type = 1;
    mapped.header.colormap_length = 1;
    mapped.header.colormap_entry_size = 24;
    mapped.colormap = {1, 2, 3};
    mapped.data = {0};
    TgaImage sixteen;
    sixteen.header = tga_header(kTgaTrueColor, 1, 1, 16);
    sixteen.data = {0, 0};
    const Bytes rgb3x3 = tga_bytes(solid_tga(3, 3, {9, 9, 9}));
    const std::string p = kFolder + "/t.";
    struct Case {
        const char* what;
        const char* name;
        Bytes bytes;
        ConversionSettings settings;
        std::string messages;
        bool ini_read = false;
    };
    const std::vector<Case> cases = {
        {"-onlyalpha, no alpha", "t.tga", rgb3x3, only_alpha, ""},
        {"-powerof2", "t.tga", rgb3x3, power_of_two,
         "err: Skipping " + p + "tga (dimensions 3x3 not power-of-two)\n"},
        {"-onlyini, not listed", "t.tga", rgb3x3, only_ini, "", true},
        {"-scale 2 of odd sides", "t.tga", rgb3x3, scaled,
         "err: Skipping " + p + "tga (dimensions 3x3 are not multiples of the scale 2)\n", true},
        {"colour-mapped without -indexed", "t.tga", tga_bytes(mapped), {}, ""},
        {"16 bits a pixel",
         "t.tga",
         tga_bytes(sixteen),
         {},
         "err: Skipping " + p + "tga (TGA must be 24-bit RGB or 32-bit RGBA)\n"},
        {"a damaged PNG",
         "t.png",
         Bytes{'n', 'o', 't'},
         {},
         "err: Error: " + p + "png: " + png_fault_reason(PngFault::bad_signature) + "\n"},
    };
    const FolderIni ini = folder_ini("[other]\nValue=1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ConversionPlan refused = plan(c.name, c.bytes, c.settings, ini);
        EXPECT_FALSE(refused.converts);
        EXPECT_EQ(tagged(refused.messages), c.messages);
        EXPECT_EQ(refused.ini_read, c.ini_read);
        EXPECT_FALSE(refused.sidecar);
        EXPECT_FALSE(refused.levels);
        EXPECT_EQ(tagged(refused.converted), "");
    }
}

// A PNG plans the WAL of the TGA of its pixels, byte for byte.
TEST(ConversionPlan, APngPlansTheWalOfItsTga) {
    PngPicture picture;
    picture.width = 2;
    picture.height = 1;
    picture.samples = {10, 20, 30, 40, 50, 60};  // red, green, blue; top row first
    TgaImage tga = solid_tga(2, 1, {30, 20, 10});
    tga.data = {30, 20, 10, 60, 50, 40};  // blue, green, red
    const ConversionPlan from_png = plan("t.png", png_bytes(picture), {});
    const ConversionPlan from_tga = plan("t.tga", tga_bytes(tga), {});
    ASSERT_TRUE(from_png.converts);
    ASSERT_TRUE(from_tga.converts);
    EXPECT_EQ(serialize_wal_header(from_png.header), serialize_wal_header(from_tga.header));
    EXPECT_EQ(from_png.levels, from_tga.levels);
}

// A picture its caller decoded plans as its file does: the same rule, header, levels and
// messages, with holes, by the indices of a colour-mapped TGA, and reduced by -scale.
TEST(ConversionPlan, ADecodedPictureAsItsFile) {
    TgaImage holes = solid_tga(4, 4, {200, 100, 50, 255});
    for (size_t i = 3; i < holes.data.size(); i += 16) {
        holes.data[i] = 0;
    }
    // Index 200 of the palette repeats the grey of 90, which the nearest colour gives as 90:
    // only a pixel read by its index keeps 200.
    Palette palette = grey_ramp_palette();
    set_entry(palette, 200, 90, 90, 90);
    TgaImage mapped;
    mapped.header = tga_header(kTgaColorMapped, 2, 2, 8);
    mapped.header.colormap_type = 1;
    mapped.header.colormap_length = 201;
    mapped.header.colormap_entry_size = 24;
    mapped.colormap.assign(201 * 3, 0);
    std::fill_n(mapped.colormap.begin() + 200 * 3, 3, uint8_t{90});
    mapped.data = {0, 200, 200, 0};
    ConversionSettings indexed;
    indexed.indexed = true;
    ConversionSettings scaled;
    scaled.scale = 2;
    struct Case {
        const char* what;
        Bytes bytes;
        ConversionSettings settings;
    };
    const std::vector<Case> cases = {
        {"32 bits with holes", tga_bytes(holes), {}},
        {"colour-mapped with -indexed", tga_bytes(mapped), indexed},
        {"-scale 2", tga_bytes(solid_tga(4, 4, {7, 8, 9})), scaled},
    };
    const ColorMatcher matcher(palette);
    const std::string path = kFolder + "/t.tga";
    const FolderIni ini{kFolder, {}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ConversionContext context{c.settings, matcher, kTextures};
        BufferSink sink;
        const SourceKind& tga = *kind_of_file(path);
        const auto image = tga.decode(path, c.bytes, nullptr, c.settings.indexed, sink).image;
        ASSERT_TRUE(image.has_value());
        const ConversionPlan decoded = plan_conversion(path, *image, ini, context);
        const ConversionPlan file = plan_conversion(path, tga, c.bytes, ini, context);
        ASSERT_TRUE(file.converts);
        EXPECT_EQ(decoded.converts, file.converts);
        EXPECT_EQ(decoded.rule, file.rule);
        EXPECT_EQ(serialize_wal_header(decoded.header), serialize_wal_header(file.header));
        EXPECT_EQ(decoded.levels, file.levels);
        EXPECT_EQ(tagged(decoded.messages), tagged(file.messages));
    }
}
