// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_file.h"
#include "formats/tga/tga_header.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// What one call should report. The packet_pixels value is compared only when a fault is expected,
// so the 0 in a success is just a filler.
struct Expected {
    RleFault fault;
    unsigned packet_pixels;
};

// One stream with the outcome of three ways to read it, which differ on purpose where values are
// missing or have no bytes.
struct StreamCase {
    const char* what;
    Bytes stream;
    uint64_t pixel_count;
    unsigned pixel_size;
    // With a null output, so nothing is stored but the values must still be there.
    Expected check;
    // With RleValues::stepped_over, where packet counts are checked but missing values are not
    // noticed.
    Expected skim;
    // With a vector to fill, the strictest of the three.
    Expected decode;
    Bytes pixels;  // what decode stores when it succeeds
};

void expect_outcome(const RleOutcome& outcome, const Expected& expected) {
    // As int a mismatch prints as two plain numbers.
    EXPECT_EQ(static_cast<int>(outcome.fault), static_cast<int>(expected.fault));
    if (expected.fault != RleFault::none) {
        EXPECT_EQ(outcome.packet_pixels, expected.packet_pixels);
    }
}

}  // namespace

TEST(DecodeRle, CheckStepAndDecodeOnTheSameStreams) {
    constexpr Expected ok{RleFault::none, 0};
    // A packet's count is its low seven bits plus one, so 0x84 asks for 5 pixels and 0x02 for 3.
    // In the cut raw data, 0x01 needs 2 * 3 = 6 bytes and finds 4. Two raw pixels of zero bytes
    // need nothing, so the check passes them, while decoding refuses them.
    const std::vector<StreamCase> cases = {
        {"run then raw, rest not read",
         {0x81, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE},
         4,
         3,
         ok,
         ok,
         ok,
         {1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"packets run on across rows", {0x82, 7, 0x80, 8}, 4, 1, ok, ok, ok, {7, 7, 7, 8}},
        {"a run of 128 ends exactly", {0xFF, 5}, 128, 1, ok, ok, ok, Bytes(128, 5)},
        {"no pixels reads nothing", {0x84, 1}, 0, 3, ok, ok, ok, {}},
        {"run past the end names the packet",
         {0x80, 1, 2, 3, 0x84, 1, 2, 3},
         4,
         3,
         {RleFault::run_past_end, 5},
         {RleFault::run_past_end, 5},
         {RleFault::run_past_end, 5},
         {}},
        {"raw past the end",
         {0x02, 1, 2, 3},
         2,
         1,
         {RleFault::run_past_end, 3},
         {RleFault::run_past_end, 3},
         {RleFault::run_past_end, 3},
         {}},
        {"ends between packets",
         {0x80, 1, 2, 3},
         2,
         3,
         {RleFault::no_packet_byte, 0},
         {RleFault::no_packet_byte, 0},
         {RleFault::no_packet_byte, 0},
         {}},
        {"empty stream",
         {},
         1,
         3,
         {RleFault::no_packet_byte, 0},
         {RleFault::no_packet_byte, 0},
         {RleFault::no_packet_byte, 0},
         {}},
        // Skimming only moves the read position, so a cut last packet goes unnoticed.
        {"run value cut short",
         {0x81, 1, 2},
         2,
         3,
         {RleFault::short_run_value, 2},
         ok,
         {RleFault::short_run_value, 2},
         {}},
        {"raw data cut short",
         {0x80, 9, 9, 9, 0x01, 1, 2, 3, 4},
         3,
         3,
         {RleFault::short_raw_data, 2},
         ok,
         {RleFault::short_raw_data, 2},
         {}},
        {"zero-byte pixel in a run",
         {0x80},
         1,
         0,
         {RleFault::short_run_value, 1},
         ok,
         {RleFault::short_run_value, 1},
         {}},
        {"zero-byte pixels in a raw packet",
         {0x01},
         2,
         0,
         ok,
         ok,
         {RleFault::short_raw_data, 2},
         {}},
        {"four-byte pixels",
         {0x00, 1, 2, 3, 4, 0x80, 5, 6, 7, 8},
         2,
         4,
         ok,
         ok,
         ok,
         {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.what);
        expect_outcome(decode_rle(c.stream, c.pixel_count, c.pixel_size, nullptr), c.check);
        expect_outcome(
            decode_rle(c.stream, c.pixel_count, c.pixel_size, nullptr, RleValues::stepped_over),
            c.skim);
        // A new vector for each case, so pixels of an earlier stream cannot make a later one pass.
        Bytes pixels;
        expect_outcome(decode_rle(c.stream, c.pixel_count, c.pixel_size, &pixels), c.decode);
        if (c.decode.fault == RleFault::none) {
            EXPECT_EQ(pixels, c.pixels);
        }
    }
}

TEST(DecodeRle, AHugeHeaderOverATinyStreamStaysSmall) {
    // 65535 x 65535 pixels of 4 bytes would be 16 GiB; the 30-byte file holds two runs
    // and the start of a third.
    TgaImage image;
    image.header = tga_header(kTgaTrueColorRle, 65535, 65535, 32);
    image.data = {0xFF, 1, 2, 3, 4, 0xFF, 5, 6, 7, 8, 0x81, 9};
    const Bytes bytes = tga_bytes(image);
    // The header takes 18 bytes and the data 12: two runs of 5 bytes each, then a packet byte with
    // one value byte.
    ASSERT_EQ(bytes.size(), 30u);
    const auto tga = parse_tga(bytes);
    ASSERT_TRUE(tga);
    const TgaPixels read = tga_pixels(*tga);
    // The two runs cover 256 of the pixels. The third, 0x81, wants one 4-byte value for 2 pixels
    // and has a single byte of it.
    EXPECT_EQ(static_cast<int>(read.outcome.fault), static_cast<int>(RleFault::short_run_value));
    EXPECT_EQ(read.outcome.packet_pixels, 2u);
    // Capacity, unlike size, also shows memory that was reserved from the header's claim and never
    // filled.
    EXPECT_LE(read.decoded.capacity(), 64u * 1024);
}

TEST(DecodeRle, FillsAnImageThatEndsAtTheStreamEnd) {
    // The allocation bound must not cut an image whose stream is all there.
    Bytes stream;
    // Runs of 128 are the tightest packing there is: 5 bytes stand for 512, so 200 bytes of stream
    // grow to 20480. A bound on the allocation that allowed less growth would fail here.
    for (int i = 0; i < 40; ++i) {
        append_run(stream, 128, {static_cast<uint8_t>(i), 0, 0, 255});
    }
    Bytes pixels;
    const RleOutcome outcome = decode_rle(stream, 40 * 128, 4, &pixels);
    EXPECT_EQ(static_cast<int>(outcome.fault), static_cast<int>(RleFault::none));
    ASSERT_EQ(pixels.size(), 40u * 128 * 4);
    // The first byte of the last pixel, number 5119, which belongs to run 39.
    EXPECT_EQ(pixels[(39 * 128 + 127) * 4], 39);
}
