// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/grey_game.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

// Passed to run_tool as its setup step, so that the worker count reaches the tool through its
// environment. The last argument of setenv makes it replace a value already set.
void one_worker() {
    setenv("WALSMITH_JOBS", "1", 1);
}

void eight_workers() {
    setenv("WALSMITH_JOBS", "8", 1);
}

// A few hundred textures of every kind the walk meets: plain and run-length, 24- and
// 32-bit (cutouts, semi-transparent), refused files, names that collide on their WAL, WALs
// that already exist, and textureinfo.ini sections.
void build_mixed_tree(const TempFolder& game) {
    game.write("colormap.pcx", grey_pcx());
    // The seed is fixed because two calls must build identical trees. The results depend on the
    // order of the draws, so an added or moved pick changes everything generated after it.
    std::mt19937 random(1234);
    // The standard fixes the numbers mt19937 produces but not those of its distributions, so the
    // remainder is taken directly and the tree is the same with every standard library.
    auto pick = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    for (int folder = 0; folder < 12; ++folder) {
        const std::string dir = "textures/set" + std::to_string(folder) + "/";
        std::string ini;
        for (int i = 0; i < 25; ++i) {
            const std::string name = "tex" + std::to_string(i);
            // Widths are powers of two from 1 to 64, heights run from 1 to 40, so many textures
            // are far from square and some are a single row or column.
            const auto width = static_cast<uint16_t>(1u << pick(7));
            const auto height = static_cast<uint16_t>(1 + pick(40));
            const bool alpha = pick(2) == 1;
            TgaImage image;
            image.header = tga_header(kTgaTrueColor, width, height, alpha ? 32 : 24);
            for (uint32_t p = 0; p < uint32_t{width} * height; ++p) {
                // The elements of a braced list are evaluated from left to right, which keeps the
                // three draws in a fixed order.
                image.data.insert(image.data.end(),
                                  {static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256)),
                                   static_cast<uint8_t>(pick(256))});
                if (alpha) {
                    // About three quarters of the pixels are fully opaque. The rest draw any value
                    // from 0 to 255, which gives both holes and partial transparency.
                    image.data.push_back(pick(4) == 0 ? static_cast<uint8_t>(pick(256)) : 255);
                }
            }
            if (pick(5) == 0) {
                // Run-length: one run per pixel keeps the builder simple.
                TgaImage rle = image;
                rle.header.image_type = kTgaTrueColorRle;
                rle.data.clear();
                const unsigned size = alpha ? 4 : 3;
                for (size_t at = 0; at < image.data.size(); at += size) {
                    append_run(rle.data, 1,
                               {image.data.begin() + static_cast<long>(at),
                                image.data.begin() + static_cast<long>(at + size)});
                }
                image = rle;
            }
            std::vector<uint8_t> bytes = tga_bytes(image);
            if (pick(12) == 0) {
                // Half of the bytes are cut off while the header still promises the full image.
                bytes.resize(bytes.size() / 2);  // refused
            }
            game.write(dir + name + ".tga", bytes);
            // Sections are drawn without regard to whether the texture was cut short above, so
            // some belong to textures that get refused.
            if (pick(3) == 0) {
                ini += "[" + name + "]\nFlags=" + std::to_string(pick(5000)) +
                       "\nValue=" + std::to_string(pick(100)) + "\n";
            }
            // These leftovers make the overwriting and the -skipoverwrite runs behave differently.
            if (pick(10) == 0) {
                game.write(dir + name + ".wal", std::string("existing"));
            }
        }
        // Two TGAs that write the same WAL and sidecar.
        game.write(dir + "dup.tga", tga_bytes(solid_tga(4, 4, {10, 20, 30})));
        // The colours differ from those of dup.tga, so the contents of dup.wal reveal which of the
        // two was written last, and a change of order between workers shows in the file
        // comparison.
        game.write(dir + "dup.TGA", tga_bytes(solid_tga(4, 4, {200, 100, 50})));
        ini += "[dup]\nContents=3\n";
        // Folders 0, 3, 6 and 9 go without the file, so textures without any metadata are covered
        // too.
        if (folder % 3 != 0) {
            game.write(dir + "textureinfo.ini", ini);
        }
    }
}

// Keys are relative to the root, so trees in different temporary folders can be compared, and the
// map sorts them, so the order of the directory walk has no influence. Inputs are included, which
// also catches a damaged source or a leftover temporary.
std::map<std::string, std::vector<uint8_t>> tree_files(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] = read_file(entry.path());
        }
    }
    return files;
}

}  // namespace

TEST(Parallel, EightWorkersGiveTheSequentialRunByteForByte) {
    const std::vector<std::vector<std::string>> option_sets = {
        {}, {"-skipoverwrite"}, {"-wal_json", "-alphathresh", "128"}, {"-scanalpha"}};
    for (const auto& options : option_sets) {
        std::string label;
        for (const auto& option : options) {
            label += option + " ";
        }
        SCOPED_TRACE(label);
        // Each run gets its own tree. In a shared one the second run would find the WALs of the
        // first, and -skipoverwrite would then do something else.
        TempFolder sequential;
        TempFolder parallel;
        build_mixed_tree(sequential);
        build_mixed_tree(parallel);
        const ToolResult one = run_tool(sequential.path(), options, one_worker);
        const ToolResult eight = run_tool(parallel.path(), options, eight_workers);
        // The runs are compared with each other and not with a fixed status, since what matters is
        // that they agree.
        EXPECT_EQ(one.status, eight.status);
        EXPECT_EQ(one.out, eight.out);
        EXPECT_EQ(one.err, eight.err);
        // Two runs that both stop early with the same short message would also be equal; this
        // demands real output.
        EXPECT_GT(one.out.size(), 1000u);
        // Compared inside EXPECT_TRUE, so that a failure does not print the bytes of both trees.
        EXPECT_TRUE(tree_files(sequential.path()) == tree_files(parallel.path()));
    }
}

