// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/preview_page.h"

#include <gtest/gtest.h>

using namespace walsmith;

// Fills preview rows by hand, without reading or drawing a picture, and checks the HTML that
// render_page makes of them. A row can hold a WAL header, picture links, a difference, findings,
// notes and modes, and each test sets the parts it needs. The page checks search for exact
// fragments, so a change to the tags, the attribute order or the spacing has to be made here too.
// The first test calls row_scale and shown_side directly, the two that settle how large each level
// of a row is drawn.
TEST(PreviewPage, ScalesEachRowSoMipsKeepTheirProportions) {
    struct Case {
        uint32_t side;  // of level 0
        uint32_t level0_shown;
        uint32_t level1_shown;
        uint32_t level3_shown;
    };
    // In these cases a small level 0 grows by the largest whole factor that keeps it within 128:
    // 48 * 2 = 96, as 48 * 3 = 144 would be too much. 1024 is divided by 4 to reach 256, while 100
    // and 256 keep their size.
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
        // The lower levels use the scale found for level 0. A side of 48 >> 3 = 6 is shown as 6 *
        // 2 = 12, and 1 >> 1 = 0 is raised to 1.
        EXPECT_EQ(shown_side(c.side >> 1, scale), c.level1_shown);
        EXPECT_EQ(shown_side(c.side >> 3, scale), c.level3_shown);
    }
}

