// SPDX-License-Identifier: GPL-2.0-or-later
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "common/file_system.h"
#include "common/text_format.h"
#include "core/palette/nearest_color.h"
#include "core/palette/palette.h"
#include "core/perceptual/picture_difference.h"
#include "formats/png/png_file.h"
#include "formats/wal/wal_file.h"
#include "support/game_folder.h"
#include "support/headless_browser.h"
#include "support/memory_limit.h"
#include "support/platform_expectations.h"
#include "support/png_builder.h"
#include "support/run_program.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"
#include "support/wal_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

// The preview under test: the native build, or the Windows one under its launcher.
ToolResult run_preview(const fs::path& folder, const std::vector<std::string>& args,
                       void (*setup)() = nullptr) {
    return run_named_tool("walsmith-preview", folder, args, setup);
}

std::string page_text(const fs::path& page_folder) {
    return read_text(page_folder / "index.html");
}

// The files below a folder, by their "/"-separated paths below it.
std::set<std::string> files_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) {
            names.insert(entry.path().lexically_relative(folder).generic_string());
        }
    }
    return names;
}

// The folders below a folder.
std::set<std::string> folders_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_directory()) {
            names.insert(entry.path().lexically_relative(folder).generic_string());
        }
    }
    return names;
}

// The names the preview's list in `page_folder` holds.
std::set<std::string> listed_in(const fs::path& page_folder) {
    std::set<std::string> names;
    std::istringstream lines(read_text(page_folder / "walsmith-preview-files.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != '#') {
            names.insert(line);
        }
    }
    return names;
}

std::string browser_or_fail() {
    const auto browser = find_chromium();
    if (!browser) {
        ADD_FAILURE() << "chromium was not found on PATH (nor in WALSMITH_CHROMIUM); the page "
                         "test needs it: run tools/install-deps, or apt-get install chromium";
        return "";
    }
    return *browser;
}

// The page's DOM after its script ran, for `page` with `fragment` ("" or "#sort=...").
std::string dump_page(const std::string& browser, const fs::path& page,
                      const std::string& fragment) {
    const ProgramResult result =
        run_chromium(browser, {"--dump-dom"}, "file://" + fs::absolute(page).string() + fragment);
    EXPECT_FALSE(result.timed_out) << "chromium did not finish within its time limit";
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex expression(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1].str());
    }
    return found;
}

// The texture names of the table's rows, top to bottom.
std::vector<std::string> row_names(const std::string& dom) {
    return matches(dom, "<tr data-walk=\"\\d+\" data-name=\"([^\"]*)\"");
}

// Every picture of the page has decoded: the page's script noted a natural width above 0.
void expect_every_picture_decoded(const std::string& dom, size_t pictures) {
    EXPECT_NE(dom.find("data-loaded=\"yes\""), std::string::npos)
        << "the page's script did not run";
    const auto tags = matches(dom, "(<img [^>]*>)");
    EXPECT_EQ(tags.size(), pictures);
    for (const std::string& tag : tags) {
        SCOPED_TRACE(tag);
        const auto widths = matches(tag, "data-natural-width=\"(\\d+)\"");
        ASSERT_EQ(widths.size(), 1u);
        EXPECT_GT(std::stoi(widths[0]), 0);
    }
}

size_t png_files_in(const fs::path& folder) {
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        count += entry.path().extension() == ".png";
    }
    return count;
}

// A picture as the page shows it: rows top first, four bytes a pixel (red, green, blue,
// alpha).
struct ShownPicture {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> rgba;
};

ShownPicture solid_picture(uint16_t width, uint16_t height, const std::array<uint8_t, 3>& rgb) {
    ShownPicture p{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        p.rgba.insert(p.rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
    }
    return p;
}

// Its TGA, bottom row first as the converter takes it: 32 bits with `alpha`, else 24.
std::vector<uint8_t> tga_of(const ShownPicture& p, bool alpha) {
    TgaImage image{
        tga_header(kTgaTrueColor, p.width, p.height, alpha ? 32 : 24, alpha ? 8 : 0), {}, {}, {}};
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            image.data.insert(image.data.end(), {px[2], px[1], px[0]});
            if (alpha) {
                image.data.push_back(px[3]);
            }
        }
    }
    return tga_bytes(image);
}

std::vector<uint8_t> wal_level0(const fs::path& wal) {
    const std::vector<uint8_t> bytes = read_file(wal);
    const WalParse parse = parse_wal(bytes);
    EXPECT_TRUE(parse.view.has_value()) << wal;
    if (!parse.view) {
        return {};
    }
    return {parse.view->levels[0].begin(), parse.view->levels[0].end()};
}

// What the page must show for `level0` (top row first) of `picture`: picture_difference of
// level 0 in the palette's colours, the pixels at 255 that are not opaque in the picture left
// out.
PictureDifference expected_difference(const ShownPicture& picture,
                                      const std::vector<uint8_t>& level0, const Palette& palette) {
    std::vector<uint8_t> source;
    std::vector<uint8_t> result;
    std::vector<uint8_t> compared;
    for (size_t i = 0; i < level0.size(); ++i) {
        source.insert(source.end(), &picture.rgba[i * 4], &picture.rgba[i * 4 + 3]);
        result.insert(result.end(), &palette[level0[i] * 3u], &palette[level0[i] * 3u + 3]);
        compared.push_back(level0[i] == 255 && picture.rgba[i * 4 + 3] != 255 ? 0 : 1);
    }
    return picture_difference(source, result, compared, picture.width, picture.height);
}

std::string figures_text(const PictureDifference& d) {
    return format_text("mean&nbsp;%.2f<div class=\"small\">blurred&nbsp;%.2f</div>", d.delta_e,
                       d.blurred_delta_e);
}

// The page's row of a texture, its line of modes included.
std::string row_of(const std::string& page, const std::string& name) {
    const size_t start = page.find("data-name=\"" + name + "\"");
    if (start == std::string::npos) {
        return "";
    }
    const size_t next = page.find("<tr data-walk=", start);
    return page.substr(start,
                       (next == std::string::npos ? page.find("</tbody>", start) : next) - start);
}

}  // namespace

