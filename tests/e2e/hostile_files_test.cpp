// SPDX-License-Identifier: GPL-2.0-or-later
#include <filesystem>

#include <gtest/gtest.h>

#include "support/platform_expectations.h"

#include "support/colormap_tga.h"
#include "support/grey_game.h"
#include "support/memory_limit.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A header claiming `side` x `side` pixels (by default the most of 4 bytes within the size
// limit, 2 GiB) followed by 12 bytes of data: 30 bytes in all.
Bytes huge_image(uint8_t type, uint8_t depth, uint8_t descriptor, const Bytes& data,
                 uint16_t side = 23170) {
    TgaImage image;
    image.header = tga_header(type, side, side, depth, descriptor);
    image.data = data;
    Bytes bytes = tga_bytes(image);
    bytes.resize(30, 0);
    return bytes;
}

}  // namespace

// Every reader meets a header that claims 2 GiB of pixels in a 30-byte file. Each must
// refuse it with its own message while the tool's memory stays small; a reader that sized a
// buffer by the header would fail the allocation under the limit (and say nothing, or abort
// under AddressSanitizer) or grow far past the resident ceiling.
TEST(BoundedMemory, HugeHeadersOverThirtyBytes) {
    SKIP_UNLESS_SUPPORTED(Needs::address_space_limit);
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // A run of 128 pixels, a raw packet of one, then a run whose value is cut after one byte.
    const Bytes stream = {0xFF, 1, 2, 3, 4, 0x00, 5, 6, 7, 8, 0x83, 9};
    const Bytes plain32 = huge_image(kTgaTrueColor, 32, 0, pixels);
    const Bytes rle32 = huge_image(kTgaTrueColorRle, 32, 0, stream);
    const Bytes rle32_top_left = huge_image(kTgaTrueColorRle, 32, 0x20, stream);
    TgaImage mapped = colormap_tga(23170, 23170, 24, {{1, 2, 3}}, Bytes(9, 0));
    Bytes big_map = huge_image(kTgaColorMapped, 8, 0, pixels);
    big_map[1] = 1;     // a colour map of 65535 entries of 32 bits
    big_map[5] = 0xFF;  // colormap_length
    big_map[6] = 0xFF;
    big_map[7] = 32;

    struct Case {
        const char* what;
        std::vector<std::string> args;
        Bytes bytes;
        std::string out;
        std::string err;  // %s stands for the file's path
    };
    const std::string converted_none =
        "Loaded Quake II hardcoded palette\n" + conversion_report(0, 0, 1);
    const std::string no_alpha = "0 TGAs with alpha, 0 with semi-transparent alpha\n";
    const std::string failed_one = "0 TGAs fixed, 1 failed\n";
    const std::vector<Case> cases = {
        {"conversion, uncompressed",
         {"-q2palette"},
         plain32,
         converted_none,
         "Error: %s truncated: expected 2147395618 bytes, got 30\n"},
        {"conversion, run-length",
         {"-q2palette"},
         rle32,
         converted_none,
         "Error %s: truncated RLE pixel data\n"},
        {"alpha scan, uncompressed",
         {"-scanalpha"},
         plain32,
         no_alpha,
         "Error %s truncated: cannot read pixel data\n"},
        {"alpha scan, run-length",
         {"-scanalpha"},
         rle32,
         no_alpha,
         "Skipping %s: truncated RLE pixel data\n"},
        {"repair, uncompressed",
         {"-fixtga"},
         huge_image(kTgaTrueColor, 32, 0x20, pixels),
         failed_one,
         "Error: %s truncated (cannot read pixels)\n"},
        {"repair, run-length",
         {"-fixtga"},
         rle32_top_left,
         failed_one,
         "Skipping %s: truncated RLE stream\n"},
        {"repair, greyscale",
         {"-fixtga"},
         huge_image(kTgaGreyscale, 8, 0, pixels),
         failed_one,
         "Error: %s truncated (cannot read grayscale)\n"},
        {"repair, colour-mapped indices",
         {"-fixtga"},
         tga_bytes(mapped),
         failed_one,
         "Error: %s truncated (cannot read pixel indices)\n"},
        {"repair, colour map",
         {"-fixtga"},
         big_map,
         failed_one,
         "Error: %s truncated (cannot read palette)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.bytes.size(), 30u);
        TempFolder game;
        const fs::path file = game.write("textures/huge.tga", c.bytes);
        const ToolResult result = run_tool(game.path(), c.args, limit_tool_memory);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
        std::string err = c.err;
        err.replace(err.find("%s"), 2, "./textures/huge.tga");
        EXPECT_EQ(result.err, err);
        EXPECT_EQ(read_file(file), c.bytes);
        EXPECT_LT(peak_child_resident(), kResidentCeiling);
    }
}

// One size limit in every mode and program: a picture of 2 GiB or more is refused by its
// header alone, with a line that names the file and the limit, and nothing of it is read
// (where the address space can be limited, a tool that read it would fail or grow).
TEST(BoundedMemory, EveryProgramRefusesAPicturePastTheLimitAlike) {
    const bool limited = unsupported_reason(Needs::address_space_limit) == nullptr;
    // 26755 x 26755 pixels of 4 bytes: 2863320100 bytes, in runs of 128.
    const Bytes picture = huge_image(kTgaTrueColorRle, 32, 0, {0xFF, 1, 2, 3, 4}, 26755);
    const std::string reason = "26755x26755 pixels take 2863320100 bytes, 2 GiB or more";
    const std::string path = "game/textures/huge.tga";
    struct Case {
        const char* program;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"walsmith",
         {"-q2palette", "game"},
         0,
         "Loaded Quake II hardcoded palette\n" + conversion_report(0, 0, 1, "game"),
         "Error: " + path + " is too large: " + reason + "\n"},
        {"walsmith",
         {"-scantga", "game"},
         0,
         "1 TGAs, 1 corrupt/unsupported\n",
         "Error: " + path + " is too large: " + reason + "\n"},
        {"walsmith",
         {"-scanalpha", "game"},
         0,
         "0 TGAs with alpha, 0 with semi-transparent alpha\n",
         "Skipping " + path + ": too large: " + reason + "\n"},
        {"walsmith",
         {"-fixtga", "game"},
         0,
         "0 TGAs fixed, 1 failed\n",
         "Skipping " + path + ": too large: " + reason + "\n"},
        {"walsmith-check",
         {"-only", "tga-refused", "game"},
         1,
         path + ": error: the converter refuses it: " + reason +
             ", past its size limit for a picture; make it smaller [tga-refused]\n"
             "1 error, 0 warnings\n",
         ""},
        {"walsmith-preview",
         {"-q2palette", "game", "-o", "page"},
         0,
         "Loaded Quake II hardcoded palette\nWrote page/index.html: 1 textures\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + (" " + c.args[0]));
        TempFolder temp;
        const fs::path file = temp.write(path, picture);
        const ToolResult result =
            run_named_tool(c.program, temp.path(), c.args, limited ? limit_tool_memory : nullptr);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(read_file(file), picture);
        if (limited) {
            EXPECT_LT(peak_child_resident(), kResidentCeiling);
        }
        if (std::string(c.program) == "walsmith-preview") {
            EXPECT_NE(read_text(temp.path() / "page/index.html")
                          .find("TGA not shown: too large: " + reason),
                      std::string::npos);
        }
    }
}