TEST(PreviewPage, WritesOneEscapedRowPerTextureInWalkOrder) {
    PreviewRow first;
    first.number = 1;
    // Holds the angle brackets, the ampersand and the double quote, which would end a text or an
    // attribute early if they were not escaped.
    first.name = "odd/<b>&\"name\".tga";
    first.notes = {"no WAL beside this TGA"};  // a note of any text
    first.tga_size = std::array<uint32_t, 2>{16, 16};
    first.source = PictureLink{"0001-odd__b___name_-tga.png", 16, 16, 0, 0, 16, 16};
    PreviewRow second;
    second.number = 2;
    second.name = "big.tga";
    WalHeader header;
    header.width = header.height = 1024;
    // 0x408 is 0x8, shown by its name WARP, and 0x400, shown as a hex number.
    header.flags = 0x408;
    header.contents = 0x20;
    header.value = 3;
    second.wal_header = header;
    second.levels[0] = PictureLink{"0002-big-wal.png", 1024, 1024, 0, 0, 1536, 1024};
    // After the file name come the part's width and height, its left and top position, and the
    // size of the whole sheet. Level 2 thus lies 1024 to the right and 512 down in a sheet of
    // 1536x1024.
    second.levels[2] = PictureLink{"0002-big-wal.png", 256, 256, 1024, 512, 1536, 1024};
    second.cutout = 1024;
    second.level0_pixels = 1024 * 1024;
    // The row's attributes carry these figures with four decimals, as 12.2600, and the visible
    // cell with two.
    second.difference = PictureDifference{1024 * 1024, 12.26, 4.25};

    const std::string page = render_page("q2 & co/baseq2", {first, second});
    const auto contains = [&](const std::string& text) {
        return page.find(text) != std::string::npos;
    };
    EXPECT_TRUE(contains("<title>walsmith preview: q2 &amp; co/baseq2</title>"));
    // The id is the name without its extension, each byte written as two hex digits: 6f, 64, 64
    // and 2f for the folder part. No character of a name can then break the id or a link to it.
    EXPECT_TRUE(
        contains("<tr data-walk=\"1\" data-name=\"odd/&lt;b&gt;&amp;&quot;name&quot;.tga\" "
                 "data-deltae=\"\" data-blurred=\"\" data-errors=\"0\" data-warnings=\"0\" "
                 "id=\"frame-6f64642f3c623e26226e616d6522\">"));
    EXPECT_TRUE(contains("<div class=\"note\">no WAL beside this TGA</div>"));
    EXPECT_TRUE(contains(
        "<td class=\"name\"><div class=\"name-text\"><b>odd/&lt;b&gt;&amp;&quot;name&quot;.tga</b>"
        "</div><div class=\"small\">TGA 16x16</div>"));
    EXPECT_TRUE(contains("<b>big.tga</b></div><div class=\"small\">WAL 1024x1024</div>"));
    EXPECT_TRUE(
        contains("<tr data-walk=\"2\" data-name=\"big.tga\" data-deltae=\"12.2600\" "
                 "data-blurred=\"4.2500\" data-errors=\"0\" data-warnings=\"0\" "
                 "id=\"frame-626967\">"));
    EXPECT_TRUE(contains("<div>flags 1032 <span class=\"bits\">WARP 0x400</span></div>"));
    EXPECT_TRUE(contains("<div>contents 32 <span class=\"bits\">WATER</span></div>"));
    EXPECT_TRUE(contains("<div>value 3</div>"));
    // A level is cut out of the sheet by a frame of its shown size, the sheet scaled as the
    // row and drawn smooth when reduced.
    EXPECT_TRUE(
        contains("<a href=\"0002-big-wal.png\"><span class=\"part\" style=\"width:256px;"
                 "height:256px\"><img src=\"0002-big-wal.png\" width=\"384\" height=\"256\" "
                 "alt=\"WAL level 0\" style=\"margin:-0px 0 0 -0px\" class=\"smooth\"></span></a>"
                 "<div class=\"small\">1024x1024</div>"));
    // Level 0 is shown at 1024 / 4 = 256, so everything in the row is divided by 4: the sheet
    // becomes 384x256 and level 2 a frame of 64. The margins pull the sheet up by 512 / 4 = 128
    // and left by 1024 / 4 = 256, which brings the level's corner into the frame.
    EXPECT_TRUE(
        contains("<span class=\"part\" style=\"width:64px;height:64px\"><img "
                 "src=\"0002-big-wal.png\" width=\"384\" height=\"256\" alt=\"WAL "
                 "level 2\" style=\"margin:-128px 0 0 -256px\" class=\"smooth\">"));
    // A whole picture is shown as it is; an enlarged one has square pixels.
    EXPECT_TRUE(
        contains("<a href=\"0001-odd__b___name_-tga.png\"><img "
                 "src=\"0001-odd__b___name_-tga.png\" width=\"128\" height=\"128\" "
                 "alt=\"TGA\"></a>"));
    // A WAL alone does not tell its holes from its colour.
    EXPECT_TRUE(
        contains("0.1%<div class=\"small\">1024 of&nbsp;1048576, holes and colour not told "
                 "apart</div>"));
    EXPECT_TRUE(contains("mean&nbsp;12.26<div class=\"small\">blurred&nbsp;4.25</div>"));
    // Levels 1 to 3 share a column, each with its size; a row without them has a dash.
    EXPECT_TRUE(contains("<th>WAL 0</th><th>WAL 1&ndash;3</th><th>Index 255</th>"));
    EXPECT_TRUE(
        contains("<td class=\"pic\"><div class=\"levels\"><div><a href=\"0002-big-wal.png\">"));
    EXPECT_TRUE(contains("alt=\"WAL level 2\""));
    EXPECT_TRUE(
        contains("alt=\"TGA\"></a><div class=\"small\">16x16</div></td><td "
                 "class=\"pic\">&mdash;</td><td class=\"pic\">&mdash;</td>"));
    EXPECT_LT(page.find("data-walk=\"1\""), page.find("data-walk=\"2\""));
    // The raw name contains this sequence, so a single unescaped use would match. The page's own
    // bold tag does not, as the names here begin with a letter.
    EXPECT_EQ(page.find("<b>&"), std::string::npos);
}

