// SPDX-License-Identifier: GPL-2.0-or-later
// The perceptual rule and dithering through the program: the same bytes as the library makes
// them here (so, under Wine, the same on Windows as on Linux), for every worker count, and a
// section's Dither= as the option.
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "core/palette/nearest_color.h"
#include "core/perceptual/perceptual_matcher.h"
#include "core/source/tga_gate.h"
#include "runs/conversion/convert_texture.h"
#include "support/game_folder.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

namespace fs = std::filesystem;

// Handed to run_tool() to set up the tool's environment. The last argument of setenv makes it
// replace a WALSMITH_JOBS that is already set.
void one_worker() {
    setenv("WALSMITH_JOBS", "1", 1);
}

void eight_workers() {
    setenv("WALSMITH_JOBS", "8", 1);
}

// A gradient with noise, and, at 32 bits, round holes.
std::vector<uint8_t> gradient_tga(uint16_t width, uint16_t height, bool with_alpha) {
    // Seeded from the size alone, and the C++ standard fixes the sequence of mt19937, so the same
    // size gives the same bytes in each folder built. The comparisons between folders depend on
    // that.
    std::mt19937 generator(width * 31u + height);
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, width, height, with_alpha ? 32 : 24);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Each call draws a new value from -3 to 3. The calls stand in separate statements,
            // which keeps the order of the draws fixed.
            const auto noise = [&] { return static_cast<int>(generator() % 7) - 3; };
            // TGA stores blue, green, red. The clamp matters for wider images: at x = 120 the sum
            // is about 280, which the cast alone would wrap to 24.
            image.data.push_back(
                static_cast<uint8_t>(std::clamp(40 + int(2 * x) + noise(), 0, 255)));
            image.data.push_back(static_cast<uint8_t>(std::clamp(180 - int(y) + noise(), 0, 255)));
            image.data.push_back(
                static_cast<uint8_t>(std::clamp(90 + int(x + y) / 2 + noise(), 0, 255)));
            if (with_alpha) {
                // One hole per 16x16 tile, centred on (8, 8). Four pixels to the side gives 16 and
                // is transparent; four across and two down gives 20 and is opaque.
                const int dx = static_cast<int>(x % 16) - 8;
                const int dy = static_cast<int>(y % 16) - 8;
                image.data.push_back(dx * dx + dy * dy < 20 ? 0 : 255);
            }
        }
    }
    return tga_bytes(image);
}

void build_game(const TempFolder& game) {
    game.write("textures/set/wide.tga", gradient_tga(96, 48, false));
    game.write("textures/set/grate.tga", gradient_tga(64, 64, true));
    game.write("textures/set/small.tga", gradient_tga(16, 8, false));
    game.write("textures/other/tall.tga", gradient_tga(32, 128, false));
}

// The same mode twice: as options for the program and as settings for the library. The two must
// agree.
struct Mode {
    std::vector<std::string> args;
    MatchRule match;
    std::optional<int> dither;
};

// The WAL of `tga` as the library makes it in this process.
std::vector<uint8_t> library_wal(const fs::path& game, const fs::path& tga, const Mode& mode) {
    ConversionSettings settings;
    settings.match = mode.match;
    settings.dither = mode.dither;
    const ColorMatcher matcher(builtin_q2_palette);
    // The palette must match the -q2palette of the runs being compared.
    const PerceptualMatcher perceptual(builtin_q2_palette);
    BufferSink sink;
    const GameFolder folder = locate_game_folder(game.string());
    ConversionRun run{settings, matcher, sink, folder, false, &perceptual};
    // Placed outside textures, so the program's own WAL beside the TGA is not overwritten before
    // it is compared.
    const fs::path wal = game / (tga.stem().string() + ".expected");
    // An invalid TGA is not converted, and the collected error text explains a failure.
    EXPECT_TRUE(validate_tga(tga.string(), sink) &&
                convert_texture(tga.string(), wal.string(), run))
        << sink.text(Stream::err);
    return read_file(wal);
}

