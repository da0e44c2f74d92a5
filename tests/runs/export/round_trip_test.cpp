// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/export/round_trip.h"

#include <gtest/gtest.h>

#include "support/palette_fixtures.h"
#include "support/wal_builder.h"

using namespace walsmith;

namespace {

// A 4x4 WAL: level 0 as given (top row first), the rest `mips`.
std::vector<uint8_t> small_wal(const std::vector<uint8_t>& level0, uint8_t mips) {
    std::vector<uint8_t> body(16 + 4 + 1, mips);  // 2x2 and 1x1 below; level 3 is empty
    std::copy(level0.begin(), level0.end(), body.begin());
    return wal_bytes(wal_test_header("t", 4, 4), body);
}

WalView view_of(const std::vector<uint8_t>& wal) {
    return *parse_wal(wal).view;
}

}  // namespace

// A palette that holds entry 255's colour at a lower index too reads an opaque 255 back as
// that index: only alpha gives level 0 back, so the export keeps it, and -opaque255, which
// loses level 0, says so; the mip levels of this WAL no reading makes.
TEST(RoundTrip, ALowerCopyOfEntry255LosesLevel0InItsColour) {
    Palette palette = grey_ramp_palette();
    set_entry(palette, 7, 255, 255, 255);
    const ColorMatcher matcher(palette);
    std::vector<uint8_t> level0(16, 100);
    level0[5] = 255;
    level0[10] = 255;
    const std::vector<uint8_t> wal = small_wal(level0, 100);

    const auto chosen = export_level0(view_of(wal), matcher, std::nullopt);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->cutout, CutoutMode::alpha);
    EXPECT_FALSE(chosen->trip.differs[0]);
    EXPECT_FALSE(chosen->trip.whole());
    EXPECT_FALSE(chosen->forced_loses);

    const auto forced = export_level0(view_of(wal), matcher, CutoutMode::opaque);
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->cutout, CutoutMode::opaque);
    EXPECT_TRUE(forced->trip.differs[0]);
    EXPECT_EQ(forced->trip.level0_pixels, 2u);
    EXPECT_FALSE(forced->forced_loses);  // alpha does not give it whole either
    EXPECT_EQ(forced->picture.header.pixel_depth, 24);
}

// Where one reading gives the WAL back whole the export takes it; a WAL without 255 in level
// 0 is written one way alone.
TEST(RoundTrip, TheReadingThatGivesTheWalBackIsTaken) {
    const ColorMatcher matcher(grey_ramp_palette());
    const Palette grey_ramp = grey_ramp_palette();
    const WalHeader header = wal_test_header("t", 4, 4);
    // A white 255 among greys, the colour rule's mips averaging it in.
    std::vector<uint8_t> dotted(16, 100);
    dotted[5] = 255;
    const std::vector<uint8_t> dot = wal_with_mips(header, dotted, grey_ramp, MipAlpha::colour);
    const auto opaque = export_level0(view_of(dot), matcher, std::nullopt);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->cutout, CutoutMode::opaque);
    EXPECT_TRUE(opaque->trip.whole());
    EXPECT_EQ(opaque->picture.header.pixel_depth, 24);

    // A cutout: 255 in its left half, whose mips keep holes by their share.
    std::vector<uint8_t> half(16, 100);
    for (size_t i = 0; i < half.size(); i += 4) {
        half[i] = half[i + 1] = 255;
    }
    const std::vector<uint8_t> cutout =
        wal_with_mips(header, half, grey_ramp, MipAlpha::transparent255);
    const auto alpha = export_level0(view_of(cutout), matcher, std::nullopt);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->cutout, CutoutMode::alpha);
    EXPECT_TRUE(alpha->trip.whole()) << round_trip_losses(alpha->trip);
    EXPECT_EQ(alpha->picture.header.pixel_depth, 32);
    const auto forced = export_level0(view_of(cutout), matcher, CutoutMode::opaque);
    ASSERT_TRUE(forced);
    EXPECT_FALSE(forced->trip.whole());
    EXPECT_TRUE(forced->forced_loses);

    const std::vector<uint8_t> grey = small_wal(std::vector<uint8_t>(16, 100), 7);
    const auto plain = export_level0(view_of(grey), matcher, CutoutMode::opaque);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->trip.differs, (std::array<bool, kMipLevels>{false, true, true, false}));
    EXPECT_FALSE(plain->forced_loses);
}

TEST(RoundTrip, TheWarningSaysWhatDiffers) {
    const auto trip = [](std::array<bool, kMipLevels> differs, uint64_t pixels) {
        RoundTrip made;
        made.differs = differs;
        made.level0_pixels = pixels;
        return made;
    };
    struct Case {
        RoundTrip trip;
        std::string text;
    };
    const std::vector<Case> cases = {
        {trip({true, false, false, false}, 3),
         "level 0 differs in 3 pixels, whose colours the palette holds at a lower index too"},
        {trip({false, false, true, false}, 0), "mip level 2 differs"},
        {trip({false, true, false, true}, 0), "mip levels 1 and 3 differ"},
        {trip({true, true, true, true}, 1),
         "level 0 differs in 1 pixel, whose colour the palette holds at a lower index too; "
         "mip levels 1 to 3 differ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(round_trip_losses(c.trip), c.text);
    }
}