// Each row shows its findings as the checker words them, leaving out its own TGA's and WAL's
// path and naming any other file below the textures folder; the summary counts them by kind,
// in the checker's order of kinds.
TEST(PreviewPage, ShowsEachRowsFindingsAndCountsThemByKind) {
    // Has to be the folder passed to render_page plus textures, or the findings' paths would not
    // match the rows.
    const std::string textures = "q2/baseq2/textures/";
    PreviewRow first;
    first.number = 1;
    first.name = "walls/a_name_of_thirty_six_characters.tga";
    first.findings = {
        {FindingCode::name_too_long, textures + first.name, 0, "name \"x\" is <long>"},
        {FindingCode::wal_stale, textures + "walls/a_name_of_thirty_six_characters.wal", 0,
         "is older than its TGA"},
    };
    PreviewRow second;
    second.number = 2;
    second.name = "b.tga";
    // The file name is the row's own but the folder is not, so the path stays in the text: a path
    // is left out when all of it matches, not just its last part.
    second.findings = {{FindingCode::name_too_long, "elsewhere/b.tga", 0, "too long"},
                       {FindingCode::name_collision, textures + "b.tga", 0, "same stored name"}};
    second.notes = {"TGA not shown: TGA header is cut short"};
    PreviewRow clean;
    clean.number = 3;
    clean.name = "c.tga";

    const std::string page = render_page("q2/baseq2", {first, second, clean});
    const auto contains = [&](const std::string& text) {
        return page.find(text) != std::string::npos;
    };
    EXPECT_TRUE(
        contains("<div class=\"finding error\"><span class=\"level\">error</span> "
                 "<code>name-too-long</code> name &quot;x&quot; is &lt;long&gt;</div>"));
    EXPECT_TRUE(
        contains("<div class=\"finding warning\"><span class=\"level\">warning</span> "
                 "<code>wal-stale</code> is older than its TGA</div>"));
    EXPECT_TRUE(contains("<code>name-too-long</code> elsewhere/b.tga: too long</div>"));
    // An error beside a warning still gives the row the error class. The clean row has no class
    // attribute, which its check sees from the id following the counts directly.
    EXPECT_TRUE(contains("data-errors=\"1\" data-warnings=\"1\" class=\"has-error\" id="));
    EXPECT_TRUE(contains("data-errors=\"2\" data-warnings=\"0\" class=\"has-error\" id="));
    EXPECT_TRUE(contains("data-errors=\"0\" data-warnings=\"0\" id="));
    // Two name-too-long and one name-collision make 3 errors, and wal-stale is the warning. A row
    // with several findings counts once, hence 2 of 3 textures.
    EXPECT_TRUE(contains(
        "<p>Findings: 3 errors and 1 warning in 2 of 3 textures, as <code>walsmith-check</code> "
        "reports them; each is shown in its row.</p>"));
    EXPECT_TRUE(contains(
        "<tbody>\n"
        "<tr class=\"error\"><td class=\"level\">error</td><td><code>name-too-long</code></td>"
        "<td class=\"count\">2</td></tr>\n"
        "<tr class=\"error\"><td class=\"level\">error</td><td><code>name-collision</code></td>"
        "<td class=\"count\">1</td></tr>\n"
        "<tr class=\"warning\"><td class=\"level\">warning</td><td><code>wal-stale</code></td>"
        "<td class=\"count\">1</td></tr>\n"
        "</tbody>"));
    // Counts rows that have notes; a finding is not a note.
    EXPECT_TRUE(contains("<p class=\"note\">1 texture with notes on what could not be shown.</p>"));
    // The summary comes before the table.
    EXPECT_LT(page.find("id=\"summary\""), page.find("id=\"textures\""));

    const std::string quiet = render_page("q2/baseq2", {clean});
    EXPECT_NE(quiet.find("<p>No findings.</p>"), std::string::npos);
    // Without notes the line is left out, not written with a count of 0.
    EXPECT_EQ(quiet.find("with notes"), std::string::npos);
}

