#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "support/game_folder.h"
#include "support/grey_game.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

namespace fs = std::filesystem;

namespace {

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
    std::mt19937 random(1234);
    auto pick = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    for (int folder = 0; folder < 12; ++folder) {
        const std::string dir = "textures/set" + std::to_string(folder) + "/";
        std::string ini;
        for (int i = 0; i < 25; ++i) {
            const std::string name = "tex" + std::to_string(i);
            const auto width = static_cast<uint16_t>(1u << pick(7));
            const auto height = static_cast<uint16_t>(1 + pick(40));
            const bool alpha = pick(2) == 1;
            TgaImage image;
            image.header = tga_header(kTgaTrueColor, width, height, alpha ? 32 : 24);
            for (uint32_t p = 0; p < uint32_t{width} * height; ++p) {
                image.data.insert(image.data.end(),
                                  {static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256)),
                                   static_cast<uint8_t>(pick(256))});
                if (alpha) {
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
                bytes.resize(bytes.size() / 2);  // refused
            }
            game.write(dir + name + ".tga", bytes);
            if (pick(3) == 0) {
                ini += "[" + name + "]\nFlags=" + std::to_string(pick(5000)) +
                       "\nValue=" + std::to_string(pick(100)) + "\n";
            }
            if (pick(10) == 0) {
                game.write(dir + name + ".wal", std::string("existing"));
            }
        }
        // Two TGAs that write the same WAL and sidecar.
        game.write(dir + "dup.tga", tga_bytes(solid_tga(4, 4, {10, 20, 30})));
        game.write(dir + "dup.TGA", tga_bytes(solid_tga(4, 4, {200, 100, 50})));
        ini += "[dup]\nContents=3\n";
        if (folder % 3 != 0) {
            game.write(dir + "textureinfo.ini", ini);
        }
    }
}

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
        TempFolder sequential;
        TempFolder parallel;
        build_mixed_tree(sequential);
        build_mixed_tree(parallel);
        const ToolResult one = run_tool(sequential.path(), options, one_worker);
        const ToolResult eight = run_tool(parallel.path(), options, eight_workers);
        EXPECT_EQ(one.status, eight.status);
        EXPECT_EQ(one.out, eight.out);
        EXPECT_EQ(one.err, eight.err);
        EXPECT_GT(one.out.size(), 1000u);
        EXPECT_TRUE(tree_files(sequential.path()) == tree_files(parallel.path()));
    }
}