TEST(PreviewBrowser, DemoFolderShowsEveryPictureAndTakesAScreenshot) {
    SKIP_UNLESS_SUPPORTED(Needs::page_in_browser);
    const std::string browser = browser_or_fail();
    ASSERT_FALSE(browser.empty());
    TempFolder temp;
    fs::copy(fs::path(WALSMITH_SOURCE_DIR) / "examples/demo", temp.path() / "demo",
             fs::copy_options::recursive);
    ASSERT_EQ(run_tool(temp.path(), {"-q2palette", "demo"}).status, 0);

    const ToolResult preview = run_preview(temp.path(), {"-q2palette", "demo", "-o", "page"});
    EXPECT_EQ(preview.status, 0);
    EXPECT_EQ(preview.out,
              "Loaded Quake II hardcoded palette\nWrote page/index.html: 6 textures\n");
    EXPECT_EQ(preview.err, "");  // no progress lines: standard error is no terminal here

    const fs::path page = temp.path() / "page/index.html";
    const std::string dom = dump_page(browser, page, "");
    // Four converted textures with a TGA and four levels each (one sheet of levels in a file),
    // and the two TGA files the converter refused: sign.tga (top-left) is shown, broken.tga
    // (cut short) is not.
    expect_every_picture_decoded(dom, 4 * 5 + 1);
    EXPECT_EQ(png_files_in(temp.path() / "page"), 4u * 2 + 1);
    EXPECT_EQ(row_names(dom).size(), 6u);
    // The checker's findings, each in its row and counted at the top.
    EXPECT_NE(dom.find("demo/sign.tga</b></div><div class=\"small\">TGA 16x16</div><div "
                       "class=\"finding error\"><span class=\"level\">error</span> "
                       "<code>tga-refused</code> the converter refuses it: stored top row first "
                       "(top-left origin), it would come out upside down; walsmith -fixtga turns "
                       "it round</div></td>"),
              std::string::npos)
        << dom;
    EXPECT_NE(dom.find("demo/broken.tga</b></div><div class=\"small\">TGA 16x16</div><div "
                       "class=\"finding error\"><span "
                       "class=\"level\">error</span> <code>tga-refused</code> the converter "
                       "refuses it: cut short, the header calls for 786 bytes and the file has "
                       "318; save it again from the image editor</div><div class=\"note\">TGA "
                       "not shown: TGA pixel data is cut short</div></td>"),
              std::string::npos);
    // The brick's red averages to entry 255's own in its smallest levels.
    EXPECT_NE(dom.find("<code>opaque-index-255</code> 10 pixels of the mip levels (none of level "
                       "0) have index 255 where the TGA is opaque"),
              std::string::npos);
    EXPECT_NE(dom.find("Findings: 2 errors and 1 warning in 3 of 6 textures"), std::string::npos);

    const fs::path screenshot = fs::path(WALSMITH_BUILD_DIR) / "preview-demo.png";
    fs::remove(screenshot);
    const ProgramResult shot = run_chromium(
        browser,
        {"--screenshot=" + screenshot.string(), "--window-size=1366,768", "--hide-scrollbars"},
        "file://" + fs::absolute(page).string());
    EXPECT_FALSE(shot.timed_out);
    EXPECT_EQ(shot.status, 0) << shot.err;
    const auto bytes = read_file(screenshot);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
}

namespace {

// The widest rows a real tree gives: pictures shown at their largest, a long name with spaces
// and capitals and several findings, every flag and content bit named, a TGA and a WAL of
// other sizes, a cutout count of six figures.
void write_wide_game(const TempFolder& temp) {
    const std::string folder = "game/textures/Industrial Metal Walls/";
    temp.write(folder + "Rusted_Plate_With_Many_Bolts_And_Rivets_Large.tga",
               tga_bytes(solid_tga(512, 512, {40, 80, 120})));
    temp.write(folder + "Rusted_Plate_With_Many_Bolts_And_Rivets_Small.tga",
               tga_bytes(solid_tga(256, 256, {40, 90, 120})));
    temp.write("game/textures/sky/everything.tga", tga_bytes(solid_tga(256, 256, {200, 80, 20})));
    temp.write("game/textures/sky/textureinfo.ini",
               std::string("[everything]\nFlags=4294967295\nContents=4294967295\n"
                           "Value=4294967295\n"));
    TgaImage cutout{tga_header(kTgaTrueColor, 1024, 512, 32, 8), {}, {}, {}};
    for (int i = 0; i < 1024 * 512; ++i) {
        const bool hole = (i / 8) % 4 != 0;
        cutout.data.insert(cutout.data.end(), {90, 90, 100, static_cast<uint8_t>(hole ? 0 : 255)});
    }
    temp.write("game/textures/grates/wide_cutout.tga", tga_bytes(cutout));
}

// Appended to a copy of the page: notes how wide the page is laid out and the window shows
// it, each picture drawn at other than its own size, and the least width of the table.
constexpr const char* kMeasureScript = R"(<script>
window.addEventListener('load', function () {
  var squeezed = [];
  document.querySelectorAll('img').forEach(function (img) {
    var box = img.getBoundingClientRect();
    if (Math.round(box.width) != img.getAttribute('width') ||
        Math.round(box.height) != img.getAttribute('height')) {
      squeezed.push(img.alt + ' ' + box.width + 'x' + box.height);
    }
  });
  var root = document.documentElement;
  document.body.dataset.pageWidth = root.scrollWidth;
  document.body.dataset.viewWidth = root.clientWidth;
  document.body.dataset.squeezed = squeezed.join('; ');
  // The narrowest the table can be laid out: what is left is room for more columns.
  var table = document.getElementById('textures');
  table.style.width = 'min-content';
  document.body.dataset.leastWidth = table.offsetWidth;
});
</script>
)";

}  // namespace

