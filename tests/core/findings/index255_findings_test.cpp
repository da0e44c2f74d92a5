// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/findings/index255_findings.h"

#include <gtest/gtest.h>

#include "core/palette/palette.h"
#include "support/tga_builder.h"
#include "support/wal_builder.h"

using namespace walsmith;

namespace {

const uint8_t* const kCutoutColour = &builtin_q2_palette[kCutoutIndex * 3];
// Grey (107, 107, 107), entry 7 of the Quake II palette: far from entry 255.
constexpr uint8_t kGrey = 107;

// An 8x8 picture of entry 255's colour; at 32 bits with its left `holes` columns
// transparent, and in grey where `grey(x)`.
template <typename Grey>
std::vector<uint8_t> red_tga(uint16_t side, bool alpha, uint32_t holes, Grey&& grey) {
    TgaImage image{tga_header(kTgaTrueColor, side, side, alpha ? 32 : 24), {}, {}, {}};
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            if (grey(x)) {
                image.data.insert(image.data.end(), 3, kGrey);
            } else {
                image.data.insert(image.data.end(),
                                  {kCutoutColour[2], kCutoutColour[1], kCutoutColour[0]});
            }
            if (alpha) {
                image.data.push_back(x < holes ? 0 : 255);
            }
        }
    }
    return tga_bytes(image);
}

std::vector<uint8_t> red_tga(uint16_t side, bool alpha, uint32_t holes) {
    return red_tga(side, alpha, holes, [](uint32_t) { return false; });
}

// What the checks are given: a texture of the tree "textures", its folder's textureinfo.ini.
struct Fixture {
    ConversionSettings settings;
    ColorMatcher matcher{builtin_q2_palette};
    std::string textures = "textures";
    FolderIni ini{"textures/base", std::nullopt};

    ConversionContext context() const { return {settings, matcher, textures}; }
    CheckedSource source(std::span<const uint8_t> bytes) const {
        return {"textures/base/wall.tga", kind_of_file(".tga"), bytes, ini};
    }
};

IniFile ini_of(const std::string& text) {
    return parse_ini(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A WAL of `side` x `side` whose every pixel at every level is `index`.
std::vector<uint8_t> flat_wal(uint32_t side, uint8_t index) {
    const WalHeader header = wal_test_header("base/wall", side, side);
    const auto sizes = mip_level_sizes(side, side);
    return wal_bytes(
        header, std::vector<uint8_t>(static_cast<size_t>(sizes[0] + sizes[1] + sizes[2] + sizes[3]),
                                     index));
}

WalView view_of(const std::vector<uint8_t>& wal) {
    return *parse_wal(wal).view;
}

}  // namespace

// Before a first conversion: the default search gives entry 255's own colour 255 at every
// level; a cutout's transparent pixels are holes and its opaque ones of that colour are
// colour; a section's Dither= and -reserve255 keep 255 for holes; a picture the conversion
// refuses, or one past the check's size, tells nothing.
TEST(Index255Findings, ConvertedSourcesTellHolesFromColour) {
    Fixture fixture;
    const std::vector<uint8_t> opaque = red_tga(8, false, 0);
    const auto all = converted_index255_use(fixture.source(opaque), fixture.context());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->colour, (std::array<uint64_t, kMipLevels>{64, 16, 4, 1}));
    EXPECT_EQ(all->holes, (std::array<uint64_t, kMipLevels>{}));
    EXPECT_EQ(all->pixels, (std::array<uint64_t, kMipLevels>{64, 16, 4, 1}));

    // Half holes, half the colour: the levels below keep the holes of the left half, and the
    // last, of two holes and two opaque pixels, is a hole.
    const std::vector<uint8_t> cutout = red_tga(8, true, 4);
    const auto half = converted_index255_use(fixture.source(cutout), fixture.context());
    ASSERT_TRUE(half);
    EXPECT_EQ(half->holes, (std::array<uint64_t, kMipLevels>{32, 8, 2, 1}));
    EXPECT_EQ(half->colour, (std::array<uint64_t, kMipLevels>{32, 8, 2, 0}));

    // Holes beside grey: no colour at all.
    const std::vector<uint8_t> grate = red_tga(8, true, 4, [](uint32_t) { return true; });
    const auto holes = converted_index255_use(fixture.source(grate), fixture.context());
    ASSERT_TRUE(holes);
    EXPECT_FALSE(holes->has_colour());
    EXPECT_EQ(holes->holes[0], 32u);

    fixture.ini.ini = ini_of("[wall]\nDither=50\n");
    const auto dithered = converted_index255_use(fixture.source(opaque), fixture.context());
    ASSERT_TRUE(dithered);
    EXPECT_FALSE(dithered->has_colour());
    fixture.ini.ini.reset();
    fixture.settings.reserve255 = true;
    EXPECT_FALSE(converted_index255_use(fixture.source(opaque), fixture.context())->has_colour());

    // Past 8192 x 8192 pixels the check converts nothing, whatever the colours.
    TgaImage huge{tga_header(kTgaTrueColorRle, 8192, 8193, 24), {}, {}, {}};
    for (uint64_t left = uint64_t{8192} * 8193; left > 0; left -= std::min<uint64_t>(left, 128)) {
        append_run(huge.data, static_cast<unsigned>(std::min<uint64_t>(left, 128)),
                   {kCutoutColour[2], kCutoutColour[1], kCutoutColour[0]});
    }
    const std::vector<uint8_t> huge_bytes = tga_bytes(huge);
    EXPECT_FALSE(converted_index255_use(fixture.source(huge_bytes), fixture.context()));

    const std::string broken = "not a PNG";
    const CheckedSource png{
        "textures/base/wall.png", kind_of_file(".png"),
        std::span(reinterpret_cast<const uint8_t*>(broken.data()), broken.size()), fixture.ini};
    EXPECT_FALSE(converted_index255_use(png, fixture.context()));
}