// Textures whose names share their first 31 characters are stored under one name: the later
// in walk order names the earlier, and the report is the same for any number of workers.
TEST(Parallel, TexturesStoredUnderOneNameAreNamedTogether) {
    GreyGame game;
    // 35 characters, so the "1" and "2" that tell the textures apart come after the cut at 31.
    // Both are stored as "stone_walls/cobblestone_dark_mo".
    const std::string folder = "stone_walls/cobblestone_dark_mossy_";
    const std::string stored = folder.substr(0, 31);
    for (const char* variant : {"1", "2"}) {
        game.add_texture(folder + variant + ".tga", tga_bytes(solid_tga(4, 4, {9, 9, 9})));
    }
    // Names of at most 20 characters stay whole and cause no warnings. The extra textures give
    // eight workers enough to do for their order of finishing to differ.
    for (int i = 0; i < 30; ++i) {
        game.add_texture("stone_walls/filler" + std::to_string(i) + ".tga",
                         tga_bytes(solid_tga(16, 16, {1, 2, 3})));
    }
    const ToolResult one = game.run({}, one_worker);
    const ToolResult eight = game.run({}, eight_workers);
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, eight.out);
    EXPECT_EQ(one.err, eight.err);

    const std::string first_name = "./textures/" + folder;
    // Which of the two comes first depends on how the file system lists them, so it is read from
    // the output and the expected warnings are built to match.
    const bool one_first = one.out.find("Converted " + first_name + "1.tga") <
                           one.out.find("Converted " + first_name + "2.tga");
    const std::string earlier = first_name + (one_first ? "1" : "2");
    const std::string later = first_name + (one_first ? "2" : "1");
    const auto cut = [&stored](const std::string& stem) {
        // "./textures/" has 11 characters, so substr(11) leaves the texture name below the
        // textures folder.
        return "Warning: " + stem + ".tga: texture name '" + stem.substr(11) +
               "' is longer than 31 characters; stored as '" + stored + "'\n";
    };
    EXPECT_EQ(one.err, cut(earlier) + cut(later) + "Warning: " + earlier + ".tga and " + later +
                           ".tga are both stored as texture name '" + stored + "'\n");
}

namespace {

// Sets WALSMITH_JOBS for the programs started while it lives, then puts back what was there.
class JobsSetting {
  public:
    explicit JobsSetting(const std::string& value) {
        // The pointer from getenv may become invalid once the variable changes, so the text is
        // copied before setenv runs.
        if (const char* old = std::getenv("WALSMITH_JOBS")) {
            saved_ = old;
        }
        setenv("WALSMITH_JOBS", value.c_str(), 1);
    }
    ~JobsSetting() {
        if (saved_) {
            setenv("WALSMITH_JOBS", saved_->c_str(), 1);
        } else {
            // Without a saved value the variable was not set at all, so it is removed again and
            // not left empty.
            unsetenv("WALSMITH_JOBS");
        }
    }
    // A copy would restore the environment a second time, possibly while another setting is still
    // in force.
    JobsSetting(const JobsSetting&) = delete;
    JobsSetting& operator=(const JobsSetting&) = delete;

  private:
    // Empty if the variable was unset, which differs from a variable set to an empty string.
    std::optional<std::string> saved_;
};

}  // namespace

// A WALSMITH_JOBS that names no worker count from 1 to 256 is reported once and the run goes
// on with the default.
TEST(Parallel, InvalidJobCountsAreReportedAndIgnored) {
    // One game serves all cases. From the second run on, a.wal exists and is simply replaced, so
    // the expected output stays the same.
    GreyGame game;
    const std::string tga = game.add_texture("a.tga", tga_bytes(solid_tga(1, 1, {9, 9, 9})));
    const std::string converted = "Loaded palette from colormap.pcx\nConverted " + tga +
                                  " -> ./textures/a.wal\n" + conversion_report(1, 0, 0);
    struct Case {
        std::string value;
        bool valid;
    };
    // The rows stand on both sides of the limits: 0 and 257 are just outside 1 to 256. "3x" shows
    // that the whole text must be a number, and the twenty digits exceed 64 bits, so overflow must
    // not wrap into a valid count.
    const std::vector<Case> cases = {
        {"", false},
        {"abc", false},
        {"0", false},
        {"-2", false},
        {"257", false},
        {"3x", false},
        {"99999999999999999999", false},
        {"1", true},
        {"8", true},
        {"256", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.value + "'");
        // Has to be a named variable: it lasts to the end of the loop body and so covers both
        // runs, while an unnamed temporary would restore the old value at once.
        const JobsSetting jobs(c.value);
        const std::string warning =
            c.valid ? "" : "Warning: ignoring invalid WALSMITH_JOBS value '" + c.value + "'\n";
        const ToolResult conversion = game.run({});
        EXPECT_EQ(conversion.status, 0);
        EXPECT_EQ(conversion.out, converted);
        EXPECT_EQ(conversion.err, warning);
        // The scan reads the same setting, so it must give the same single warning. The 24-bit
        // texture has no alpha, hence the two zeros.
        const ToolResult scan = game.run({"-scanalpha"});
        EXPECT_EQ(scan.out, "0 TGAs with alpha, 0 with semi-transparent alpha\n");
        EXPECT_EQ(scan.err, warning);
    }
}
