// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/source/tga_gate.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "support/colormap_tga.h"
#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/tga_builder.h"
#include "support/unused_colormap.h"

using namespace walsmith;

namespace {

// Checks which TGA images the gate accepts and the exact text it prints for those it refuses.
// Small builders assemble complete files in memory, with the header and the amount of data set
// separately, so a header can promise more pixels than follow it. The cases then go through
// validate_tga as an already loaded file, and those of the first table also through a real file on
// disk. A second table repeats the idea with colour-mapped images accepted. Picture sizes and
// packet counts are chosen to sit just on either side of a limit, so changing one number can move
// a case to a different check.
std::vector<uint8_t> rle_file(uint16_t width, uint16_t height, uint8_t depth,
                              const std::vector<uint8_t>& stream, size_t id_length = 0,
                              uint8_t descriptor = 0) {
    TgaImage image;
    image.header = tga_header(kTgaTrueColorRle, width, height, depth, descriptor);
    // The filler shows up if it is taken for packets: 0xEE has its top bit set and would be a run
    // of 0x6E + 1 = 111 pixels, far too many for the 1x1 picture that carries an id field of 5
    // bytes.
    image.id_field.assign(id_length, 0xEE);
    image.data = stream;
    return tga_bytes(image);
}

// Builds an uncompressed file whose pixel data is data_bytes long whatever the header says. 4x4 at
// 24 bits needs 48 bytes, so passing 47 gives a file of 18 + 47 = 65 bytes where 66 are expected.
std::vector<uint8_t> plain_file(uint8_t type, uint16_t width, uint16_t height, uint8_t depth,
                                size_t data_bytes, size_t id_length = 0, uint8_t descriptor = 0) {
    TgaImage image;
    image.header = tga_header(type, width, height, depth, descriptor);
    image.id_field.assign(id_length, 0xEE);
    // The value of the filler plays no part in the true-colour and greyscale cases; only the
    // number of bytes is compared with what the header calls for.
    image.data.assign(data_bytes, 0x40);
    return tga_bytes(image);
}

// Lets a packet stream be written as a braced list. The first byte of a packet holds its kind in
// the top bit, set for a run and clear for raw pixels, and its pixel count less one in the low
// seven bits.
std::vector<uint8_t> stream_of(std::initializer_list<uint8_t> bytes) {
    return std::vector<uint8_t>(bytes);
}

// One file and the verdict it must get. An accepted case has an empty message, and since the error
// text is compared as a whole, that demands silence and not just a return of true.
struct ValidationCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool accepted;
    const char* message;  // %s stands for the path
};

}  // namespace

