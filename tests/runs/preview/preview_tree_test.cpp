// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/preview_tree.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "core/mips/mip_chain.h"
#include "core/palette/palette.h"
#include "core/perceptual/cie_lab.h"
#include "core/perceptual/ciede2000.h"
#include "formats/wal/wal_header.h"
#include "runs/conversion/texture_writer.h"
#include "runs/preview/preview_page.h"
#include "runs/preview/written_png.h"
#include "support/game_folder.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

// Writes a square WAL whose mip levels all hold the one index, so a picture shown from it has one
// flat colour. The name in the header is "x" whatever the file is called, which gives a.wal the
// finding wal-name-mismatch and x.wal none.
void write_wal_file(const std::filesystem::path& path, uint32_t side, uint8_t index) {
    const WalHeader header = make_wal_header("x", side, side);
    MipChain levels;
    const auto sizes = mip_level_sizes(side, side);
    for (size_t level = 0; level < levels.size(); ++level) {
        levels[level].assign(sizes[level], index);
    }
    BufferSink sink;
    WriteFailures failures;
    ASSERT_TRUE(write_wal(path.string(), header, levels, sink, failures));
}

// The names the walk must give, in the order the folders list them: a folder's entries
// take the folder's place.
std::vector<std::string> listed_order(const std::filesystem::path& top,
                                      const std::vector<std::string>& wanted) {
    std::vector<std::string> order;
    // A std::function and not auto, since the lambda calls itself by name. It takes paths relative
    // to `top`, the empty one standing for `top` itself.
    std::function<void(const std::string&)> walk = [&](const std::string& relative) {
        const auto names = list_folder((top / relative).string());
        for (const std::string& name : *names) {
            const std::string shown = relative.empty() ? name : relative + "/" + name;
            // Asked before the name is looked up, because folder.tga is a folder despite its
            // ending and must be walked into. Recursing here puts its entries between those of its
            // siblings.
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

// The names keep the row's own order, repeats included, so comparing the result with a list also
// checks the order of the findings.
std::vector<std::string> codes(const PreviewRow& row) {
    std::vector<std::string> names;
    for (const Finding& finding : row.findings) {
        names.push_back(finding_kind(finding.code).name);
    }
    return names;
}

// One folder holds a texture for each way of pairing: both files, a TGA alone, a WAL alone, a
// stale WAL, sizes that differ and a WAL too short to read. The rows are checked against a table
// first, then the messages and written files, then the pixels of a.tga.
TEST(PreviewTree, PairsTgaAndWalFilesInWalkOrderWithTheirFindings) {
    TempFolder root;
    const auto textures = root.make_folder("textures");
    // Opaque red, so the shown picture can be checked after the PNG round trip.
    root.write("textures/a.tga", tga_bytes(solid_tga(4, 4, {0, 0, 255})));
    write_wal_file(textures / "a.wal", 4, 1);
    root.write("textures/b.TGA", tga_bytes(solid_tga(2, 2, {1, 2, 3})));
    // Side 8 is a multiple of 8, so this WAL gets no wal-not-multiple-of-8, unlike those of side 4
    // and 2.
    write_wal_file(textures / "orphan.wal", 8, 2);
    root.write("textures/x.TGA", tga_bytes(solid_tga(2, 2, {1, 2, 3})));
    write_wal_file(textures / "x.wal", 2, 3);
    root.write("textures/sub/d.tga", tga_bytes(solid_tga(2, 2, {1, 2, 3})));
    // Twice the TGA's side: the TGA is smaller than its WAL, which gives image-smaller and a note
    // in place of a colour difference.
    write_wal_file(textures / "sub/d.wal", 4, 3);
    root.write("textures/folder.tga/inner.wal", std::vector<uint8_t>(10, 0));
    root.write("textures/notes.txt", std::string("not a texture"));
    // Older than its TGA.
    std::filesystem::last_write_time(
        textures / "x.wal",
        std::filesystem::last_write_time(textures / "x.TGA") - std::chrono::hours(1));
    const auto output = root.make_folder("out");

    // All entries start black. An entry takes three bytes, so byte 3 is the red of entry 1, the
    // index a.wal is filled with.
    Palette palette{};
    palette[3] = 250;  // entry 1: (250, 0, 0)
    PngCompressors compressors;
    const PreviewSettings settings{"game", output.string(), palette, {}, compressors};
    BufferSink sink;
    const auto rows = preview_tree(textures.string(), settings, 1, true, sink);
    ASSERT_TRUE(rows.has_value());
    const PreviewRows& done = *rows;

    struct Expected {
        std::vector<std::string> findings;
        std::vector<std::string> notes;
        bool source;
        bool level0;
    };
    // The WALs written here are all named "x"; only x.wal has its own name.
    const std::map<std::string, Expected> expected = {
        {"a.tga",
         {{"texture-at-top", "wal-name-mismatch", "wal-not-multiple-of-8"}, {}, true, true}},
        {"b.TGA", {{"texture-at-top", "tga-without-wal"}, {}, true, false}},
        {"orphan.wal",
         {{"texture-at-top", "wal-without-tga", "wal-name-mismatch"}, {}, false, true}},
        {"x.TGA", {{"texture-at-top", "wal-stale", "wal-not-multiple-of-8"}, {}, true, true}},
        {"sub/d.tga",
         {{"wal-name-mismatch", "wal-not-multiple-of-8", "image-smaller"},
          {"TGA is 2x2 but WAL is 4x4: colour error not measured"},
          true,
          true}},
        {"folder.tga/inner.wal",
         {{"name-characters", "wal-without-tga", "wal-short"},
          {"WAL not shown: WAL header is cut short"},
          false,
          false}},
    };
    // A std::map sorts by name, which need not be the folder's order, so the expected order comes
    // from the listing and the keys select from it.
    std::vector<std::string> names;
    for (const auto& [name, unused] : expected) {
        names.push_back(name);
    }
    const auto order = listed_order(textures, names);
    ASSERT_EQ(done.rows.size(), order.size());
    for (size_t i = 0; i < done.rows.size(); ++i) {
        const PreviewRow& row = done.rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.number, static_cast<int>(i) + 1);
        EXPECT_EQ(row.name, order[i]);
        const Expected& want = expected.at(row.name);
        EXPECT_EQ(codes(row), want.findings);
        EXPECT_EQ(row.notes, want.notes);
        EXPECT_EQ(row.source.has_value(), want.source);
        EXPECT_EQ(row.levels[0].has_value(), want.level0);
        // Having both pictures is not enough: sub/d.tga has both, but its note says that the sizes
        // differ, so it carries no difference. Only a.tga and x.TGA do.
        EXPECT_EQ(row.difference.has_value(), want.source && want.level0 && want.notes.empty());
    }
    // Only the progress lines, one per row in walk order.
    std::string progress;
    for (const PreviewRow& row : done.rows) {
        progress += "Preview " + std::to_string(row.number) + ": " + row.name + "\n";
    }
    EXPECT_EQ(sink.text(Stream::err), progress);
    EXPECT_EQ(done.failed_writes, 0);
    // Two pictures for a texture with both files, one for one with either.
    EXPECT_EQ(done.written.size(), 3u * 2 + 2);
    // The eight are two each for a.tga, x.TGA and sub/d.tga and one each for b.TGA and orphan.wal;
    // inner.wal gives none. The names are relative to the output folder.
    for (const std::string& file : done.written) {
        EXPECT_TRUE(std::filesystem::exists(output / file)) << file;
    }

    const auto a = std::find_if(done.rows.begin(), done.rows.end(),
                                [](const PreviewRow& row) { return row.name == "a.tga"; });
    ASSERT_NE(a, done.rows.end());
    ASSERT_TRUE(a->difference.has_value());
    // (255, 0, 0) against (250, 0, 0) at every pixel, blurred or not.
    const double red = ciede2000(lab_from_srgb(255, 0, 0), lab_from_srgb(250, 0, 0));
    EXPECT_EQ(a->difference->compared, 16u);
    EXPECT_NEAR(a->difference->delta_e, red, 1e-9);
    EXPECT_NEAR(a->difference->blurred_delta_e, red, 1e-9);
    EXPECT_EQ(a->cutout, 0u);
    // The source and level 0 as the page shows them.
    const struct {
        std::string file;
        uint8_t red;
    } pictures[] = {{a->source->file, 255}, {a->levels[0]->file, 250}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.file);
        const WrittenPng png = read_written_png(read_file(output / picture.file));
        ASSERT_TRUE(png.ok) << png.problem;
        const std::vector<uint8_t> rgba = png_rgba(png);
        ASSERT_GE(png.width, 4u);
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < 4; ++x) {
                // The PNG's own width is the stride: at width 4 the pixel (2, 1) starts at byte
                // 24. The widening to 64 bits comes before the multiplication.
                const uint8_t* px = &rgba[(uint64_t{y} * png.width + x) * 4];
                EXPECT_EQ(std::vector<uint8_t>(px, px + 4),
                          (std::vector<uint8_t>{picture.red, 0, 0, 255}));
            }
        }
    }
}

