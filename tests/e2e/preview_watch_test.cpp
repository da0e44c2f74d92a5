// SPDX-License-Identifier: GPL-2.0-or-later
// walsmith-preview -watch with walsmith -watch, the loop of a painting session: a source saved
// while its page is open in a browser shows its new level 0 there by itself, without a reload.
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "support/grey_game.h"
#include "support/headless_browser.h"
#include "support/platform_expectations.h"
#include "support/tga_builder.h"
#include "support/watching_tool.h"

using namespace walsmith;

namespace {

namespace fs = std::filesystem;

const std::string kWatching = "Watching ./textures for changes; press Ctrl+C to stop\n";

// Evaluates `expression` in the page until it gives `expected`; false after half a minute, a
// guard against a page that never shows it.
bool page_shows(OpenPage& page, const std::string& expression, const std::string& expected) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
        if (page.evaluate(expression) == expected) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The first row's level 0 as the page shows it: the size of the picture it loaded (the level
// and its mips side by side) and the caption below it.
const char* const kLevel0 =
    "(function () {"
    "  var row = document.querySelector('tr[data-walk=\"1\"]');"
    "  var img = row.querySelector('img[alt=\"WAL level 0\"]');"
    "  var cell = img.closest('td');"
    "  return img.naturalWidth + 'x' + img.naturalHeight + ' ' +"
    "         cell.querySelector('.small').textContent;"
    "})()";

}  // namespace

TEST(PreviewWatch, AnOpenPageShowsASavedSourcesNewLevel0ByItself) {
    SKIP_UNLESS_SUPPORTED(Needs::page_in_browser);
    const auto browser = find_chromium();
    ASSERT_TRUE(browser) << "chromium was not found on PATH (nor in WALSMITH_CHROMIUM)";
    GreyGame game;
    game.add_texture("a/one.tga", tga_bytes(solid_tga(16, 16, {60, 60, 60})));
    TempFolder output;
    WatchingTool converter(game.folder().path(), {"-watch"});
    ASSERT_TRUE(converter.wait_for(kWatching)) << converter.out() << converter.err();
    WatchingTool preview(game.folder().path(), {"-watch", "-o", output.path().string()}, {},
                         "walsmith-preview");
    ASSERT_TRUE(preview.wait_for(kWatching)) << preview.out() << preview.err();

    OpenPage page(*browser, "file://" + (output.path() / "index.html").string());
    ASSERT_TRUE(page_shows(page, kLevel0, "\"24x16 16x16\""))
        << page.evaluate(kLevel0).value_or("");
    // Gone if the page loads itself again: the row must change in place.
    ASSERT_EQ(page.evaluate("window.stayed = 'yes'"), "\"yes\"");

    game.add_texture("a/one.tga", tga_bytes(solid_tga(32, 16, {200, 200, 200})));
    ASSERT_TRUE(converter.wait_for("Converted ./textures/a/one.tga", 2)) << converter.out();
    EXPECT_TRUE(page_shows(page, kLevel0, "\"48x16 32x16\""))
        << page.evaluate(kLevel0).value_or("");
    EXPECT_EQ(page.evaluate("window.stayed"), "\"yes\"");

    EXPECT_EQ(converter.interrupt(), 0);
    EXPECT_EQ(preview.interrupt(), 0);
    EXPECT_NE(without_stamps(preview.out()).find("Rewrote row 1: a/one.tga\n"), std::string::npos)
        << preview.out();
    EXPECT_EQ(preview.err(), "");
}