// The run's total is the mean of the rows' figures over the rows that have them (a row of
// nothing compared has none); a page of -compare gives each of its modes' too, and each row a
// line of its modes below it, or why it has none.
TEST(PreviewPage, TotalsTheRowsFiguresAndLinesUpTheModes) {
    // The gaps at 1 and 3 matter: they show that the page lists the modes it is given and not the
    // whole table.
    const LevelModes shown = {&kLevelModes[0], &kLevelModes[2], &kLevelModes[4]};
    PreviewRow first;
    first.number = 1;
    first.name = "a.tga";
    first.tga_size = std::array<uint32_t, 2>{4, 4};
    first.difference = PictureDifference{16, 2.0, 1.0};
    // Mode i gets a mean of i + 1 and a quarter of that when blurred: 1 and 0.25, 2 and 0.50, 3
    // and 0.75.
    for (size_t i = 0; i < shown.size(); ++i) {
        const double figure = static_cast<double>(i + 1);
        first.modes.push_back(
            {shown[i],
             PictureLink{"01/0001-a-" + std::string(shown[i]->word) + ".png", 4, 4, 0, 0, 4, 4},
             PictureDifference{16, figure, figure / 4}});
    }
    PreviewRow second;
    second.number = 2;
    second.name = "b.tga";
    second.difference = PictureDifference{16, 5.0, 3.0};
    second.modes_note = "the converter refuses this TGA";
    PreviewRow cut;
    cut.number = 3;
    cut.name = "holes.tga";
    cut.level0_pixels = 16;
    // No pixel compared out of the 16 in level 0 makes the cell say that all were cut out. The
    // zeros in it are not figures and must stay out of the totals.
    cut.difference = PictureDifference{};
    // A mode with neither picture nor figures shows a dash and is not counted in that mode's
    // total.
    cut.modes = {{&kLevelModes[0], std::nullopt, {}}};

    const std::string plain = render_page("q2", {first, second, cut});
    const std::string compare = render_page("q2", {first, second, cut}, PageKind::compare, shown);
    const auto line = [](const std::string& label, int textures, const char* figures) {
        return "<tr><td>" + label + "</td><td class=\"count\">" + std::to_string(textures) +
               "</td>" + figures + "</tr>\n";
    };
    // (2.0 + 5.0) / 2 = 3.50 and (1.0 + 3.0) / 2 = 2.00. Counting the cut-out row too would give 7
    // / 3 = 2.33 over 3 textures.
    const std::string wal =
        line("the WAL", 2, "<td class=\"count\">3.50</td><td class=\"count\">2.00</td>");
    for (const std::string* page : {&plain, &compare}) {
        EXPECT_NE(page->find(wal), std::string::npos);
        EXPECT_NE(page->find("<td class=\"measure\">none&nbsp;compared<div class=\"small\">all "
                             "cut out</div></td>"),
                  std::string::npos);
        EXPECT_NE(page->find("data-name=\"holes.tga\" data-deltae=\"\" data-blurred=\"\""),
                  std::string::npos);
        // The same last heading on both kinds of page: modes take a line below the row, not
        // further columns.
        EXPECT_NE(page->find("<th>&Delta;E2000</th></tr>"), std::string::npos);
    }
    // The rows carry modes here as well, but a page without PageKind::compare leaves them out.
    EXPECT_EQ(plain.find("walsmith</code> -perceptual"), std::string::npos);
    EXPECT_EQ(plain.find("class=\"modes\""), std::string::npos);
    EXPECT_NE(plain.find("<td class=\"num\">1</td>"), std::string::npos);

    // Only the first row has figures for its modes, so each total equals that row's own figure,
    // over 1 texture.
    const char* mode_totals[] = {
        "<td class=\"count\">1.00</td><td class=\"count\">0.25</td>",
        "<td class=\"count\">2.00</td><td class=\"count\">0.50</td>",
        "<td class=\"count\">3.00</td><td class=\"count\">0.75</td>",
    };
    size_t at = compare.find(wal);
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i]->name);
        const size_t next = compare.find(
            line(std::string("<code>walsmith</code> ") + shown[i]->name, 1, mode_totals[i]));
        EXPECT_GT(next, at);
        at = next;
    }
    // A mode the page does not show has no line.
    EXPECT_EQ(compare.find("<code>walsmith</code> -reserve255"), std::string::npos);
    // The number's cell spans the row and the line of modes under it, keeping the two together.
    EXPECT_NE(compare.find("<td class=\"num\" rowspan=\"2\">1</td>"), std::string::npos);
    EXPECT_NE(compare.find("<tr class=\"modes\"><td colspan=\"2\" class=\"small\">"),
              std::string::npos);
    EXPECT_NE(compare.find("<div><div class=\"small\"><b>-dither 50</b></div><a "
                           "href=\"01/0001-a-dither50.png\"><img src=\"01/0001-a-dither50.png\" "
                           "width=\"128\" height=\"128\" alt=\"level 0, -dither 50\"></a><div "
                           "class=\"small\">mean&nbsp;3.00<div class=\"small\">blurred&nbsp;0.75"
                           "</div></div></div>"),
              std::string::npos);
    EXPECT_NE(compare.find("<td colspan=\"5\" class=\"note\">not compared: the converter "
                           "refuses this TGA</td></tr>"),
              std::string::npos);
    EXPECT_NE(compare.find("<b>default</b></div>&mdash;<div class=\"small\">none&nbsp;compared"),
              std::string::npos);
}