// Runs the gate with its default rules, under which colour-mapped types are refused. Some rows
// break two rules at once to pin which is reported: a top-left image with no data is named for its
// origin, one past the size limit with a top-left origin for its size, and one with both origin
// bits set for top-left.
TEST(ValidateTga, TableOfHeadersAndStreams) {
    // 0x84 is a run of 4 + 1 = 5 pixels, one more than a 2x2 picture holds. The message gives this
    // count of the packet, not the number of pixels left.
    std::vector<uint8_t> run5 = stream_of({0x84, 1, 2, 3});
    // The run of four completes a 2x2 picture. The 0xFF after it would be a run of 128 if it were
    // read, so the case passes only when reading stops at the last pixel.
    std::vector<uint8_t> run4_then_junk = stream_of({0x83, 1, 2, 3, 0xFF, 0xFF});
    // The run has the right length, but a 24-bit pixel value takes three bytes and only two
    // follow.
    std::vector<uint8_t> cut_run_value = stream_of({0x83, 1, 2});
    // 0x03 announces four raw pixels, 12 bytes at 24 bits, and only 6 are there. Raw data cut
    // short has its own message, different from that of a run whose value is cut.
    std::vector<uint8_t> cut_raw = stream_of({0x03, 1, 2, 3, 4, 5, 6});
    // The packet itself is whole but covers two pixels of four, so the stream ends where the next
    // packet header should be.
    std::vector<uint8_t> between_packets = stream_of({0x81, 1, 2, 3});
    // Two raw pixels and a run of one make exactly the three pixels of a 3x1 picture, which takes
    // the reader across a change of packet kind.
    std::vector<uint8_t> raw_exact = stream_of({0x01, 1, 2, 3, 4, 5, 6, 0x80, 7, 8, 9});

    // Depth is judged differently by type. Uncompressed images of 15 or 16 bits are refused for
    // it, while run-length images of 16 bits pass and one of 4 bits fails only when its run finds
    // no pixel value. The expected sizes count the 18-byte header, so the largest picture allowed
    // is 23170 x 23170 x 4 + 18 = 2147395618 bytes.
    const std::vector<ValidationCase> cases = {
        {"short header", std::vector<uint8_t>(17, 0), false,
         "Error: %s truncated (cannot read header)\n"},
        {"empty file", {}, false, "Error: %s truncated (cannot read header)\n"},
        {"colour-mapped type", plain_file(1, 4, 4, 8, 16), false,
         "Error: %s has unsupported TGA type (1)\n"},
        {"rle colour-mapped type 9", plain_file(9, 4, 4, 8, 16), false,
         "Error: %s has unsupported TGA type (9)\n"},
        {"rle greyscale type 11", plain_file(11, 4, 4, 8, 16), false,
         "Error: %s has unsupported TGA type (11)\n"},
        {"type 255", plain_file(255, 1, 1, 24, 3), false,
         "Error: %s has unsupported TGA type (255)\n"},
        {"16-bit true colour", plain_file(2, 4, 4, 16, 32), false,
         "Error: %s has unsupported pixel depth (16)\n"},
        {"8-bit greyscale", plain_file(3, 4, 4, 8, 16), false,
         "Error: %s has unsupported pixel depth (8)\n"},
        {"32-bit greyscale", plain_file(3, 2, 2, 32, 16), true, ""},
        {"top-left and short", plain_file(2, 4, 4, 24, 0, 0, 0x20), false,
         "Error: %s has top-left origin. Only bottom-left origin supported.\n"},
        {"4x4 24-bit exact", plain_file(2, 4, 4, 24, 48), true, ""},
        {"4x4 24-bit one byte short", plain_file(2, 4, 4, 24, 47), false,
         "Error: %s truncated: expected 66 bytes, got 65\n"},
        {"id field counts", plain_file(2, 4, 4, 24, 47, 10), false,
         "Error: %s truncated: expected 76 bytes, got 75\n"},
        {"extra bytes allowed", plain_file(2, 4, 4, 32, 80), true, ""},
        {"zero width plain", plain_file(2, 0, 9, 24, 0), true, ""},
        {"rle zero height reads nothing", rle_file(4, 0, 24, {}), true, ""},
        {"rle run past end names packet count", rle_file(2, 2, 24, run5), false,
         "Error %s: invalid RLE packet run (count=5)\n"},
        {"rle complete ignores the rest", rle_file(2, 2, 24, run4_then_junk), true, ""},
        {"rle cut run value", rle_file(2, 2, 24, cut_run_value), false,
         "Error %s: truncated RLE pixel data\n"},
        {"rle cut raw data", rle_file(2, 2, 24, cut_raw), false,
         "Error: %s truncated: cannot skip raw RLE data\n"},
        {"rle ends between packets", rle_file(2, 2, 24, between_packets), false,
         "Error %s: truncated RLE packet header\n"},
        {"rle raw then run exact", rle_file(3, 1, 24, raw_exact), true, ""},
        {"rle 16-bit still passes", rle_file(2, 1, 16, stream_of({0x81, 1, 2})), true, ""},
        {"rle top-left, refused before the stream", rle_file(2, 2, 24, run5, 0, 0x20), false,
         "Error: %s has top-left origin. Only bottom-left origin supported.\n"},
        {"rle right-to-left, refused before the stream", rle_file(2, 2, 24, {}, 0, 0x10), false,
         "Error: %s has right-to-left origin. Only left-to-right origin supported.\n"},
        {"rle top-right names the top-left origin", rle_file(2, 1, 24, run5, 0, 0x30), false,
         "Error: %s has top-left origin. Only bottom-left origin supported.\n"},
        {"rle depth below 8 fails at a run", rle_file(2, 1, 4, stream_of({0x81})), false,
         "Error %s: truncated RLE pixel data\n"},
        {"rle id field skipped", rle_file(1, 1, 24, stream_of({0x80, 1, 2, 3}), 5), true, ""},
        {"rle id field longer than file", rle_file(1, 1, 24, {}, 5), false,
         "Error %s: truncated RLE packet header\n"},
        {"15-bit true colour", plain_file(2, 2, 2, 15, 8), false,
         "Error: %s has unsupported pixel depth (15)\n"},
        {"24-bit greyscale exact", plain_file(3, 2, 2, 24, 12), true, ""},
        {"top-left greyscale", plain_file(3, 1, 1, 32, 4, 0, 0x20), false,
         "Error: %s has top-left origin. Only bottom-left origin supported.\n"},
        {"right-to-left, before the size", plain_file(2, 4, 4, 24, 0, 0, 0x10), false,
         "Error: %s has right-to-left origin. Only left-to-right origin supported.\n"},
        {"right-to-left greyscale", plain_file(3, 1, 1, 32, 4, 0, 0x10), false,
         "Error: %s has right-to-left origin. Only left-to-right origin supported.\n"},
        {"other descriptor bits ignored", plain_file(2, 1, 1, 32, 4, 0, 0xCF), true, ""},
        // The size limit: pixels of 2 GiB or more are refused by the header alone, before
        // the origin, the file's size or the stream; just below it the checks go on.
        {"the largest picture within the limit", plain_file(2, 23170, 23170, 32, 0), false,
         "Error: %s truncated: expected 2147395618 bytes, got 18\n"},
        {"a column more is past the limit", plain_file(2, 23171, 23170, 32, 0), false,
         "Error: %s is too large: 23171x23170 pixels take 2147488280 bytes, 2 GiB or more\n"},
        {"past the limit, before the origin", plain_file(2, 65535, 65535, 24, 2, 0, 0x20), false,
         "Error: %s is too large: 65535x65535 pixels take 12884508675 bytes, 2 GiB or more\n"},
        {"rle huge header, stream ends after one packet",
         rle_file(26000, 26000, 24, stream_of({0xFF, 1, 2, 3})), false,
         "Error %s: truncated RLE packet header\n"},
        {"rle past the limit, before its stream",
         rle_file(26755, 26755, 24, stream_of({0xFF, 1, 2, 3})), false,
         "Error: %s is too large: 26755x26755 pixels take 2147490075 bytes, 2 GiB or more\n"},
        {"rle of 16 bits past the limit", rle_file(40000, 40000, 16, {}, 0, 0x20), false,
         "Error: %s is too large: 40000x40000 pixels take 3200000000 bytes, 2 GiB or more\n"},
        {"rle run of 128 covers 128 pixels", rle_file(16, 8, 24, stream_of({0xFF, 1, 2, 3})), true,
         ""},
        {"rle raw packet past the end", rle_file(2, 2, 24, stream_of({0x04})), false,
         "Error %s: invalid RLE packet run (count=5)\n"},
        {"rle raw data ending at the file end",
         rle_file(2, 1, 32, stream_of({0x01, 1, 2, 3, 4, 5, 6, 7, 8})), true, ""},
        {"rle raw packet at a depth below 8", rle_file(3, 1, 7, stream_of({0x02, 0xAA, 0xAA})),
         true, ""},
        {"colour map counts in the expected size",
         with_unused_colormap(plain_file(2, 4, 4, 24, 47)), false,
         "Error: %s truncated: expected 81 bytes, got 80\n"},
        {"rle colour map skipped",
         with_unused_colormap(rle_file(1, 1, 24, stream_of({0x80, 1, 2, 3}))), true, ""},
        {"rle colour map longer than the file",
         [] {
             // The file ends inside the colour map, before any packet. For a true-colour image
             // this is reported as a missing packet header, as with an id field longer than the
             // file; the map gets no message of its own.
             auto bytes = with_unused_colormap(rle_file(1, 1, 24, {}));
             bytes.resize(bytes.size() - 2);
             return bytes;
         }(),
         false, "Error %s: truncated RLE packet header\n"},
    };
    // On the bytes, as a loaded file; the loader's own share is checked through a file.
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "textures/case.tga";
        // Stands for a file that was opened and read completely: the size given is that of the
        // bytes held, so a shortage can only come from what the header promises.
        const TgaLoad load{true, 0, c.bytes, c.bytes.size()};
        // A new sink for each call keeps the text of one case out of the comparison for the next.
        BufferSink sink;
        EXPECT_EQ(validate_tga(load, path, sink), c.accepted);
        EXPECT_EQ(sink.text(Stream::err), with_path(c.message, path));
        // Refusals belong on the error stream alone, and an accepted file prints nothing on
        // either.
        EXPECT_EQ(sink.text(Stream::out), "");

        // The message names the path as it was passed in, so the expected text is built again with
        // the real path of the temporary file.
        const std::string file = folder.write("case.tga", c.bytes).string();
        BufferSink from_file;
        EXPECT_EQ(validate_tga(file, from_file), c.accepted);
        EXPECT_EQ(from_file.text(Stream::err), with_path(c.message, file));
    }
}

