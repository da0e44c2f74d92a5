// SPDX-License-Identifier: GPL-2.0-or-later
#include <filesystem>

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "core/palette/palette.h"
#include "runs/conversion/convert_texture.h"
#include "runs/repair/repair_rewrite.h"
#include "support/game_folder.h"
#include "support/memory_limit.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A header claiming far more pixels than the 12 bytes after it can hold: 30 bytes in all.
Bytes thirty_bytes(uint8_t type, uint16_t side, uint8_t depth, uint8_t descriptor,
                   const Bytes& data) {
    TgaImage image;
    image.header = tga_header(type, side, side, depth, descriptor);
    image.data = data;
    return tga_bytes(image);
}

// Converts textures/<name> in `where` without validating it first; 0 when the converter
// refuses it with exactly `expected` on standard error.
int convert_refuses(const fs::path& where, const char* name, const std::string& expected) {
    const std::string tga = (where / "textures" / name).string();
    const ConversionSettings settings;
    const ColorMatcher matcher(builtin_q2_palette);
    BufferSink sink;
    const GameFolder game = locate_game_folder(where.string());
    ConversionRun run{settings, matcher, sink, game};
    if (convert_texture(tga, (where / "textures/out.wal").string(), run)) {
        return 1;
    }
    std::string err = expected;
    if (const auto at = err.find("%s"); at != std::string::npos) {
        err.replace(at, 2, tga);
    }
    return sink.text(Stream::err) == err ? 0 : 2;
}

}  // namespace

// The readers behind the gates (validation for the converter, classification for the
// rewrite) must bound their memory by the bytes present even when called directly. The
// sizes are the largest the converter does not refuse outright (under 2^31 bytes of pixels).
TEST(HugeHeader, ReadersBehindTheGatesStayWithinMemory) {
    TempFolder folder;
    // 8-bit run-length, 46340 x 46340: five runs of 128 and a raw pixel, then the stream ends.
    folder.write("textures/rle8.tga",
                 thirty_bytes(kTgaTrueColorRle, 46340, 8, 0,
                              {0xFF, 1, 0x00, 2, 0xFF, 3, 0xFF, 4, 0xFF, 5, 0xFF, 6}));
    folder.write("textures/plain24.tga", thirty_bytes(kTgaTrueColor, 26000, 24, 0, Bytes(12, 7)));
    // 32-bit run-length, 23170 x 23170, top-left: the last run's value is cut short.
    folder.write("textures/rle32.tga", thirty_bytes(kTgaTrueColorRle, 23170, 32, 0x20,
                                                    {0xFF, 1, 2, 3, 4, 0x00, 5, 6, 7, 8, 0x83, 9}));
    // A column more than that: past the size limit.
    folder.write("textures/past.tga", thirty_bytes(kTgaTrueColorRle, 23171, 32, 0,
                                                   {0xFF, 1, 2, 3, 4, 0xFF, 5, 6, 7, 8, 0x80, 9}));

    struct Case {
        const char* what;
        int (*body)(const fs::path&);
    };
    const std::vector<Case> cases = {
        {"run-length conversion",
         [](const fs::path& where) {
             return convert_refuses(where, "rle8.tga",
                                    "Skipping %s: truncated RLE packet header\n");
         }},
        {"past the size limit, with the gate's line",
         [](const fs::path& where) {
             return convert_refuses(where, "past.tga",
                                    "Error: %s is too large: 23171x23171 pixels take 2147580964 "
                                    "bytes, 2 GiB or more\n");
         }},
        {"uncompressed conversion, refused silently",
         [](const fs::path& where) { return convert_refuses(where, "plain24.tga", ""); }},
        {"run-length rewrite",
         [](const fs::path& where) {
             const std::string tga = (where / "textures/rle32.tga").string();
             BufferSink sink;
             WriteFailures failures;
             if (fix_tga(tga, (where / "textures/out.tga").string(), sink, failures)) {
                 return 1;
             }
             return sink.text(Stream::err) == "Error: " + tga + " truncated (RLE pixel)\n" ? 0 : 2;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LimitedRun run = run_with_memory_limit(c.body, folder.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_LT(run.resident, kResidentCeiling);
        EXPECT_FALSE(fs::exists(folder.path() / "textures/out.wal"));
        EXPECT_FALSE(fs::exists(folder.path() / "textures/out.tga"));
    }
}