// A frame of an animation chain links to its next frame's row, which carries the anchor of
// its stored name.
TEST(PreviewPage, LinksEachFrameToItsNextFramesRow) {
    PreviewRow first;
    first.number = 1;
    first.name = "water/wave1.tga";
    WalHeader header;
    header.width = header.height = 16;
    const std::string next = "water/wave2";
    std::copy(next.begin(), next.end(), header.anim_name.begin());
    first.wal_header = header;
    PreviewRow second;
    second.number = 2;
    second.name = "water\\wave2.TGA";
    const std::string page = render_page("game", {first, second});
    // The bytes of water, the slash and wave2 in hex. The second row's name has a backslash and an
    // extension, yet it must reach the same anchor as the name in the header, so both differences
    // have to go before the bytes are turned into hex.
    const std::string anchor = "frame-" + std::string("7761746572") + "2f" + "7761766532";
    EXPECT_NE(page.find("<div class=\"small\">next frame <a href=\"#" + anchor +
                        "\">water/wave2</a></div>"),
              std::string::npos);
    EXPECT_NE(page.find("id=\"" + anchor + "\">"), std::string::npos);
}

// The Index 255 column tells the holes a source asked for from opaque pixels that took 255 as
// their colour, which a GL engine draws as holes too; a WAL without 255 says only that.
TEST(PreviewPage, TellsHolesFromColourInTheIndex255Column) {
    // Level 0 has 1000 pixels, so 10 of them are 1 percent. The mip count goes into level 2 alone,
    // as the cell speaks of levels 1 to 3 together.
    const auto use_of = [](uint64_t holes0, uint64_t colour0, uint64_t colour_mips) {
        Index255Use use;
        use.pixels = {1000, 250, 62, 15};
        use.holes[0] = holes0;
        use.colour[0] = colour0;
        use.colour[2] = colour_mips;
        return use;
    };
    struct Case {
        const char* what;
        std::optional<Index255Use> use;
        uint64_t cutout;
        std::string cell;
    };
    // cutout counts index 255 in level 0 whatever it stands for: 120 holes + 30 of colour = 150.
    // With a source the cell splits that into 12.0% and 3.0%; without one it can give only 150 /
    // 1000 = 15.0%. The percentages are of level 0, and the 9 pixels of the mips appear as a plain
    // count.
    const std::vector<Case> cases = {
        {"no 255", use_of(0, 0, 0), 0, "0.0%<div class=\"small\">0 of&nbsp;1000</div></td>"},
        {"holes alone", use_of(120, 0, 0), 120,
         "12.0%&nbsp;holes<div class=\"small\">120 of&nbsp;1000</div></td>"},
        {"holes and colour", use_of(120, 30, 0), 150,
         "12.0%&nbsp;holes, 3.0%&nbsp;colour<div class=\"small\">120 and 30 of&nbsp;1000</div>"
         "<div class=\"note\">colour: opaque pixels a GL engine draws as holes</div></td>"},
        {"colour at every level", use_of(0, 30, 9), 30,
         "0.0%&nbsp;holes, 3.0%&nbsp;colour<div class=\"small\">0 and 30 of&nbsp;1000</div><div "
         "class=\"note\">colour: opaque pixels a GL engine draws as holes; 9 more in levels "
         "1&ndash;3</div></td>"},
        {"colour in the mips alone", use_of(0, 0, 9), 0,
         "0.0%&nbsp;holes<div class=\"small\">0 of&nbsp;1000</div><div class=\"note\">colour "
         "in levels 1&ndash;3: 9 opaque pixels a GL engine draws as holes</div></td>"},
        {"no source", std::nullopt, 150,
         "15.0%<div class=\"small\">150 of&nbsp;1000, holes and colour not told apart</div></td>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreviewRow row;
        row.number = 1;
        row.name = "a.tga";
        row.cutout = c.cutout;
        row.level0_pixels = 1000;
        row.index255 = c.use;
        const std::string page = render_page("q2", {row});
        // Each expected cell runs to its closing tag, so an extra note in it fails the case as
        // well.
        EXPECT_NE(page.find("<td class=\"measure\">" + c.cell), std::string::npos) << page;
    }
}