// A laptop's window, 1366 pixels wide, shows the whole width of the widest rows, room left for
// a scroll bar and a column or two more, with every picture at its own size; a finding leaves
// out the path of its row.
TEST(PreviewBrowser, TheWidestRowsFitAWindowOf1366Pixels) {
    SKIP_UNLESS_SUPPORTED(Needs::page_in_browser);
    const std::string browser = browser_or_fail();
    ASSERT_FALSE(browser.empty());
    TempFolder temp;
    write_wide_game(temp);
    ASSERT_EQ(run_tool(temp.path(), {"-q2palette", "game"}).status, 0);
    // The TGA changed since: other sizes than its WAL's, and the WAL older.
    const fs::path grate = temp.path() / "game/textures/grates/wide_cutout";
    temp.write("game/textures/grates/wide_cutout.tga",
               tga_bytes(solid_tga(512, 256, {90, 90, 100})));
    fs::last_write_time(grate.string() + ".wal",
                        fs::last_write_time(grate.string() + ".tga") - std::chrono::hours(2));
    // The page alone, and with each TGA's level 0 in every mode on a line below its row.
    for (const bool compare : {false, true}) {
        SCOPED_TRACE(compare ? "-compare" : "plain");
        const std::string folder = compare ? "page-compare" : "page";
        std::vector<std::string> args = {"-q2palette", "game", "-o", folder};
        if (compare) {
            args.push_back("-compare");
        }
        const ToolResult preview = run_preview(temp.path(), args);
        ASSERT_EQ(preview.status, 0) << preview.err;

        std::string page = page_text(temp.path() / folder);
        const size_t body_end = page.rfind("</body>");
        ASSERT_NE(body_end, std::string::npos);
        page.insert(body_end, kMeasureScript);
        temp.write(folder + "/measured.html", page);
        const ProgramResult shown =
            run_chromium(browser, {"--window-size=1366,768", "--dump-dom"},
                         "file://" + fs::absolute(temp.path() / folder / "measured.html").string());
        ASSERT_EQ(shown.status, 0) << shown.err;
        const std::string& dom = shown.out;
        const auto number = [&dom](const char* attribute) {
            const auto found = matches(dom, std::string(attribute) + "=\"(\\d+)\"");
            EXPECT_EQ(found.size(), 1u) << attribute << ": the measuring script did not run";
            return found.empty() ? 0 : std::stoi(found[0]);
        };
        const int view = number("data-view-width");
        EXPECT_GT(view, 1300);  // the window less its scroll bar
        EXPECT_LE(number("data-page-width"), view) << "the page scrolls sideways";
        // Room for two more narrow columns of figures.
        EXPECT_LE(number("data-least-width") + 2 * 80, view - 2 * 8);
        EXPECT_EQ(matches(dom, "data-squeezed=\"([^\"]*)\""), std::vector<std::string>{""});
        // Every TGA's nine modes, each picture at its own size as checked above.
        EXPECT_EQ(matches(dom, "(<tr class=\"modes\">)").size(), compare ? 4u : 0u);
        EXPECT_EQ(matches(dom, "<img [^>]*alt=\"(level 0, [^\"]*)\"").size(),
                  compare ? 4u * 9 : 0u);

        const auto rows = matches(dom, "(<tr data-walk=[^]*?</tr>)");
        ASSERT_EQ(rows.size(), 4u);
        size_t findings = 0;
        for (const std::string& row : rows) {
            const auto name = matches(row, "data-name=\"([^\"]*)\"");
            ASSERT_EQ(name.size(), 1u);
            SCOPED_TRACE(name[0]);
            const std::string stem = name[0].substr(0, name[0].rfind('.'));
            for (const std::string& finding : matches(row, "(<div class=\"finding [^]*?</div>)")) {
                ++findings;
                EXPECT_EQ(finding.find(stem + ".tga"), std::string::npos) << finding;
                EXPECT_EQ(finding.find(stem + ".wal"), std::string::npos) << finding;
            }
        }
        EXPECT_GE(findings, 6u);
    }
}

TEST(PreviewBrowser, SortingByEitherDifferenceOrFindingsReordersTheRows) {
    SKIP_UNLESS_SUPPORTED(Needs::page_in_browser);
    const std::string browser = browser_or_fail();
    ASSERT_FALSE(browser.empty());
    TempFolder temp;
    const fs::path textures = temp.make_folder("game/textures");
    // Flat colours, the first of the palette, and a grey whose level 0 is made a checkerboard
    // of black and the palette's lightest grey below: far off pixel by pixel, close to it
    // seen from a distance.
    const Palette& palette = builtin_q2_palette;
    uint8_t light = 0;
    for (int i = 0; i < 255; ++i) {
        const uint8_t* c = &palette[static_cast<size_t>(i) * 3];
        if (c[0] == c[1] && c[1] == c[2] && c[0] > palette[light * 3u]) {
            light = static_cast<uint8_t>(i);
        }
    }
    const std::vector<std::array<uint8_t, 3>> colours = {
        {0, 0, 0}, {9, 5, 2}, {0, 128, 128}, {172, 172, 172}};
    // The files are made first and coloured in listing order.
    for (const char* name : {"red.tga", "green.tga", "blue.tga", "checker.tga"}) {
        temp.write(std::string("game/textures/") + name, std::vector<uint8_t>{});
    }
    const auto listed = list_folder(textures.string());
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), colours.size());
    std::vector<ShownPicture> pictures;
    for (size_t i = 0; i < listed->size(); ++i) {
        pictures.push_back(solid_picture(8, 8, colours[i]));
        temp.write("game/textures/" + (*listed)[i], tga_of(pictures.back(), false));
    }
    ASSERT_EQ(run_tool(temp.path(), {"-q2palette", "game"}).status, 0);
    const std::string checker = listed->back().substr(0, listed->back().size() - 4);
    std::vector<uint8_t> levels(64 + 16 + 4 + 1, 0);
    for (size_t i = 0; i < 64; ++i) {
        levels[i] = (i / 8 + i % 8) % 2 == 0 ? 0 : light;
    }
    temp.write("game/textures/" + checker + ".wal",
               wal_bytes(wal_test_header(checker, 8, 8), levels));
    // A WAL without its TGA has no figures and goes last.
    fs::copy_file(textures / (checker + ".wal"), textures / "lost.wal");

    struct Figures {
        std::string name;
        PictureDifference difference;
    };
    std::vector<Figures> figures;
    for (size_t i = 0; i < listed->size(); ++i) {
        const std::string& name = (*listed)[i];
        const auto level0 = wal_level0(textures / (name.substr(0, name.size() - 4) + ".wal"));
        figures.push_back({name, expected_difference(pictures[i], level0, palette)});
    }
    const auto worst_first = [&figures](double PictureDifference::*first,
                                        double PictureDifference::*second) {
        std::vector<Figures> sorted = figures;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Figures& a, const Figures& b) {
            return a.difference.*first != b.difference.*first
                       ? a.difference.*first > b.difference.*first
                       : a.difference.*second > b.difference.*second;
        });
        std::vector<std::string> names;
        for (const Figures& f : sorted) {
            names.push_back(f.name);
        }
        names.push_back("lost.wal");
        return names;
    };
    const auto by_delta_e =
        worst_first(&PictureDifference::delta_e, &PictureDifference::blurred_delta_e);
    const auto by_blurred =
        worst_first(&PictureDifference::blurred_delta_e, &PictureDifference::delta_e);
    ASSERT_NE(by_delta_e, by_blurred);

    const ToolResult preview = run_preview(temp.path(), {"-q2palette", "game", "-o", "page"});
    ASSERT_EQ(preview.status, 0) << preview.err;
    const fs::path page = temp.path() / "page/index.html";

    const std::string walk_dom = dump_page(browser, page, "");
    expect_every_picture_decoded(walk_dom, 4 * 5 + 4);  // lost.wal has no TGA picture
    const auto walk_order = row_names(walk_dom);
    ASSERT_EQ(walk_order.size(), 5u);
    EXPECT_EQ(matches(walk_dom, "<tr data-walk=\"(\\d+)\""),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    for (const Figures& f : figures) {
        SCOPED_TRACE(f.name);
        const std::string row = "data-name=\"" + f.name + "\" data-deltae=\"" +
                                format_text("%.4f", f.difference.delta_e) + "\" data-blurred=\"" +
                                format_text("%.4f", f.difference.blurred_delta_e) + "\"";
        EXPECT_NE(walk_dom.find(row), std::string::npos) << row;
        EXPECT_NE(walk_dom.find(figures_text(f.difference)), std::string::npos);
    }
    EXPECT_NE(walk_dom.find("data-name=\"lost.wal\" data-deltae=\"\" data-blurred=\"\""),
              std::string::npos);

    for (const auto& [how, order] : {std::pair{std::string("deltae"), by_delta_e},
                                     std::pair{std::string("blurred"), by_blurred}}) {
        SCOPED_TRACE(how);
        const std::string dom = dump_page(browser, page, "#sort=" + how);
        EXPECT_NE(dom.find("data-sorted=\"" + how + "\""), std::string::npos);
        EXPECT_EQ(row_names(dom), order);
    }

    const std::string name_dom = dump_page(browser, page, "#sort=name");
    EXPECT_EQ(row_names(name_dom), (std::vector<std::string>{"blue.tga", "checker.tga", "green.tga",
                                                             "lost.wal", "red.tga"}));

    // All five lie at the top of textures/; lost.wal has two findings more (no TGA, and the
    // name of the checker's WAL in its header).
    const std::string findings_dom = dump_page(browser, page, "#sort=findings");
    std::vector<std::string> most_first = {"lost.wal"};
    std::copy_if(walk_order.begin(), walk_order.end(), std::back_inserter(most_first),
                 [](const std::string& name) { return name != "lost.wal"; });
    EXPECT_EQ(row_names(findings_dom), most_first);
}