// The new temporary folder has no such file, so opening must fail. The message has to be the one
// about opening, and not the truncated header that an empty file gives.
TEST(ValidateTga, MissingFileCannotBeOpened) {
    TempFolder folder;
    const std::string path = (folder.path() / "absent.tga").string();
    BufferSink sink;
    EXPECT_FALSE(validate_tga(path, sink));
    EXPECT_EQ(sink.text(Stream::err), "Error: cannot open " + path + "\n");
}

// With -indexed the gate takes 8-bit colour-mapped images of both types whose map has 24- or
// 32-bit entries and names every value; the origin, size and stream rules stay.
TEST(ValidateTga, ColourMappedImagesWhenAccepted) {
    // A 2x2 image with a map of three entries and one index byte per pixel, so the valid values
    // are 0 to 2. The entries are all alike because only the shape of the map and the range of the
    // indices matter here. At 24 bits the file takes 18 + 9 + 4 = 31 bytes.
    const auto mapped = [](uint8_t entry_bits, const std::vector<uint8_t>& values,
                           uint8_t descriptor = 0) {
        const std::vector<uint8_t> entry(entry_bits / 8, 0x30);
        return colormap_tga(2, 2, entry_bits, {entry, entry, entry}, values, descriptor);
    };
    const auto file = [](TgaImage image) { return tga_bytes(image); };
    // Turns an image into its run-length form by replacing the type and the data, keeping the
    // header's other fields and the map. The image is taken by value, so the caller's copy can be
    // used again.
    const auto rle = [](TgaImage image, std::vector<uint8_t> stream) {
        image.header.image_type = kTgaColorMappedRle;
        image.data = std::move(stream);
        return tga_bytes(image);
    };
    TgaImage unmapped = mapped(24, {0, 1, 2, 0});
    // Only the field that declares a map is cleared, and the bytes of the map stay. The refusal
    // must then report 0 entries of 0 bits, as for an image without a map.
    unmapped.header.colormap_type = 0;
    TgaImage empty_map = mapped(24, {0, 0, 0, 0});
    // The length and the map bytes go together, so that the file stays consistent and the lack of
    // entries is the only thing to refuse. The entry size remains and appears in the message as 24
    // bits.
    empty_map.header.colormap_length = 0;
    empty_map.colormap.clear();
    TgaImage shifted = mapped(24, {4, 5, 6, 4});
    // With the first index at 4 the three entries stand for the values 4, 5 and 6. Checking
    // against the number of entries alone would wrongly refuse them.
    shifted.header.colormap_first = 4;
    TgaImage below_first = shifted;
    // 3 lies one below the first index. It is also no larger than the highest valid value, so an
    // upper bound alone would let it through.
    below_first.data[2] = 3;
    // Four values of two bytes each, low byte first: 0, 1, 2 and 0. All lie within the map, which
    // leaves the depth as the reason to refuse.
    TgaImage wide_values = mapped(24, {0, 0, 1, 0, 2, 0, 0, 0});
    wide_values.header.pixel_depth = 16;
    std::vector<uint8_t> cut = file(mapped(24, {0, 1, 2, 0}));
    cut.pop_back();
    // No pixels to read, but the colours are not all there.
    TgaImage no_pixels = mapped(24, {});
    no_pixels.header.width = 0;
    // Header and map take 18 + 9 = 27 bytes, and one is removed. As a picture of width 0 reads no
    // packets, the stream cannot reveal the loss, and the size of the map has to be checked by
    // itself.
    std::vector<uint8_t> rle_map_cut = rle(no_pixels, {});
    rle_map_cut.pop_back();
    // Read by its indices, each pixel is painted as four bytes: the limit counts those.
    TgaImage huge = mapped(24, {});
    // 23171 x 23170 is 536872070 pixels, about 512 MiB as index bytes but 2147488280 bytes at four
    // per pixel, just past 2 GiB. The 24-bit entries of this map do not lower the count to three.
    huge.header.width = 23171;
    huge.header.height = 23170;
    // The run-length rows cover the 2x2 picture by hand: 0x81 and 0x01 give two pixels each and
    // pass, 0x83 fills it with the value 3, which the map lacks, and 0x02 leaves one pixel without
    // a packet.
    const std::vector<ValidationCase> cases = {
        {"24-bit entries", file(mapped(24, {0, 1, 2, 0})), true, ""},
        {"32-bit entries", file(mapped(32, {2, 2, 1, 0})), true, ""},
        {"values from the map's first index", file(shifted), true, ""},
        {"16-bit entries", file(mapped(16, {0, 1, 2, 0})), false,
         "Error: %s has unsupported colour map (3 entries of 16 bits)\n"},
        {"no colour map declared", file(unmapped), false,
         "Error: %s has unsupported colour map (0 entries of 0 bits)\n"},
        {"a map of no entries", file(empty_map), false,
         "Error: %s has unsupported colour map (0 entries of 24 bits)\n"},
        {"a value past the map", file(mapped(24, {0, 3, 1, 0})), false,
         "Error: %s has a pixel value outside its colour map\n"},
        {"a value below the map's first index", file(below_first), false,
         "Error: %s has a pixel value outside its colour map\n"},
        {"16-bit pixel values", file(wide_values), false,
         "Error: %s has unsupported pixel depth (16)\n"},
        {"top-left", file(mapped(24, {0, 1, 2, 0}, 0x20)), false,
         "Error: %s has top-left origin. Only bottom-left origin supported.\n"},
        {"one byte short", cut, false, "Error: %s truncated: expected 31 bytes, got 30\n"},
        {"run-length", rle(mapped(32, {}), {0x81, 2, 0x01, 0, 1}), true, ""},
        {"run-length run of a value past the map", rle(mapped(24, {}), {0x83, 3}), false,
         "Error: %s has a pixel value outside its colour map\n"},
        {"run-length run past the end", rle(mapped(24, {}), {0x84, 1}), false,
         "Error %s: invalid RLE packet run (count=5)\n"},
        {"run-length cut short", rle(mapped(24, {}), {0x02, 0, 1, 2}), false,
         "Error %s: truncated RLE packet header\n"},
        {"run-length with its map cut short", rle_map_cut, false,
         "Error: %s truncated: expected 27 bytes, got 26\n"},
        {"painted past the limit", file(huge), false,
         "Error: %s is too large: 23171x23170 pixels take 2147488280 bytes, 2 GiB or more\n"},
        {"8-bit greyscale stays refused", plain_file(3, 2, 2, 8, 4), false,
         "Error: %s has unsupported pixel depth (8)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "textures/case.tga";
        const TgaLoad load{true, 0, c.bytes, c.bytes.size()};
        BufferSink sink;
        EXPECT_EQ(validate_tga(load, path, sink, ColourMapped::accepted), c.accepted);
        EXPECT_EQ(sink.text(Stream::err), with_path(c.message, path));
        // Refused as ever without -indexed.
        if (c.bytes[2] == kTgaColorMapped || c.bytes[2] == kTgaColorMappedRle) {
            // The same bytes without the extra argument must fail on their type, before the map or
            // the depth is considered. Byte 2 of the header is the image type, and the greyscale
            // row is left out because its type is supported and only its depth is not.
            EXPECT_EQ(gate_verdict(load).check, TgaCheck::unsupported_type);
        }
    }
}