// From a WAL: its 255s are holes where the source converts to holes, colour elsewhere, at
// every level; a WAL without 255 needs no conversion; one of other sides than the source
// converts to is not compared, and a source with Scale= in its section converts to its WAL's.
TEST(Index255Findings, WalsAreReadByTheHolesOfTheirSource) {
    Fixture fixture;
    const std::vector<uint8_t> cutout = red_tga(8, true, 4);
    const std::vector<uint8_t> wal = flat_wal(8, kCutoutIndex);
    const auto use = wal_index255_use(view_of(wal), fixture.source(cutout), fixture.context());
    ASSERT_TRUE(use);
    EXPECT_EQ(use->holes, (std::array<uint64_t, kMipLevels>{32, 8, 2, 1}));
    EXPECT_EQ(use->colour, (std::array<uint64_t, kMipLevels>{32, 8, 2, 0}));

    // No 255: nothing to tell apart, even from a source that does not convert.
    const std::vector<uint8_t> clean = flat_wal(8, 7);
    const auto none = wal_index255_use(view_of(clean), fixture.source({}), fixture.context());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_colour());
    EXPECT_EQ(none->pixels[0], 64u);

    const std::vector<uint8_t> large = red_tga(16, true, 5);
    EXPECT_FALSE(wal_index255_use(view_of(wal), fixture.source(large), fixture.context()));
    fixture.ini.ini = ini_of("[wall]\nScale=2\n");
    const auto scaled = wal_index255_use(view_of(wal), fixture.source(large), fixture.context());
    ASSERT_TRUE(scaled);
    // Reduced, a block of two holes and two opaque pixels stays opaque: two columns of holes.
    EXPECT_EQ(scaled->holes[0], 16u);
    EXPECT_EQ(scaled->colour[0], 48u);
}

// The finding says how many pixels, at level 0 and below, that GL engines draw them as holes
// and what keeps 255 for holes; none for a texture whose 255s are all holes.
TEST(Index255Findings, TheFindingCountsThePixelsAndNamesTheRemedy) {
    const auto use_of = [](uint64_t level0, uint64_t mips) {
        Index255Use use;
        use.pixels = {4096, 1024, 256, 64};
        use.holes = {100, 25, 6, 1};
        use.colour = {level0, mips, 0, 0};
        return use;
    };
    const std::string remedy =
        ": GL engines draw them as holes; convert it %swith -reserve255 or -perceptual, which keep "
        "index 255 for transparent pixels";
    const auto with_remedy = [&](const std::string& text, const char* again) {
        const auto at = remedy.find("%s");
        return text + remedy.substr(0, at) + again + remedy.substr(at + 2);
    };
    const Index255Origin wal;
    const Index255Origin png{true, "walsmith -png", "PNG"};
    struct Case {
        const char* what;
        Index255Use use;
        Index255Origin origin;
        std::string text;  // empty: no finding
    };
    const std::vector<Case> cases = {
        {"holes alone", use_of(0, 0), wal, ""},
        {"level 0", use_of(12, 0), wal,
         with_remedy("12 of the 4096 pixels of level 0 have index 255 where the TGA is opaque",
                     "again ")},
        {"and the mips", use_of(12, 3), wal,
         with_remedy("12 of the 4096 pixels of level 0, and 3 of the mip levels, have index 255 "
                     "where the TGA is opaque",
                     "again ")},
        {"one mip pixel", use_of(0, 1), wal,
         with_remedy("1 pixel of the mip levels (none of level 0) has index 255 where the TGA "
                     "is opaque",
                     "again ")},
        {"before a conversion", use_of(0, 5), png,
         with_remedy("a conversion with walsmith -png gives index 255 to 5 pixels of the mip "
                     "levels (none of level 0) where it is opaque",
                     "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Finding> findings;
        check_index255("textures/a.wal", c.use, c.origin, findings);
        if (c.text.empty()) {
            EXPECT_TRUE(findings.empty());
            continue;
        }
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].code, FindingCode::opaque_index_255);
        EXPECT_EQ(findings[0].path, "textures/a.wal");
        EXPECT_EQ(findings[0].text, c.text);
    }
    EXPECT_EQ(finding_kind(FindingCode::opaque_index_255).level, FindingLevel::warning);
    EXPECT_TRUE(finding_kind(FindingCode::opaque_index_255).needs_palette);
}