namespace {

// The pictures of -compare's textures: one of palette colours alone, a gradient, a cutout of
// one whose holes are what it asks for, and a wall of the colour of entry 255, which the
// default alone gives index 255.
std::map<std::string, ShownPicture> compared_pictures() {
    const Palette& palette = builtin_q2_palette;
    std::map<std::string, ShownPicture> pictures;
    ShownPicture& own = pictures["palette"] = {8, 4, {}};
    for (size_t i = 0; i < 32; ++i) {
        const uint8_t* c = &palette[(i * 29 + 3) % 255 * 3];
        own.rgba.insert(own.rgba.end(), {c[0], c[1], c[2], 255});
    }
    pictures["wall"] = solid_picture(8, 8, {palette[765], palette[766], palette[767]});
    ShownPicture& sky = pictures["sky"] = {32, 16, {}};
    ShownPicture& grate = pictures["grate"] = {16, 16, {}};
    for (ShownPicture* p : {&sky, &grate}) {
        for (int y = 0; y < p->height; ++y) {
            for (int x = 0; x < p->width; ++x) {
                const bool hole = p == &grate && (x / 4 + y / 4) % 2 == 0;
                p->rgba.insert(
                    p->rgba.end(),
                    {static_cast<uint8_t>(40 + x * 5), static_cast<uint8_t>(60 + y * 7),
                     static_cast<uint8_t>(200 - x * 3), static_cast<uint8_t>(hole ? 0 : 255)});
            }
        }
    }
    return pictures;
}

// Each mode of -compare in the order of the page: its word, its name on the page and the
// converter's options that make it (a section's Dither= not read).
struct ComparedMode {
    std::string word;
    std::string name;
    std::vector<std::string> options;
};
const std::vector<ComparedMode>& compared_modes() {
    static const std::vector<ComparedMode> modes = {
        {"default", "default", {}},
        {"reserve255", "-reserve255", {"-reserve255"}},
        {"perceptual", "-perceptual", {"-perceptual"}},
        {"dither25", "-dither 25", {"-dither", "25", "-skipini"}},
        {"dither50", "-dither 50", {"-dither", "50", "-skipini"}},
        {"dither100", "-dither 100", {"-dither", "100", "-skipini"}},
        {"perceptual-dither25",
         "-perceptual -dither 25",
         {"-perceptual", "-dither", "25", "-skipini"}},
        {"perceptual-dither50",
         "-perceptual -dither 50",
         {"-perceptual", "-dither", "50", "-skipini"}},
        {"perceptual-dither100",
         "-perceptual -dither 100",
         {"-perceptual", "-dither", "100", "-skipini"}},
    };
    return modes;
}

// The page's picture file of a row whose name ends so, or "".
std::string written_file(const std::set<std::string>& written, const std::string& suffix) {
    const auto file = std::find_if(written.begin(), written.end(),
                                   [&](const std::string& name) { return name.ends_with(suffix); });
    return file == written.end() ? "" : *file;
}

}  // namespace

