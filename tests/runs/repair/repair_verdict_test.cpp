// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/repair/repair_verdict.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "support/colormap_tga.h"
#include "support/game_folder.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the verdict tga_needs_fix gives for a file, the message it sends, and that the file keeps
// its bytes. Small helpers assemble TGA files from a type, a depth, a descriptor and raw data, and
// one table pairs each file with its expected verdict and message. The image is 2 x 2 unless a
// case says otherwise, and the data need not match the header, so damaged files are built the same
// way as sound ones.
Bytes image_file(uint8_t type, uint8_t depth, uint8_t descriptor, const Bytes& data,
                 uint16_t width = 2, uint16_t height = 2, const Bytes& id_field = {}) {
    TgaImage image;
    image.header = tga_header(type, width, height, depth, descriptor);
    image.id_field = id_field;
    image.data = data;
    return tga_bytes(image);
}

// A run-length file with a 24-bit colour map of 0xFF bytes before its stream: the map
// would read as a run of 128 if it were not skipped.
Bytes rle_after_colormap(const Bytes& stream) {
    TgaImage image;
    image.header = tga_header(kTgaTrueColorRle, 2, 2, 24);
    image.header.colormap_type = 1;
    image.header.colormap_length = 2;
    image.header.colormap_entry_size = 24;
    // Six bytes are the two 3-byte entries the header announces, so skipping the map by its header
    // fields lands exactly on the stream.
    image.colormap = Bytes(6, 0xFF);
    image.data = stream;
    return tga_bytes(image);
}

// An empty message means that nothing may be written to the error stream, whichever verdict is
// expected.
struct ClassifyCase {
    const char* what;
    Bytes bytes;
    RepairVerdict verdict;
    const char* message;  // the path is "%s"
};

}  // namespace

TEST(TgaNeedsFix, ClassifiesByTypeDepthOriginAndStream) {
    // 0x83 is a run of 4 pixels, which exactly fills a 2 x 2 image, with one 3-byte or one 1-byte
    // pixel after it.
    const Bytes sound24 = {0x83, 1, 2, 3};
    const Bytes sound8 = {0x83, 7};
    // The 8-bit images need a fix even when stored bottom-left. At 24 or 32 bits the direction
    // bits decide: 0x20 or 0x10 in the descriptor means needs_fix, neither means left_alone, even
    // for a type that says colour-mapped. Missing uncompressed pixels do not change the verdict.
    // In a run-length stream, 0x03 announces 4 raw pixels and counts as complete although one is
    // present, but 0x80 covers a single pixel and the missing next header makes the file unusable.
    // The lone 0xFF shows that a run's count is judged before its pixel bytes are needed.
    const std::vector<ClassifyCase> cases = {
        {"colour-mapped 8-bit, bottom-left",
         tga_bytes(colormap_tga(2, 2, 24, {{1, 2, 3}}, {0, 0, 0, 0})), RepairVerdict::needs_fix,
         ""},
        {"greyscale 8-bit, bottom-left", image_file(kTgaGreyscale, 8, 0, Bytes(4, 1)),
         RepairVerdict::needs_fix, ""},
        {"colour-mapped 24-bit, bottom-left", image_file(kTgaColorMapped, 24, 0, Bytes(12, 1)),
         RepairVerdict::left_alone, ""},
        {"colour-mapped 24-bit, top-left", image_file(kTgaColorMapped, 24, 0x20, Bytes(12, 1)),
         RepairVerdict::needs_fix, ""},
        {"true colour 8-bit, top-left", image_file(kTgaTrueColor, 8, 0x20, Bytes(4, 1)),
         RepairVerdict::needs_fix, ""},
        {"true colour 32-bit, bottom-left", image_file(kTgaTrueColor, 32, 0, Bytes(16, 1)),
         RepairVerdict::left_alone, ""},
        {"true colour 24-bit, top-left, pixels missing", image_file(kTgaTrueColor, 24, 0x20, {}),
         RepairVerdict::needs_fix, ""},
        {"run-length 8-bit, top-left", image_file(kTgaTrueColorRle, 8, 0x20, sound8),
         RepairVerdict::needs_fix, ""},
        // An ID field of 0xFF bytes would read as a run of 128 if it were not skipped.
        {"run-length after a 5-byte ID field",
         image_file(kTgaTrueColorRle, 24, 0, sound24, 2, 2, Bytes(5, 0xFF)),
         RepairVerdict::left_alone, ""},
        {"run-length after a colour map", rle_after_colormap(sound24), RepairVerdict::left_alone,
         ""},
        {"run-length cut short after a colour map", rle_after_colormap({}), RepairVerdict::unusable,
         "Skipping %s: truncated RLE stream\n"},
        {"true colour 24-bit, right-to-left", image_file(kTgaTrueColor, 24, 0x10, Bytes(12, 1)),
         RepairVerdict::needs_fix, ""},
        {"run-length 32-bit, right-to-left",
         image_file(kTgaTrueColorRle, 32, 0x18, {0x83, 1, 2, 3, 4}), RepairVerdict::needs_fix, ""},
        {"run-length without pixels reads no packet", image_file(kTgaTrueColorRle, 24, 0x20, {}, 0),
         RepairVerdict::needs_fix, ""},
        {"run-length whose last raw data is cut short",
         image_file(kTgaTrueColorRle, 24, 0x20, {0x03, 1, 2, 3}), RepairVerdict::needs_fix, ""},
        {"run-length stream ends between packets",
         image_file(kTgaTrueColorRle, 24, 0x20, {0x80, 1, 2, 3}), RepairVerdict::unusable,
         "Skipping %s: truncated RLE stream\n"},
        {"run-length run of 128 in a 2 x 2 image", image_file(kTgaTrueColorRle, 24, 0, {0xFF}),
         RepairVerdict::unusable,
         "Skipping %s: corrupt RLE packet (invalid run count 128)\n"
         "Please open and re-save this file in an image editor to repair it.\n"},
        {"run-length 16-bit", image_file(kTgaTrueColorRle, 16, 0, {0x83, 1, 2}),
         RepairVerdict::unusable, "Skipping %s: unsupported format (type 10, depth 16)\n"},
        {"type 0", image_file(0, 24, 0x20, {}), RepairVerdict::unusable,
         "Skipping %s: unsupported format (type 0, depth 24)\n"},
        {"17 bytes", Bytes(17, 0), RepairVerdict::unusable,
         "Error: %s truncated (cannot read header)\n"},
    };
    TempFolder folder;
    for (const ClassifyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.write("case.tga", c.bytes).string();
        BufferSink sink;
        EXPECT_EQ(tga_needs_fix(path, sink), c.verdict);
        std::string expected = c.message;
        // Cases without a message have no placeholder, and replacing at npos would throw.
        if (const auto at = expected.find("%s"); at != std::string::npos) {
            expected.replace(at, 2, path);
        }
        EXPECT_EQ(sink.text(Stream::err), expected);
        EXPECT_EQ(sink.text(Stream::out), "");
        // Classifying must only read: the bytes have to be the same after every verdict, including
        // needs_fix.
        EXPECT_EQ(read_file(path), c.bytes);
    }
}

TEST(TgaNeedsFix, AFileThatCannotBeOpenedIsLeftAloneQuietly) {
    TempFolder folder;
    BufferSink sink;
    // A missing file gets the same verdict as a sound one and no message, so left_alone does not
    // prove that the file was read.
    EXPECT_EQ(tga_needs_fix((folder.path() / "missing.tga").string(), sink),
              RepairVerdict::left_alone);
    EXPECT_EQ(sink.text(Stream::err), "");
}
