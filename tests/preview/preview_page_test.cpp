// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/preview_page.h"

#include <gtest/gtest.h>

using namespace walsmith;

// One scale is worked out from level 0 and applied to all levels of the row, so a smaller mip is
// drawn smaller instead of being stretched to the same size.
TEST(PreviewPage, ScalesEachRowSoMipsKeepTheirProportions) {
    struct Case {
        uint32_t side;  // of level 0
        uint32_t level0_shown;
        uint32_t level1_shown;
        uint32_t level3_shown;
    };
    // Enlarging uses whole factors that keep level 0 within 128: 48 can double to 96, but tripling
    // would give 144. A side of 100 cannot double, so it stays. Reduction starts above 256: 1024
    // is divided by 4, which takes level 3 from 128 to 32.
    const std::vector<Case> cases = {
        {1, 128, 1, 1},      // a level of 0 pixels is never drawn; 1 is the floor
        {16, 128, 64, 16},   // enlarged by 8
        {48, 96, 48, 12},    // enlarged by 2
        {100, 100, 50, 12},  // as it is
        {256, 256, 128, 32}, {1024, 256, 128, 32},  // reduced to fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        PreviewRow row;
        WalHeader header;
        header.width = header.height = c.side;
        row.wal_header = header;
        const RowScale scale = row_scale(row);
        EXPECT_EQ(shown_side(c.side, scale), c.level0_shown);
        // Each level halves the side, rounding down. For a side of 1 this passes 0, and shown_side
        // must still return 1.
        EXPECT_EQ(shown_side(c.side >> 1, scale), c.level1_shown);
        EXPECT_EQ(shown_side(c.side >> 3, scale), c.level3_shown);
    }
}

TEST(PreviewPage, WritesOneEscapedRowPerTextureInWalkOrder) {
    PreviewRow first;
    first.number = 1;
    // Holds the four characters <, >, & and the double quote, which would break the markup or end
    // an attribute early if written as they are.
    first.name = "odd/<b>&\"name\".tga";
    first.notes = {"no WAL beside this TGA"};
    // This row has a source picture but neither a WAL header nor a colour error, so its error
    // attributes must be present and empty.
    first.tga_size = std::array<uint32_t, 2>{16, 16};
    first.source =
        PictureLink{"0001-odd__b___name_-tga.png", "0001-odd__b___name_-tga.png", 16, 16};
    PreviewRow second;
    second.number = 2;
    second.name = "big.tga";
    WalHeader header;
    header.width = header.height = 1024;
    // 0x408 is 1032 in decimal. The page must name the bit 0x8 as WARP and show the bit 0x400,
    // which has no name, in hex.
    header.flags = 0x408;
    header.contents = 0x20;
    header.value = 3;
    second.wal_header = header;
    second.levels[0] = PictureLink{"0002-big-wal0.png", "0002-big-wal0-thumb.png", 1024, 1024};
    // 1024 of 1048576 pixels is 0.098 percent, shown as 0.1%.
    second.cutout = 1024;
    second.level0_pixels = 1024 * 1024;
    // The mean appears twice: with four decimals in the row's attribute, 12.2600, and rounded to
    // one in the visible cell, 12.3.
    second.error = ColourError{1024 * 1024, 12.26, 40.5};

    const std::string page = render_page("q2 & co/baseq2", {first, second});
    const auto contains = [&](const std::string& text) {
        return page.find(text) != std::string::npos;
    };
    EXPECT_TRUE(contains("<title>walsmith preview: q2 &amp; co/baseq2</title>"));
    EXPECT_TRUE(
        contains("<tr data-walk=\"1\" data-name=\"odd/&lt;b&gt;&amp;&quot;name&quot;.tga\" "
                 "data-error=\"\" data-max=\"\">"));
    EXPECT_TRUE(contains("<div class=\"note\">no WAL beside this TGA</div>"));
    EXPECT_TRUE(
        contains("<tr data-walk=\"2\" data-name=\"big.tga\" data-error=\"12.2600\" "
                 "data-max=\"40.5000\">"));
    EXPECT_TRUE(contains("<div>flags 1032 <span class=\"bits\">WARP 0x400</span></div>"));
    EXPECT_TRUE(contains("<div>contents 32 <span class=\"bits\">WATER</span></div>"));
    EXPECT_TRUE(contains("<div>value 3</div>"));
    // The thumbnail is shown and links to the full picture.
    EXPECT_TRUE(
        contains("<a href=\"0002-big-wal0.png\"><img src=\"0002-big-wal0-thumb.png\" "
                 "width=\"256\" height=\"256\""));
    EXPECT_TRUE(contains("0.1%<div class=\"small\">1024 of 1048576</div>"));
    EXPECT_TRUE(contains("mean 12.3<div class=\"small\">max 40.5</div>"));
    // The rows must follow the order of the vector passed in.
    EXPECT_LT(page.find("data-walk=\"1\""), page.find("data-walk=\"2\""));
    // The checks above would still pass if a raw copy of the name stood elsewhere, so this
    // searches the whole page for one.
    EXPECT_EQ(page.find("<b>&"), std::string::npos);
}