// Each TGA's level 0 as the converter makes it in every colour mode (a section's Dither= not
// applied), each PNG holding the converter's very indices and each with its figures, which
// are picture_difference's; the totals give each mode's mean. A texture of palette colours
// differs by nothing in any mode. -modes shows the modes it names alone, in the same order.
TEST(PreviewRun, CompareShowsLevelZeroInEachModeAsTheConverterMakesIt) {
    TempFolder temp;
    const auto pictures = compared_pictures();
    for (const ComparedMode& mode : compared_modes()) {
        const std::string game = "game-" + mode.word;
        for (const auto& [stem, picture] : pictures) {
            temp.write(game + "/textures/art/" + stem + ".tga", tga_of(picture, stem == "grate"));
        }
        temp.write(game + "/textures/art/textureinfo.ini", std::string("[sky]\nDither=0\n"));
        std::vector<std::string> args = {"-q2palette"};
        args.insert(args.end(), mode.options.begin(), mode.options.end());
        args.push_back(game);
        ASSERT_EQ(run_tool(temp.path(), args).status, 0) << mode.word;
    }
    // Top row first: refused by the converter.
    TgaImage upside = solid_tga(4, 4, {1, 2, 3});
    upside.header.descriptor = kTgaTopLeft;
    temp.write("game-default/textures/art/upside.tga", tga_bytes(upside));
    fs::copy_file(temp.path() / "game-default/textures/art/palette.wal",
                  temp.path() / "game-default/textures/art/lost.wal");

    const ToolResult result =
        run_preview(temp.path(), {"-q2palette", "game-default", "-o", "page", "-compare"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Loaded Quake II hardcoded palette\nWrote page/index.html: 6 textures\n");
    EXPECT_EQ(result.err, "");
    const std::string page = page_text(temp.path() / "page");
    const std::set<std::string> written = files_in(temp.path() / "page");
    EXPECT_EQ(png_files_in(temp.path() / "page"), (2 + compared_modes().size()) * 4 + 2);

    std::map<std::string, std::array<double, 2>> sums;
    std::map<std::string, std::map<std::string, std::vector<uint8_t>>> levels;
    for (const auto& [stem, picture] : pictures) {
        SCOPED_TRACE(stem);
        const std::string row = row_of(page, "art/" + stem + ".tga");
        ASSERT_NE(row.find("<tr class=\"modes\">"), std::string::npos) << row;
        const std::string modes_line = row.substr(row.find("<tr class=\"modes\">"));
        const auto wal = wal_level0(temp.path() / "game-default/textures/art" / (stem + ".wal"));
        const PictureDifference own = expected_difference(picture, wal, builtin_q2_palette);
        sums["the WAL"][0] += own.delta_e;
        sums["the WAL"][1] += own.blurred_delta_e;
        EXPECT_NE(row.find("<td class=\"measure\">" + figures_text(own) + "</td>"),
                  std::string::npos);
        size_t at = 0;
        for (const ComparedMode& mode : compared_modes()) {
            SCOPED_TRACE(mode.word);
            const std::string file =
                written_file(written, "-art_" + stem + "-" + mode.word + ".png");
            ASSERT_NE(file, "");
            const PngDecode png = decode_png(read_file(temp.path() / "page" / file));
            ASSERT_TRUE(png.image.has_value());
            const auto level0 =
                wal_level0(temp.path() / ("game-" + mode.word) / "textures/art" / (stem + ".wal"));
            EXPECT_EQ(png.image->indices, level0);
            levels[stem][mode.word] = level0;
            // Its name, its picture and its figures, in the order of the modes.
            const PictureDifference d = expected_difference(picture, level0, builtin_q2_palette);
            const std::string shown = "<b>" + mode.name + "</b></div><a href=\"" + file + "\">";
            at = modes_line.find(shown, at);
            ASSERT_NE(at, std::string::npos) << shown << "\n" << modes_line;
            const std::string figures = "<div class=\"small\">" + figures_text(d);
            EXPECT_EQ(
                modes_line.substr(modes_line.find("<div class=\"small\">mean", at), figures.size()),
                figures);
            sums[mode.name][0] += d.delta_e;
            sums[mode.name][1] += d.blurred_delta_e;
            if (stem == "palette") {
                EXPECT_EQ(figures_text(d), figures_text({}));
                EXPECT_EQ(d.compared, 32u);
            }
        }
    }
    // The modes differ where it shows, the section's Dither=0 notwithstanding; entry 255's
    // colour keeps its index by default alone.
    const auto& sky = levels["sky"];
    for (const char* word : {"perceptual", "dither50", "dither100", "perceptual-dither100"}) {
        EXPECT_NE(sky.at("default"), sky.at(word)) << word;
    }
    EXPECT_EQ(levels["wall"]["default"], std::vector<uint8_t>(64, 255));
    EXPECT_EQ(
        std::count(levels["wall"]["reserve255"].begin(), levels["wall"]["reserve255"].end(), 255),
        0);

    const auto total_line = [](const std::string& label, int textures,
                               const std::array<double, 2>& sum) {
        const std::string named = label == "the WAL" ? label : "<code>walsmith</code> " + label;
        return "<tr><td>" + named +
               format_text(
                   "</td><td class=\"count\">%d</td><td class=\"count\">%.2f</td><td "
                   "class=\"count\">%.2f</td></tr>",
                   textures, sum[0] / textures, sum[1] / textures);
    };
    for (const auto& [label, sum] : sums) {
        SCOPED_TRACE(label);
        const std::string line = total_line(label, 4, sum);
        EXPECT_NE(page.find(line), std::string::npos) << line;
    }
    EXPECT_NE(row_of(page, "art/upside.tga")
                  .find("<td colspan=\"5\" class=\"note\">not compared: the converter refuses "
                        "this TGA</td>"),
              std::string::npos);
    EXPECT_NE(row_of(page, "art/lost.wal").find("not compared: no TGA"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"num\" rowspan=\"2\">1</td>"), std::string::npos);

    // The modes named, in the order of the page, whatever the list's; the others are neither
    // made nor totalled.
    const ToolResult some = run_preview(temp.path(), {"-q2palette", "game-default", "-o", "some",
                                                      "-modes", "perceptual-dither100,reserve255"});
    EXPECT_EQ(some.status, 0) << some.err;
    const std::string some_page = page_text(temp.path() / "some");
    EXPECT_EQ(png_files_in(temp.path() / "some"), (2u + 2) * 4 + 2);
    const std::string sky_row = row_of(some_page, "art/sky.tga");
    const size_t reserve255 = sky_row.find("<b>-reserve255</b>");
    EXPECT_NE(reserve255, std::string::npos);
    EXPECT_GT(sky_row.find("<b>-perceptual -dither 100</b>"), reserve255);
    EXPECT_EQ(sky_row.find("<b>default</b>"), std::string::npos);
    for (const char* name : {"-reserve255", "-perceptual -dither 100"}) {
        EXPECT_NE(some_page.find(total_line(name, 4, sums[name])), std::string::npos) << name;
    }
    EXPECT_EQ(some_page.find("<code>walsmith</code> -perceptual</td>"), std::string::npos);
}

TEST(PreviewRun, CommandLineOutcomes) {
    TempFolder temp;
    temp.write("game/textures/a.tga", tga_bytes(solid_tga(2, 2, {1, 2, 3})));
    temp.make_folder("empty");
    temp.write("file/textures", std::string("not a folder"));
    struct Case {
        const char* label;
        std::string folder;  // below temp
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"inside the game folder with the default output",
         "game",
         {"-q2palette"},
         1,
         "",
         "Error: output folder walsmith-preview is inside the game folder .; choose another "
         "with -o DIR.\n"},
        {"an explicit output inside the game folder",
         "",
         {"-q2palette", "game", "-o", "game/textures/x"},
         1,
         "",
         "Error: output folder game/textures/x is inside the game folder game; choose another "
         "with -o DIR.\n"},
        {"no game folder",
         "empty",
         {"-q2palette"},
         1,
         "",
         "Error: could not find textures folder (main/textures or baseq2/textures).\n"
         "Run this tool from your Kingpin/Quake2 folder,\n"
         "or pass a path like \"kingpin\\main\" or \"quake2\\baseq2\".\n"},
        {"a file named textures",
         "file",
         {"-q2palette"},
         1,
         "",
         "Error: could not find textures folder (main/textures or baseq2/textures).\n"
         "Run this tool from your Kingpin/Quake2 folder,\n"
         "or pass a path like \"kingpin\\main\" or \"quake2\\baseq2\".\n"},
        {"both palettes",
         "",
         {"-q2palette", "-kppalette", "game"},
         1,
         "",
         "Error: -kppalette and -q2palette cannot be used together.\n"
         "Please specify only one palette option.\n"},
        {"no palette anywhere",
         "",
         {"game", "-o", "page"},
         1,
         "",
         "Error: Could not locate a valid 'colormap.pcx'.\nSearched in:\n  - Current "
         "directory\n  - main/pics/\n  - baseq2/pics/\n  - main/pak0.pak\n  - baseq2/pak0.pak\n"},
        {"a TGA without its WAL",
         "",
         {"-kppalette", "game", "-o", "page"},
         0,
         "Loaded Kingpin hardcoded palette\nWrote page/index.html: 1 textures\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolResult result = run_preview(temp.path() / c.folder, c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_FALSE(fs::exists(temp.path() / "game/walsmith-preview"));
    EXPECT_FALSE(fs::exists(temp.path() / "game/textures/x"));
    EXPECT_TRUE(fs::exists(temp.path() / "page/index.html"));

    const ToolResult help = run_preview(temp.path() / "empty", {"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(
                  "Usage: " + program_name("walsmith-preview") + " [options] [directory]\n", 0),
              0u);
    EXPECT_EQ(help.err, "");
}

namespace {

// What a modder must see of a converted tree: a name too long for a map, two textures whose
// stored names are one, a WAL older than its TGA, beside a texture with nothing wrong.
void write_flagged_game(const TempFolder& temp) {
    for (const char* stem :
         {"trim/long_name_with_thirty_six_chars", "metal/rusted_plate_with_bolts_v1",
          "metal/rusted_plate_with_bolts_v2", "base/floor", "base/wall"}) {
        temp.write(std::string("game/textures/") + stem + ".tga",
                   tga_bytes(solid_tga(8, 8, {40, 80, 120})));
    }
}

void age_wal(const fs::path& wal, const fs::path& tga) {
    fs::last_write_time(wal, fs::last_write_time(tga) - std::chrono::hours(2));
}

// A finding in its row, which leaves out the path of the row's own files.
std::string finding_line(const char* level, const char* code, const std::string& text) {
    return format_text("<div class=\"finding %s\"><span class=\"level\">%s</span> <code>%s</code> ",
                       level, level, code) +
           text + "</div>";
}

std::string count_line(const char* level, const char* code, int count) {
    return format_text(
        "<tr class=\"%s\"><td class=\"level\">%s</td><td><code>%s</code></td><td "
        "class=\"count\">%d</td></tr>",
        level, level, code, count);
}

}  // namespace

TEST(PreviewRun, FlagsNamesCollisionsAndStaleWalsInTheirRowsAndCountsThem) {
    TempFolder temp;
    write_flagged_game(temp);
    ASSERT_EQ(run_tool(temp.path(), {"-q2palette", "game"}).status, 0);
    const fs::path textures = temp.path() / "game/textures";
    age_wal(textures / "base/floor.wal", textures / "base/floor.tga");

    const ToolResult result = run_preview(temp.path(), {"-q2palette", "game", "-o", "page"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Loaded Quake II hardcoded palette\nWrote page/index.html: 5 textures\n");
    EXPECT_EQ(result.err, "");
    const std::string page = page_text(temp.path() / "page");
    const auto shows = [&page](const std::string& text) {
        EXPECT_NE(page.find(text), std::string::npos) << text;
    };
    const std::vector<std::string> lines = {
        finding_line("error", "name-too-long",
                     "name &quot;trim/long_name_with_thirty_six_chars&quot; has 36 characters, "
                     "more than the 31 a map can name; it is stored as "
                     "&quot;trim/long_name_with_thirty_six_&quot;: shorten the folder or file "
                     "name"),
        finding_line("error", "name-too-long",
                     "name &quot;metal/rusted_plate_with_bolts_v2&quot; has 32 characters, more "
                     "than the 31 a map can name; it is stored as "
                     "&quot;metal/rusted_plate_with_bolts_v&quot;: shorten the folder or file "
                     "name"),
        finding_line("error", "name-collision",
                     "stored name &quot;metal/rusted_plate_with_bolts_v&quot; is also that of "
                     "game/textures/metal/rusted_plate_with_bolts_v1.tga: the two become one "
                     "texture; rename one"),
        finding_line("warning", "wal-stale",
                     "is older than its TGA: convert it again to ship the current picture"),
    };
    for (const std::string& line : lines) {
        shows(line);
    }
    // The row of the texture that is fine has none, and the page says how many of each.
    shows(
        "<td class=\"name\"><div class=\"name-text\"><b>base/wall.tga</b></div><div "
        "class=\"small\">8x8</div><div class=\"small\">WAL name base/wall</div></td>");
    shows("Findings: 4 errors and 1 warning in 4 of 5 textures");
    shows(count_line("error", "name-too-long", 3));
    shows(count_line("error", "name-collision", 1));
    shows(count_line("warning", "wal-stale", 1));
    // Long names and findings wrap inside their column.
    shows("td.name { overflow-wrap: anywhere; }");
}

// A second run into the same folder removes what the first wrote and it does not write
// again (the pictures of a texture removed since, and those whose row number moved), and
// touches nothing else: not a file the user put there, not a name the list leads out of the
// folder with.
TEST(PreviewRun, ASecondRunLeavesNoFileOfTheFirstAndKeepsTheUsersFiles) {
    TempFolder temp;
    write_flagged_game(temp);
    ASSERT_EQ(run_tool(temp.path(), {"-q2palette", "game"}).status, 0);
    const fs::path page = temp.path() / "page";
    ASSERT_EQ(run_preview(temp.path(), {"-q2palette", "game", "-o", "page"}).status, 0);
    const std::set<std::string> first = files_in(page);
    std::set<std::string> expected_first = listed_in(page);
    expected_first.insert("walsmith-preview-files.txt");
    EXPECT_EQ(first, expected_first);
    EXPECT_EQ(first.size(), 5u * 2 + 2);  // a TGA and a WAL picture each, the page, the list
    // The pictures lie in folders by row number (01 to 05 here).
    EXPECT_EQ(folders_in(page), (std::set<std::string>{"01", "02", "03", "04", "05"}));

    temp.write("page/notes.txt", std::string("my notes"));
    temp.write("page/0002-mine.png", std::string("not the preview's"));
    temp.write("page/03/mine.png", std::string("not the preview's either"));
    temp.write("outside.txt", std::string("beside the page folder"));
    {
        std::ofstream list(page / "walsmith-preview-files.txt", std::ios::app | std::ios::binary);
        list << "../outside.txt\nnotes-elsewhere/../../outside.txt\n";
    }
    fs::remove(temp.path() / "game/textures/base/floor.tga");
    fs::remove(temp.path() / "game/textures/base/floor.wal");

    const ToolResult second = run_preview(temp.path(), {"-q2palette", "game", "-o", "page"});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.err, "");
    const std::set<std::string> listed = listed_in(page);
    EXPECT_EQ(listed.size(), 4u * 2 + 1);
    std::set<std::string> expected = listed;
    expected.insert({"walsmith-preview-files.txt", "notes.txt", "0002-mine.png", "03/mine.png"});
    EXPECT_EQ(files_in(page), expected);
    // Four rows now: the folder of the fifth went with its pictures.
    EXPECT_EQ(folders_in(page), (std::set<std::string>{"01", "02", "03", "04"}));
    for (const std::string& name : first) {
        if (listed.count(name) == 0 && name != "walsmith-preview-files.txt") {
            EXPECT_FALSE(fs::exists(page / name)) << name;
        }
    }
    EXPECT_EQ(read_text(page / "notes.txt"), "my notes");
    EXPECT_EQ(read_text(page / "0002-mine.png"), "not the preview's");
    EXPECT_EQ(read_text(page / "03/mine.png"), "not the preview's either");
    EXPECT_EQ(read_text(temp.path() / "outside.txt"), "beside the page folder");
    EXPECT_EQ(page_text(page).find("base/floor"), std::string::npos);
}

namespace {
// Room for the run's messages (the captured streams are files too), not for the file list.
void limit_to_a_few_bytes() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
}
}  // namespace

TEST(PreviewRun, AnOutputFolderThatCannotBeWrittenIsReportedBeforeAnyWork) {
    TempFolder temp;
    write_flagged_game(temp);
    const ToolResult result =
        run_preview(temp.path(), {"-q2palette", "game", "-o", "page"}, limit_to_a_few_bytes);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Loaded Quake II hardcoded palette\n");
    EXPECT_EQ(result.err,
              "Error: cannot write into output folder page: " + file_too_large_text() + "\n");
    EXPECT_TRUE(files_in(temp.path() / "page").empty());
}

// A picture that cannot be written is reported and counted, the rest of the page is written,
// and the run exits with status 2, as the converter's does for a file it could not write.
TEST(PreviewRun, APictureThatCannotBeWrittenGivesStatusTwo) {
    TempFolder temp;
    temp.write("game/textures/base/wall.tga", tga_bytes(solid_tga(8, 8, {40, 80, 120})));
    const ToolResult first = run_preview(temp.path(), {"-q2palette", "game", "-o", "page"});
    ASSERT_EQ(first.status, 0) << first.err;
    const fs::path page = temp.path() / "page";
    std::string picture;
    for (const std::string& file : files_in(page)) {
        if (file.ends_with(".png")) {
            picture = file;
        }
    }
    ASSERT_FALSE(picture.empty());
    fs::remove(page / picture);
    fs::create_directory(page / picture);  // a folder where the picture goes
    const ToolResult again = run_preview(temp.path(), {"-q2palette", "game", "-o", "page"});
    EXPECT_EQ(again.status, 2);
    EXPECT_TRUE(again.err.ends_with("Warning: 1 pictures could not be written.\n")) << again.err;
    EXPECT_TRUE(fs::exists(page / "index.html"));
}

namespace {

// A header of 23170 x 23170 pixels at 32 bits (just under 2^31 bytes of pixels) over runs of
// 128 pixels: a file of about 21 MB whose picture no run holds in memory, or only its first
// 60 runs. The colour changes every 4096 runs. Written a piece at a time, so that this
// process stays small too (a child's resident size counts the parent's until it starts the
// tool).
void write_huge_run_length_tga(const fs::path& path, bool whole) {
    const TgaHeader header = tga_header(kTgaTrueColorRle, 23170, 23170, 32);
    const auto head = serialize_tga_header(header);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()),
              static_cast<std::streamsize>(head.size()));
    const uint64_t pixels = uint64_t{23170} * 23170;
    uint64_t covered = 0;
    std::vector<uint8_t> piece;
    for (uint64_t packet = 0; covered < pixels && (whole || packet < 60); ++packet) {
        const auto count = static_cast<unsigned>(std::min<uint64_t>(128, pixels - covered));
        const auto shade = static_cast<uint8_t>(packet >> 12);
        append_run(piece, count, {shade, static_cast<uint8_t>(255 - shade), 90, 255});
        covered += count;
        if (piece.size() >= (size_t{1} << 16)) {
            out.write(reinterpret_cast<const char*>(piece.data()),
                      static_cast<std::streamsize>(piece.size()));
            piece.clear();
        }
    }
    out.write(reinterpret_cast<const char*>(piece.data()),
              static_cast<std::streamsize>(piece.size()));
}

}  // namespace

// The texture that aborted the whole page: each too large a picture is shown reduced, made
// as its runs stream by, and one whose stream is cut short says so in its row, while the
// tool's memory stays small.
TEST(PreviewRun, AHugeRunLengthTextureGetsItsRowUnderAnAddressSpaceLimit) {
    SKIP_UNLESS_SUPPORTED(Needs::address_space_limit);
    TempFolder temp;
    const fs::path big = temp.make_folder("game/textures/big");
    write_huge_run_length_tga(big / "huge.tga", true);
    write_huge_run_length_tga(big / "cut.tga", false);
    temp.write("game/textures/small/ok.tga", tga_bytes(solid_tga(8, 8, {1, 2, 3})));

    const ToolResult result =
        run_preview(temp.path(), {"-q2palette", "game", "-o", "page"}, limit_tool_memory);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Loaded Quake II hardcoded palette\nWrote page/index.html: 3 textures\n");
    EXPECT_EQ(result.err, "");
    EXPECT_LT(peak_child_resident(), kResidentCeiling);
    const std::string page = page_text(temp.path() / "page");
    const std::string huge = row_of(page, "big/huge.tga");
    EXPECT_NE(huge.find("<div class=\"note\">TGA shown reduced only: its 536848900 pixels are more "
                        "than the 16777216 shown in full</div>"),
              std::string::npos)
        << huge;
    EXPECT_NE(huge.find("<code>tga-without-wal</code>"), std::string::npos);
    EXPECT_NE(huge.find("<div class=\"small\">23170x23170</div>"), std::string::npos);
    const std::string cut = row_of(page, "big/cut.tga");
    EXPECT_NE(cut.find("<div class=\"note\">TGA not shown: TGA run-length data is damaged</div>"),
              std::string::npos)
        << cut;
    EXPECT_NE(cut.find("<code>tga-refused</code>"), std::string::npos);
    EXPECT_NE(row_of(page, "small/ok.tga").find("<img src="), std::string::npos);
    // Two pictures, the reduced one 23170 / 91 pixels a side (at most 256).
    std::vector<std::string> pictures;
    for (const std::string& name : files_in(temp.path() / "page")) {
        if (name.ends_with(".png")) {
            pictures.push_back(name.substr(8));  // without the folder and the row number
        }
    }
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(pictures, (std::vector<std::string>{"big_huge-tga.png", "small_ok-tga.png"}));
    const std::string huge_picture = matches(huge, "<img src=\"([^\"]+)\"").at(0);
    const std::vector<uint8_t> png = read_file(temp.path() / "page" / huge_picture);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin() + 16, png.begin() + 24),
              (std::vector<uint8_t>{0, 0, 0, 255, 0, 0, 0, 255}));
}

