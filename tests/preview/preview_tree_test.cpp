// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/preview_tree.h"

#include <algorithm>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "preview/png_decode.h"
#include "support/game_folder.h"
#include "support/tga_builder.h"
#include "wal/wal_texture.h"

using namespace walsmith;

namespace {

// Fills all levels with a single palette index, so any level read back has one known colour. It
// returns void because ASSERT_TRUE needs that; a failure leaves only this helper and the calling
// test runs on.
void write_wal_file(const std::filesystem::path& path, uint32_t side, uint8_t index) {
    const WalHeader header = make_wal_header("x", side, side);
    MipChain levels;
    const auto sizes = mip_level_sizes(side, side);
    for (size_t level = 0; level < levels.size(); ++level) {
        levels[level].assign(sizes[level], index);
    }
    BufferSink sink;
    ASSERT_TRUE(write_wal(path.string(), header, levels, sink));
}

// The names the walk must give, in the order the folders list them: a folder's entries
// take the folder's place.
std::vector<std::string> listed_order(const std::filesystem::path& top,
                                      const std::vector<std::string>& wanted) {
    std::vector<std::string> order;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const std::string&)> walk = [&](const std::string& relative) {
        // The order of the listing is taken as it comes, so the expected order matches whatever
        // list_folder yields instead of assuming an alphabetical one.
        const auto names = list_folder((top / relative).string());
        for (const std::string& name : *names) {
            const std::string shown = relative.empty() ? name : relative + "/" + name;
            // Tested before the name is looked up, so a folder whose name ends in .tga is entered
            // and not taken for a texture.
            if (std::filesystem::is_directory(top / shown)) {
                walk(shown);
            } else if (std::find(wanted.begin(), wanted.end(), shown) != wanted.end()) {
                order.push_back(shown);
            }
        }
    };
    walk("");
    return order;
}

}  // namespace

TEST(PreviewTree, PairsTgaAndWalFilesInWalkOrder) {
    TempFolder root;
    const auto textures = root.make_folder("textures");
    // Opaque red, so the shown picture can be checked after the PNG round trip.
    root.write("textures/a.tga", tga_bytes(solid_tga(4, 4, {0, 0, 255})));
    write_wal_file(textures / "a.wal", 4, 1);
    // Has no WAL beside it, and its upper-case ending must still be recognised.
    root.write("textures/b.TGA", tga_bytes(solid_tga(2, 2, {1, 2, 3})));
    write_wal_file(textures / "orphan.wal", 8, 2);
    // An upper-case TGA must pair with a lower-case .wal and give one row without notes.
    root.write("textures/x.TGA", tga_bytes(solid_tga(2, 2, {1, 2, 3})));
    write_wal_file(textures / "x.wal", 2, 3);
    // The pair differs in size, 2 x 2 against 4 x 4, so both pictures are shown but no colour
    // error can be measured.
    root.write("textures/sub/d.tga", tga_bytes(solid_tga(2, 2, {1, 2, 3})));
    write_wal_file(textures / "sub/d.wal", 4, 3);
    // Ten bytes are too few for a WAL header, and the folder itself is named like a TGA.
    root.write("textures/folder.tga/inner.wal", std::vector<uint8_t>(10, 0));
    root.write("textures/notes.txt", std::string("not a texture"));
    const auto output = root.make_folder("out");

    Palette palette{};
    // Entries take 3 bytes, so entry 1 starts at byte 3; all other bytes stay 0.
    palette[3] = 250;  // entry 1: (250, 0, 0)
    BufferSink sink;
    PreviewRun run{output.string(), palette, sink, true};
    PreviewWalk walk{run, {}};
    preview_tree(textures.string(), walk);

    struct Expected {
        std::vector<std::string> notes;
        bool source;
        bool level0;
    };
    // A pair gives one row under the name of its TGA, and a WAL gets a row of its own only when it
    // has no TGA. That makes six rows, with none for a.wal or notes.txt.
    const std::map<std::string, Expected> expected = {
        {"a.tga", {{}, true, true}},
        {"b.TGA", {{"no WAL beside this TGA"}, true, false}},
        {"orphan.wal", {{"no TGA for this WAL"}, false, true}},
        {"x.TGA", {{}, true, true}},
        {"sub/d.tga", {{"TGA is 2x2 but WAL is 4x4: colour error not measured"}, true, true}},
        {"folder.tga/inner.wal",
         {{"no TGA for this WAL", "WAL not shown: WAL header is cut short"}, false, false}},
    };
    // The map is sorted by name, which need not be the walk order, so listed_order rearranges the
    // names.
    std::vector<std::string> names;
    for (const auto& [name, unused] : expected) {
        names.push_back(name);
    }
    const auto order = listed_order(textures, names);
    // Stops the test on a mismatch, since order[i] below would otherwise run past its end.
    ASSERT_EQ(walk.rows.size(), order.size());
    for (size_t i = 0; i < walk.rows.size(); ++i) {
        const PreviewRow& row = walk.rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.number, static_cast<int>(i) + 1);
        EXPECT_EQ(row.name, order[i]);
        // at throws for an unknown name, so an unexpected row fails the test instead of being
        // compared with an empty entry.
        const Expected& want = expected.at(row.name);
        EXPECT_EQ(row.notes, want.notes);
        EXPECT_EQ(row.source.has_value(), want.source);
        EXPECT_EQ(row.levels[0].has_value(), want.level0);
        // An error is measured only when both pictures exist and no note was made; sub/d.tga has
        // both but carries the size note.
        EXPECT_EQ(row.error.has_value(), want.source && want.level0 && want.notes.empty());
    }
    // Only the progress lines, one per row as it is made.
    std::string progress;
    for (const PreviewRow& row : walk.rows) {
        progress += "Preview " + std::to_string(row.number) + ": " + row.name + "\n";
    }
    // Compares the whole error stream, so an extra warning, say about the short WAL, would fail
    // here; such problems belong in the row's notes.
    EXPECT_EQ(sink.text(Stream::err), progress);

    const auto a = std::find_if(walk.rows.begin(), walk.rows.end(),
                                [](const PreviewRow& row) { return row.name == "a.tga"; });
    ASSERT_NE(a, walk.rows.end());
    ASSERT_TRUE(a->error.has_value());
    EXPECT_DOUBLE_EQ(a->error->mean, 5.0);  // (255, 0, 0) against (250, 0, 0)
    // The WAL uses only index 1, and a cut-out pixel is one with index 255.
    EXPECT_EQ(a->cutout, 0u);
    // The source and level 0 as the page shows them.
    const struct {
        std::string file;
        uint8_t red;
    } pictures[] = {{a->source->file, 255}, {a->levels[0]->file, 250}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.file);
        const DecodedPng png = decode_png(read_file(output / picture.file));
        ASSERT_TRUE(png.ok) << png.problem;
        std::vector<uint8_t> expected_samples;
        // 16 pixels of 4 x 4, three samples each: an opaque picture is stored without alpha.
        for (int i = 0; i < 16; ++i) {
            expected_samples.insert(expected_samples.end(), {picture.red, 0, 0});
        }
        EXPECT_EQ(png.samples, expected_samples);
    }
}
