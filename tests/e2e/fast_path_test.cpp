// SPDX-License-Identifier: GPL-2.0-or-later
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "core/palette/nearest_color.h"
#include "core/source/tga_gate.h"
#include "programs/walsmith/run_options.h"
#include "runs/conversion/convert_texture.h"
#include "support/game_folder.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

namespace fs = std::filesystem;

// Smooth gradients with noise: most blocks of the mip levels are fresh colours.
std::vector<uint8_t> noisy_tga(uint16_t width, uint16_t height, bool with_alpha) {
    std::mt19937 generator(width * 7u + height);
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, width, height, with_alpha ? 32 : 24);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const auto noise = [&] { return static_cast<int>(generator() % 21) - 10; };
            image.data.push_back(static_cast<uint8_t>(std::clamp(30 + int(x) + noise(), 0, 255)));
            image.data.push_back(static_cast<uint8_t>(std::clamp(200 - int(y) + noise(), 0, 255)));
            image.data.push_back(static_cast<uint8_t>(std::clamp(int(x + y) + noise(), 0, 255)));
            if (with_alpha) {
                image.data.push_back((x / 8 + y / 8) % 5 == 0 ? 0 : 255);
            }
        }
    }
    return tga_bytes(image);
}

// Flat stretches as runs, broken by raw packets: the mip levels repeat many blocks.
std::vector<uint8_t> banded_rle_tga(uint16_t width, uint16_t height) {
    TgaImage image;
    image.header = tga_header(kTgaTrueColorRle, width, height, 24);
    const uint32_t count = uint32_t{width} * height;
    for (uint32_t done = 0; done < count;) {
        const auto band = static_cast<uint8_t>(done / 300);
        if (done % 3 == 0) {
            const unsigned run = std::min(100u, count - done);
            append_run(image.data, run, {band, static_cast<uint8_t>(band * 3), 90});
            done += run;
        } else {
            std::vector<std::vector<uint8_t>> raw;
            for (unsigned i = 0; i < 5 && done < count; ++i, ++done) {
                raw.push_back({static_cast<uint8_t>(i * 50), band, static_cast<uint8_t>(done)});
            }
            append_raw(image.data, raw);
        }
    }
    return tga_bytes(image);
}

}  // namespace

// The product's fast matcher and filter against the reference ones: the WAL files the binary
// writes for the demo tree (and two larger textures) equal, byte for byte, those that the same
// conversion writes on the reference functions.
TEST(FastPath, DemoTreeWalsEqualTheReference) {
    const std::vector<std::pair<std::string, const Palette*>> palettes = {
        {"-q2palette", &builtin_q2_palette}, {"-kppalette", &builtin_kp_palette}};
    for (const auto& [option, palette] : palettes) {
        SCOPED_TRACE(option);
        const TempFolder game;
        fs::copy(fs::path(WALSMITH_SOURCE_DIR) / "examples/demo/textures", game.path() / "textures",
                 fs::copy_options::recursive);
        game.write("textures/large/noisy.tga", noisy_tga(96, 80, false));
        game.write("textures/large/cutout.tga", noisy_tga(128, 64, true));
        game.write("textures/large/banded.tga", banded_rle_tga(120, 72));
        const ToolResult result = run_tool(game.path(), {option});
        ASSERT_EQ(result.status, 0) << result.err;

        const ConversionSettings settings;
        const ColorMatcher reference(*palette, MatchMethod::reference);
        BufferSink sink;
        const GameFolder folder = locate_game_folder(game.path().string());
        ConversionRun run{settings, reference, sink, folder};
        int compared = 0;
        for (const auto& entry : fs::recursive_directory_iterator(game.path() / "textures")) {
            if (entry.path().extension() != ".tga") {
                continue;
            }
            fs::path wal = entry.path();
            wal.replace_extension(".wal");
            const fs::path expected = game.path() / (entry.path().stem().string() + ".ref");
            // The walk's order: the gate, then the conversion.
            const std::string tga = entry.path().string();
            const bool converted =
                validate_tga(tga, sink) && convert_texture(tga, expected.string(), run);
            ASSERT_EQ(converted, fs::exists(wal)) << entry.path();
            if (converted) {
                SCOPED_TRACE(entry.path().string());
                EXPECT_EQ(read_file(wal), read_file(expected));
                ++compared;
            }
        }
        // brick, grate, water and glass of the demo, and the three larger ones.
        EXPECT_EQ(compared, 7);
    }
}