std::vector<fs::path> tgas_of(const fs::path& game) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(game / "textures")) {
        if (entry.path().extension() == ".tga") {
            found.push_back(entry.path());
        }
    }
    // Directory iteration has no guaranteed order; sorting keeps that of the checks stable.
    std::sort(found.begin(), found.end());
    return found;
}

fs::path wal_of(const fs::path& tga) {
    fs::path wal = tga;
    return wal.replace_extension(".wal");
}

}  // namespace

TEST(ColourModes, EveryModeWritesTheLibrarysBytesOnOneWorkerAndOnEight) {
    const std::vector<Mode> modes = {
        {{"-perceptual"}, MatchRule::perceptual, std::nullopt},
        {{"-dither", "50"}, MatchRule::rgb, 50},
        {{"-perceptual", "-dither", "100"}, MatchRule::perceptual, 100},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.args.back());
        const TempFolder one;
        const TempFolder eight;
        build_game(one);
        build_game(eight);
        std::vector<std::string> args = {"-q2palette"};
        args.insert(args.end(), mode.args.begin(), mode.args.end());
        // Each run has its own folder, so the second cannot meet WALs left by the first.
        const ToolResult first = run_tool(one.path(), args, one_worker);
        const ToolResult second = run_tool(eight.path(), args, eight_workers);
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.out, second.out);
        EXPECT_EQ(first.err, "");
        const TempFolder plain;
        build_game(plain);
        ASSERT_EQ(run_tool(plain.path(), {"-q2palette"}).status, 0);
        for (const fs::path& tga : tgas_of(one.path())) {
            SCOPED_TRACE(tga.string());
            const std::vector<uint8_t> written = read_file(wal_of(tga));
            EXPECT_EQ(written, library_wal(one.path(), tga, mode));
            // Moves the path from one folder to the other: textures/set/wide.tga under `one`
            // becomes textures/set/wide.wal under `eight`.
            EXPECT_EQ(written, read_file(wal_of(eight.path() / fs::relative(tga, one.path()))));
            // Each mode makes a picture of its own: it is no copy of the default.
            EXPECT_NE(written, read_file(wal_of(plain.path() / fs::relative(tga, one.path()))));
        }
    }
}

// A section's Dither= sets the texture's share: 0 turns -dither off for it, and without
// -dither a share of its own dithers it as the option would.
TEST(ColourModes, ASectionsDitherSettingOverridesTheRunsShare) {
    const TempFolder game;
    game.write("textures/set/wide.tga", gradient_tga(96, 48, false));
    game.write("textures/set/tall.tga", gradient_tga(32, 128, false));
    game.write("textures/set/textureinfo.ini",
               std::string("[wide]\nDither=0\n\n[tall]\nDither=40\n"));
    // Works on a fresh copy each time, so no run sees another's WALs. The WAL is read before the
    // copy goes out of scope.
    const auto converted = [&](const std::vector<std::string>& args, const std::string& name) {
        const TempFolder copy;
        fs::copy(game.path() / "textures", copy.path() / "textures", fs::copy_options::recursive);
        const ToolResult result = run_tool(copy.path(), args);
        EXPECT_EQ(result.status, 0) << result.err;
        return std::make_pair(result, read_file(copy.path() / "textures/set" / (name + ".wal")));
    };
    // The section's 0 must beat the option's 50, giving the bytes of a run with neither.
    const auto [dithered, wide] = converted({"-q2palette", "-dither", "50"}, "wide");
    const auto [plain, wide_plain] = converted({"-q2palette", "-skipini"}, "wide");
    EXPECT_EQ(wide, wide_plain);
    EXPECT_NE(
        dithered.out.find("Matched [wide] in ./textures/set/textureinfo.ini\n  -> Dither = 0\n"),
        std::string::npos)
        << dithered.out;

    // The reverse: 40 from the section against 40 from the option. -skipini keeps the section from
    // supplying the share in the second run, which would make the comparison empty.
    const auto [own, tall] = converted({"-q2palette"}, "tall");
    const auto [option, tall_option] =
        converted({"-q2palette", "-dither", "40", "-skipini"}, "tall");
    EXPECT_EQ(tall, tall_option);
    EXPECT_NE(own.out.find("  -> Dither = 40\n"), std::string::npos) << own.out;
}
