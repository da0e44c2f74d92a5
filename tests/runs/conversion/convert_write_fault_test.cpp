// SPDX-License-Identifier: GPL-2.0-or-later
#include <filesystem>

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "runs/conversion/convert_texture.h"
#include "support/file_size_limit.h"
#include "support/game_folder.h"
#include "support/palette_fixtures.h"
#include "support/tga_builder.h"

using namespace walsmith;

// Both writers of one conversion meet a 40-byte file-size limit: the sidecar (47 bytes here)
// gives its warning, the WAL (101 bytes) its error-number report, the conversion is not
// reported as done, both are noted for the run's closing line (the sidecar first), and neither
// file nor any temporary is left.
TEST(ConvertTexture, SidecarAndWalOverTheFileSizeLimit) {
    TempFolder folder;
    folder.write("textures/wall1.tga", tga_bytes(solid_tga(1, 1, {5, 5, 5})));
    folder.write("textures/textureinfo.ini", std::string("[wall1]\nValue=7\n"));
    const auto body = [](const std::filesystem::path& where) {
        const std::string tga = (where / "textures/wall1.tga").string();
        ConversionSettings settings;
        settings.wal_json = true;
        const ColorMatcher matcher(grey_ramp_palette());
        BufferSink sink;
        const GameFolder game = locate_game_folder(where.string());
        ConversionRun run{settings, matcher, sink, game};
        if (convert_texture(tga, (where / "textures/wall1.wal").string(), run)) {
            return 1;
        }
        const std::string expected =
            "Warning: could not write wal_json " + (where / "textures/wall1.wal_json").string() +
            "\nwrite WAL: " + (where / "textures/wall1.wal").string() + ": File too large\n";
        const std::string first = (where / "textures/wall1.wal_json").string() + ": File too large";
        if (run.write_failures.count != 2 || run.write_failures.first != first) {
            return 3;
        }
        return sink.text(Stream::err) == expected ? 0 : 2;
    };
    EXPECT_EQ(run_with_file_size_limit(40, body, folder.path()), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "textures")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"textureinfo.ini", "wall1.tga"}));
}
