// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/repair/repair_rewrite.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "support/colormap_tga.h"
#include "support/game_folder.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// Puts a 24-bit run-length header in front of the stream as given. Nothing checks that the packets
// fill the image, which is what lets the cases below disagree with their headers.
Bytes rle_file(uint16_t width, uint16_t height, uint8_t descriptor, const Bytes& stream) {
    TgaImage image;
    image.header = tga_header(kTgaTrueColorRle, width, height, 24, descriptor);
    image.data = stream;
    return tga_bytes(image);
}

}  // namespace

// Faults the walk's classification catches first, so only a direct call reaches them.
TEST(FixTga, StreamFaultsLeaveTheFileUntouched) {
    // The message keeps %s where the path belongs, because the path is known only once the case's
    // file has been written.
    struct StreamCase {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // In the first case 0x81 gives two of the four pixels, then the data ends where a packet
    // header is due. In the second, 0x80 gives one pixel and 0x83 asks for four with three left.
    // 26000 x 26000 x 3 is 2028000000 bytes, still under 2 GiB, or 2147483648; 26755 squared times
    // 3 is 2147490075, just over it.
    const std::vector<StreamCase> cases = {
        {"stream ends between packets", rle_file(2, 2, 0x20, {0x81, 1, 2, 3}),
         "Error: %s truncated (RLE header)\n"},
        {"run past the image", rle_file(2, 2, 0x20, {0x80, 1, 2, 3, 0x83, 4, 5, 6}),
         "Error: %s invalid RLE packet run (count=4)\n"},
        // Memory follows the bytes present: this must not try to allocate gigabytes.
        {"huge header over one packet", rle_file(26000, 26000, 0x20, {0xFF, 1, 2, 3}),
         "Error: %s truncated (RLE header)\n"},
        // What it would write back is past the size limit: refused before any is read.
        {"past the size limit", rle_file(26755, 26755, 0x20, {0xFF, 1, 2, 3}),
         "Skipping %s: too large: 26755x26755 pixels take 2147490075 bytes, 2 GiB or more\n"},
    };
    TempFolder folder;
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.write("case.tga", c.bytes).string();
        BufferSink sink;
        WriteFailures failures;
        // Source and destination are the same path, so a refusal must come before the file is
        // opened for writing, or the contents checked below would be lost.
        EXPECT_FALSE(fix_tga(path, path, sink, failures));
        EXPECT_EQ(failures.count, 0);  // refused, not a failed write
        std::string expected = c.message;
        expected.replace(expected.find("%s"), 2, path);
        EXPECT_EQ(sink.text(Stream::err), expected);
        EXPECT_EQ(sink.text(Stream::out), "");
        EXPECT_EQ(read_file(path), c.bytes);
    }
}

TEST(FixTga, WritesTheDestinationAndLeavesTheSource) {
    TempFolder folder;
    // The top-left file stores palette index 0 first, then index 1. It needs two repairs, to true
    // colour and to bottom-left order, so both must be reported, in that order.
    const Bytes source_bytes =
        tga_bytes(colormap_tga(1, 2, 24, {{1, 2, 3}, {4, 5, 6}}, {0, 1}, 0x20));
    const std::string source = folder.write("in.tga", source_bytes).string();
    const std::string destination = (folder.path() / "out.tga").string();
    BufferSink sink;
    WriteFailures failures;
    EXPECT_TRUE(fix_tga(source, destination, sink, failures));
    // Both lines name the source, even though the result goes to another path.
    EXPECT_EQ(sink.text(Stream::out), "Fixed " + source +
                                          ": converted 8-bit indexed -> 24-bit RGB\n" + "Fixed " +
                                          source + ": flipped top-left -> bottom-left\n");
    EXPECT_EQ(sink.text(Stream::err), "");
    EXPECT_EQ(read_file(source), source_bytes);
    // Bottom-left order stores the lower row first, so the colour of index 1, 4, 5, 6, comes
    // before 1, 2, 3.
    EXPECT_EQ(read_file(destination), repaired_tga_bytes(1, 2, {4, 5, 6, 1, 2, 3}));
}

TEST(FixTga, OpenFailuresUseTheErrorNumberForm) {
    TempFolder folder;
    const std::string missing = (folder.path() / "missing.tga").string();
    BufferSink unopened;
    WriteFailures failures;
    // A source that cannot be opened is reported but not counted, since failures is for writes.
    // The same object is passed to the second call below, so its count of 1 there comes from that
    // call alone.
    EXPECT_FALSE(fix_tga(missing, missing, unopened, failures));
    EXPECT_EQ(unopened.text(Stream::err), "open TGA: " + missing + ": No such file or directory\n");
    EXPECT_EQ(failures.count, 0);

    // Nothing is written, so nothing is reported fixed.
    const Bytes grey = tga_bytes(TgaImage{tga_header(kTgaGreyscale, 1, 1, 8, 0x30), {}, {}, {9}});
    const std::string source = folder.write("grey.tga", grey).string();
    // The parent folders do not exist, so opening the output fails after the source has been read.
    const std::string nowhere = (folder.path() / "no/such/folder/out.tga").string();
    BufferSink unwritable;
    EXPECT_FALSE(fix_tga(source, nowhere, unwritable, failures));
    EXPECT_EQ(unwritable.text(Stream::out), "");
    EXPECT_EQ(unwritable.text(Stream::err),
              "open output: " + nowhere + ": No such file or directory\n");
    EXPECT_EQ(failures.count, 1);
    EXPECT_EQ(failures.first, nowhere + ": No such file or directory");
    EXPECT_EQ(read_file(source), grey);
    // The missing folders must not be created on the way to the failure.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "no"));
}
