// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/pcx/pcx_trailer.h"

#include <gtest/gtest.h>

#include "core/loading/pcx_load.h"
#include "support/game_folder.h"
#include "support/pcx_builder.h"

using namespace walsmith;

namespace {

// Checks that a palette is read from the last 769 bytes of a PCX file, a marker byte and then 768
// bytes of colours. Both main tests run the cases of trailer_cases, one on bytes in memory and one
// through a file in a temporary folder, so the two readers are held to one rule. An empty expected
// value means no palette.
struct TrailerCase {
    const char* what;
    std::vector<uint8_t> bytes;
    std::optional<Palette> expected;
};

std::vector<TrailerCase> trailer_cases() {
    const Palette palette = test_palette(1);
    std::vector<uint8_t> marker_too_early = pcx_bytes(palette, 10);
    // The added byte moves the marker to 770 bytes from the end, where it must not be found.
    marker_too_early.push_back(0);
    std::vector<uint8_t> only_palette(palette.begin(), palette.end());
    return {
        {"filler, marker and palette", pcx_bytes(palette, 128), palette},
        {"exactly 769 bytes", pcx_bytes(palette, 0), palette},
        {"768 bytes", only_palette, std::nullopt},
        {"empty", {}, std::nullopt},
        {"wrong marker", pcx_bytes(palette, 128, 10), std::nullopt},
        {"marker one byte too early", marker_too_early, std::nullopt},
    };
}

}  // namespace

TEST(PcxTrailer, MarkerThenPaletteAtTheEnd) {
    for (const auto& c : trailer_cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pcx_trailer_palette(c.bytes), c.expected);
    }
}

TEST(PcxTrailer, LooseFileFollowsTheSameRule) {
    TempFolder folder;
    for (const auto& c : trailer_cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_pcx_palette_file(folder.write("colormap.pcx", c.bytes).string()),
                  c.expected);
    }
}

TEST(PcxTrailer, LooseFileThatCannotBeRead) {
    TempFolder folder;
    EXPECT_EQ(read_pcx_palette_file((folder.path() / "missing.pcx").string()), std::nullopt);
    // A folder in place of a file gives no palette, just as a missing file does.
    EXPECT_EQ(read_pcx_palette_file(folder.make_folder("folder.pcx").string()), std::nullopt);
}