namespace {

// The RGB PNG of a picture.
std::vector<uint8_t> png_of(const ShownPicture& p) {
    PngPicture png{p.width, p.height, 8, kPngRgb, false, {}, {}, {}};
    for (size_t i = 0; i < p.rgba.size(); ++i) {
        if (i % 4 != 3) {
            png.samples.push_back(p.rgba[i]);
        }
    }
    return png_bytes(png);
}

}  // namespace

// With -png a PNG converted by walsmith -png is a row like a TGA's: its picture, its figures,
// its level 0 in each mode, its findings; a PNG the converter refuses says why, and one made
// game-sized by Scale= is measured reduced. Without -png the preview opens no PNG.
TEST(PreviewRun, PngSourcesAreShownAndMeasuredWithPng) {
    TempFolder temp;
    ShownPicture wall{8, 4, {}};
    for (int i = 0; i < 32; ++i) {
        wall.rgba.insert(wall.rgba.end(), {static_cast<uint8_t>(i * 8), static_cast<uint8_t>(i * 5),
                                           static_cast<uint8_t>(200 - i * 3), 255});
    }
    // 2 x 2 blocks of Quake II palette colours: reduced, exactly those colours again.
    ShownPicture high{16, 8, {}};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint8_t* rgb = &builtin_q2_palette[static_cast<size_t>(40 + x / 2 + y / 2) * 3];
            high.rgba.insert(high.rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
        }
    }
    std::vector<uint8_t> broken = png_of(wall);
    broken[broken.size() - 13] ^= 1;  // in the last IDAT chunk's CRC, before IEND
    temp.write("game/textures/art/wall.png", png_of(wall));
    temp.write("game/textures/art/high.png", png_of(high));
    temp.write("game/textures/art/broken.png", broken);
    temp.write("game/textures/art/door.png", png_of(wall));
    temp.write("game/textures/art/door.tga", tga_bytes(solid_tga(4, 4, {1, 2, 3})));
    temp.write("game/textures/art/textureinfo.ini", std::string("[high]\nScale=2\n"));
    run_tool(temp.path(), {"-q2palette", "-png", "game"});
    const fs::path art = temp.path() / "game/textures/art";
    ASSERT_TRUE(fs::exists(art / "wall.wal"));
    ASSERT_TRUE(fs::exists(art / "high.wal"));

    const ToolResult result =
        run_preview(temp.path(), {"-q2palette", "-png", "-compare", "game", "-o", "page"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Loaded Quake II hardcoded palette\nWrote page/index.html: 4 textures\n");
    EXPECT_EQ(result.err, "");
    const std::string page = page_text(temp.path() / "page");
    const std::set<std::string> written = files_in(temp.path() / "page");
    EXPECT_NE(page.find("<th>Source</th>"), std::string::npos);
    EXPECT_NE(page.find("<p>How far level 0 lies from its source, "), std::string::npos);

    // The PNG's picture as it is, its figures as those of a TGA of its pixels.
    const std::string row = row_of(page, "art/wall.png");
    const std::string picture = written_file(written, "-art_wall-png.png");
    ASSERT_NE(picture, "");
    EXPECT_NE(row.find("<img src=\"" + picture + "\" width=\"128\" height=\"64\" alt=\"PNG\">"),
              std::string::npos)
        << row;
    const PngDecode shown = decode_png(read_file(temp.path() / "page" / picture));
    ASSERT_TRUE(shown.image.has_value());
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < wall.rgba.size(); ++i) {
        if (i % 4 != 3) {
            rgb.push_back(wall.rgba[i]);
        }
    }
    EXPECT_EQ(shown.image->pixels, rgb);
    const auto level0 = wal_level0(art / "wall.wal");
    EXPECT_NE(
        row.find("<td class=\"measure\">" +
                 figures_text(expected_difference(wall, level0, builtin_q2_palette)) + "</td>"),
        std::string::npos)
        << row;
    EXPECT_NE(row.find("Level 0 as <code>walsmith -png</code> makes it from the PNG:"),
              std::string::npos);
    const PngDecode mode = decode_png(
        read_file(temp.path() / "page" / written_file(written, "-art_wall-default.png")));
    ASSERT_TRUE(mode.image.has_value());
    EXPECT_EQ(mode.image->indices, level0);

    const std::string scaled = row_of(page, "art/high.png");
    EXPECT_NE(scaled.find("<div class=\"note\">PNG is 16x8, 2 times the WAL&#39;s 8x4 (a "
                          "high-resolution source): colour error measured against the PNG "
                          "reduced 2 times</div>"),
              std::string::npos)
        << scaled;
    EXPECT_NE(scaled.find("<div class=\"small\">PNG 16x8, WAL 8x4</div>"), std::string::npos);
    EXPECT_NE(scaled.find("<td class=\"measure\">" + figures_text({}) + "</td>"),
              std::string::npos);
    EXPECT_NE(scaled.find("Level 0 as <code>walsmith -png -scale 2</code> makes it from the PNG:"),
              std::string::npos);

    const std::string refused = row_of(page, "art/broken.png");
    EXPECT_NE(refused.find(std::string("<div class=\"note\">PNG not shown: ") +
                           png_fault_reason(PngFault::bad_crc) + "</div>"),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find("<code>png-refused</code>"), std::string::npos);
    EXPECT_NE(refused.find("not compared: the converter refuses this PNG"), std::string::npos);
    // The TGA of a WAL wins over its PNG, as in a conversion.
    const std::string door = row_of(page, "art/door.tga");
    EXPECT_NE(door.find("<code>png-beside-tga</code>"), std::string::npos) << door;
    EXPECT_EQ(row_of(page, "art/door.png"), "");

    // Without -png: the WALs have no source, and no PNG is shown.
    const ToolResult plain = run_preview(temp.path(), {"-q2palette", "game", "-o", "plain"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, "Loaded Quake II hardcoded palette\nWrote plain/index.html: 3 textures\n");
    const std::string plain_page = page_text(temp.path() / "plain");
    EXPECT_NE(plain_page.find("<th>TGA</th>"), std::string::npos);
    EXPECT_EQ(plain_page.find("wall.png"), std::string::npos);
    EXPECT_EQ(plain_page.find("high.png"), std::string::npos);
    EXPECT_EQ(written_file(files_in(temp.path() / "plain"), "-png.png"), "");
    EXPECT_NE(row_of(plain_page, "art/wall.wal").find("<code>wal-without-tga</code>"),
              std::string::npos);
}