// Parallel workers change nothing that comes out: rows, files written and messages.
TEST(PreviewTree, AnyNumberOfWorkersGivesTheSameRun) {
    TempFolder root;
    const auto textures = root.make_folder("textures");
    // Twelve textures over set0, set1 and set2, with widths from 4 to 15 and blue values from 0 to
    // 220, so no two of them are alike.
    for (int i = 0; i < 12; ++i) {
        const std::string stem = "set" + std::to_string(i % 3) + "/t" + std::to_string(i);
        root.write("textures/" + stem + ".tga",
                   tga_bytes(solid_tga(static_cast<uint16_t>(4 + i), 4,
                                       {static_cast<uint8_t>(i * 20), 9, 9})));
        // Textures 0, 4 and 8 stay without a WAL. The others get side 8 for odd i and side 4 for
        // even i, which never equals the TGA's size: texture 2 is 6 x 4 against 4 x 4.
        if (i % 4 != 0) {
            write_wal_file(textures / (stem + ".wal"), 4 + static_cast<uint32_t>(i % 2) * 4,
                           static_cast<uint8_t>(i));
        }
    }
    std::string first_page;
    std::vector<std::string> first_written;
    // One worker has to come first: its page and file list are what the run with four is held
    // against.
    for (const unsigned workers : {1u, 4u}) {
        SCOPED_TRACE(workers);
        // A folder for each run keeps the second from meeting files of the first. As the pages
        // must be equal, neither may contain its output path.
        const auto output = root.make_folder("out" + std::to_string(workers));
        PngCompressors compressors;
        const PreviewSettings settings{
            "game", output.string(), builtin_q2_palette, {}, compressors};
        BufferSink sink;
        const auto rows = preview_tree(textures.string(), settings, workers, true, sink);
        ASSERT_TRUE(rows.has_value());
        const PreviewRows& done = *rows;
        const std::string page = render_page("game", done.rows, done.html);
        // Passing done.html must give the same page as leaving it out, so the HTML a run hands
        // over has to agree with its rows.
        EXPECT_EQ(page, render_page("game", done.rows));
        if (workers == 1) {
            first_page = page;
            first_written = done.written;
        } else {
            EXPECT_EQ(page, first_page);
            EXPECT_EQ(done.written, first_written);
        }
        // The nine WALs share the rows of their TGAs, so there are 12 rows and not 21.
        EXPECT_EQ(done.rows.size(), 12u);
    }
}

// A link in the output folder named like a picture folder would lead the pictures out of it:
// the run stops before any is written.
TEST(PreviewTree, NoPictureGoesThroughALinkOutOfTheOutputFolder) {
    TempFolder root;
    const auto textures = root.make_folder("textures");
    root.write("textures/a.tga", tga_bytes(solid_tga(4, 4, {0, 0, 255})));
    const auto output = root.make_folder("out");
    const auto elsewhere = root.make_folder("elsewhere");
    // The link's target exists, so a picture written to out/01 would land in `elsewhere` if the
    // run did not stop.
    std::filesystem::create_directory_symlink(elsewhere, output / "01");
    PngCompressors compressors;
    const PreviewSettings settings{"game", output.string(), builtin_q2_palette, {}, compressors};
    BufferSink sink;
    EXPECT_FALSE(preview_tree(textures.string(), settings, 1, false, sink).has_value());
    EXPECT_EQ(sink.text(Stream::err), "Error: " + output.string() +
                                          "/01 leads out of the output folder " + output.string() +
                                          "; choose another with -o DIR.\n");
    // The message alone would not prove that nothing was written before it.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}
