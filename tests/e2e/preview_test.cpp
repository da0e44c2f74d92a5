// SPDX-License-Identifier: GPL-2.0-or-later
#include <cmath>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "common/file_system.h"
#include "common/text_format.h"
#include "palette/nearest_color.h"
#include "palette/palette.h"
#include "support/game_folder.h"
#include "support/headless_browser.h"
#include "support/platform_expectations.h"
#include "support/run_program.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

ProgramResult run_preview(const fs::path& folder, const std::vector<std::string>& args) {
    return run_program(WALSMITH_PREVIEW_BINARY, args, folder, std::chrono::seconds(120));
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
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().extension() == ".png";
    }
    return count;
}

// The colour error of a texture of one colour: its distance to the nearest palette entry.
double solid_error(const std::vector<uint8_t>& rgb, const Palette& palette) {
    const uint8_t index = nearest_palette_index(rgb[0], rgb[1], rgb[2], palette);
    double sum = 0;
    for (int c = 0; c < 3; ++c) {
        const double d =
            rgb[static_cast<size_t>(c)] - palette[index * 3u + static_cast<unsigned>(c)];
        sum += d * d;
    }
    return std::sqrt(sum);
}

}  // namespace

TEST(PreviewBrowser, DemoFolderShowsEveryPictureAndTakesAScreenshot) {
    SKIP_UNLESS_SUPPORTED(Needs::preview_program);
    const std::string browser = browser_or_fail();
    ASSERT_FALSE(browser.empty());
    TempFolder temp;
    fs::copy(fs::path(WALSMITH_SOURCE_DIR) / "examples/demo", temp.path() / "demo",
             fs::copy_options::recursive);
    ASSERT_EQ(run_tool(temp.path(), {"-q2palette", "demo"}).status, 0);

    const ProgramResult preview = run_preview(temp.path(), {"-q2palette", "demo", "-o", "page"});
    EXPECT_EQ(preview.status, 0);
    EXPECT_EQ(preview.out,
              "Loaded Quake II hardcoded palette\nWrote page/index.html: 6 textures\n");
    EXPECT_EQ(preview.err, "");  // no progress lines: standard error is no terminal here

    const fs::path page = temp.path() / "page/index.html";
    const std::string dom = dump_page(browser, page, "");
    // Four converted textures with a TGA and four levels each, and the two TGA files the
    // converter refused: sign.tga (top-left) is shown, broken.tga (cut short) is not.
    expect_every_picture_decoded(dom, 4 * 5 + 1);
    EXPECT_EQ(png_files_in(temp.path() / "page"), 4u * 5 + 1);
    EXPECT_EQ(row_names(dom).size(), 6u);
    EXPECT_NE(dom.find("demo/sign.tga</b><div class=\"note\">no WAL beside this TGA</div>"),
              std::string::npos);
    EXPECT_NE(dom.find("demo/broken.tga</b><div class=\"note\">TGA not shown: TGA pixel data is "
                       "cut short</div><div class=\"note\">no WAL beside this TGA</div>"),
              std::string::npos);

    const fs::path screenshot = fs::path(WALSMITH_BUILD_DIR) / "preview-demo.png";
    fs::remove(screenshot);
    const ProgramResult shot = run_chromium(
        browser,
        {"--screenshot=" + screenshot.string(), "--window-size=1180,1000", "--hide-scrollbars"},
        "file://" + fs::absolute(page).string());
    EXPECT_FALSE(shot.timed_out);
    EXPECT_EQ(shot.status, 0) << shot.err;
    const auto bytes = read_file(screenshot);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
}

TEST(PreviewBrowser, SortingByErrorReordersTheRows) {
    SKIP_UNLESS_SUPPORTED(Needs::preview_program);
    const std::string browser = browser_or_fail();
    ASSERT_FALSE(browser.empty());
    TempFolder temp;
    const fs::path textures = temp.make_folder("game/textures");
    // Colours whose distance to the Quake II palette grows.
    const std::vector<std::vector<uint8_t>> colours = {{0, 0, 0}, {9, 5, 2}, {0, 128, 128}};
    std::vector<double> errors;
    for (const auto& colour : colours) {
        errors.push_back(solid_error(colour, builtin_q2_palette));
    }
    ASSERT_LT(errors[0], errors[1]);
    ASSERT_LT(errors[1], errors[2]);
    // The files are made first and coloured in listing order, so the walk meets them in
    // order of growing error and sorting by error (worst first) must turn them round.
    for (const char* name : {"red.tga", "green.tga", "blue.tga"}) {
        temp.write(std::string("game/textures/") + name, std::vector<uint8_t>{});
    }
    const auto listed = list_folder(textures.string());
    ASSERT_TRUE(listed.has_value());
    for (size_t i = 0; i < listed->size(); ++i) {
        const auto& c = colours[i];
        temp.write("game/textures/" + (*listed)[i], tga_bytes(solid_tga(8, 8, {c[2], c[1], c[0]})));
    }
    ASSERT_EQ(run_tool(temp.path(), {"-q2palette", "game"}).status, 0);
    // A WAL without its TGA has no error and goes last.
    fs::copy_file(textures / "red.wal", textures / "lost.wal");

    const ProgramResult preview = run_preview(temp.path(), {"-q2palette", "game", "-o", "page"});
    ASSERT_EQ(preview.status, 0) << preview.err;
    const fs::path page = temp.path() / "page/index.html";

    const std::string walk_dom = dump_page(browser, page, "");
    expect_every_picture_decoded(walk_dom, 3 * 5 + 4);  // lost.wal has no TGA picture
    const auto walk_order = row_names(walk_dom);
    ASSERT_EQ(walk_order.size(), 4u);
    EXPECT_EQ(matches(walk_dom, "<tr data-walk=\"(\\d+)\""),
              (std::vector<std::string>{"1", "2", "3", "4"}));
    for (size_t i = 0; i < listed->size(); ++i) {
        SCOPED_TRACE((*listed)[i]);
        const std::string row = "data-name=\"" + (*listed)[i] + "\" data-error=\"" +
                                format_text("%.4f", errors[i]) + "\"";
        EXPECT_NE(walk_dom.find(row), std::string::npos);
    }

    const std::string error_dom = dump_page(browser, page, "#sort=error");
    EXPECT_NE(error_dom.find("data-sorted=\"error\""), std::string::npos);
    const std::vector<std::string> worst_first = {(*listed)[2], (*listed)[1], (*listed)[0],
                                                  "lost.wal"};
    EXPECT_EQ(row_names(error_dom), worst_first);
    EXPECT_NE(row_names(error_dom), walk_order);

    const std::string name_dom = dump_page(browser, page, "#sort=name");
    EXPECT_EQ(row_names(name_dom),
              (std::vector<std::string>{"blue.tga", "green.tga", "lost.wal", "red.tga"}));
}

TEST(PreviewRun, CommandLineOutcomes) {
    SKIP_UNLESS_SUPPORTED(Needs::preview_program);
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
        const ProgramResult result = run_preview(temp.path() / c.folder, c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_FALSE(fs::exists(temp.path() / "game/walsmith-preview"));
    EXPECT_FALSE(fs::exists(temp.path() / "game/textures/x"));
    EXPECT_TRUE(fs::exists(temp.path() / "page/index.html"));

    const ProgramResult help = run_preview(temp.path() / "empty", {"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(
                  std::string("Usage: ") + WALSMITH_PREVIEW_BINARY + " [options] [directory]\n", 0),
              0u);
    EXPECT_EQ(help.err, "");
}
