// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/jpeg/jpeg_size.h"

#include <gtest/gtest.h>

#include "support/jpeg_builder.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// Checks that read_jpeg_size returns the width and height from a JPEG's frame header, or a fault
// that says why it could not. One test runs a table of built and hand-written files; the other
// reads a whole file's prefixes in growing length to find where the size becomes readable. cut
// shortens a file for the truncated cases.
Bytes cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

}  // namespace

TEST(JpegSize, TheFrameHeadersSizeOrTheFault) {
    // The last member says whether the marker stands alone, with no length or data behind it, as a
    // restart marker does.
    const JpegSegment comment{0xFE, {'h', 'i'}, false};
    const JpegSegment restart{0xD3, {}, true};
    Bytes filled = jpeg_file({comment, jpeg_frame(640, 480)});
    // Offset 2 is just behind the SOI marker, so the file now starts FF D8 FF FF FF FE and the
    // reader must skip the extra FF bytes to reach the comment.
    filled.insert(filled.begin() + 2, {0xFF, 0xFF});  // fill bytes before a marker
    struct Case {
        const char* what;
        Bytes bytes;
        JpegSize expected;
    };
    // C4, C8 and CC lie among the frame header codes; taken for one, their seven bytes of 1 would
    // give 257 by 257. The cut to 10 bytes ends inside the width: 2 for SOI, 2 for the marker, 2
    // for the length, 1 for the precision, 2 for the height and 1 more. A segment's length counts
    // its own two bytes, so 1 is impossible. A frame header that is complete but too short is
    // bad_frame, not truncated.
    const std::vector<Case> cases = {
        {"as an editor writes it", jpeg_bytes(1024, 512), {1024, 512, JpegFault::none}},
        {"progressive", jpeg_file({jpeg_frame(3, 5, 0xC2)}), {3, 5, JpegFault::none}},
        {"lossless", jpeg_file({jpeg_frame(7, 9, 0xC3)}), {7, 9, JpegFault::none}},
        {"arithmetic", jpeg_file({jpeg_frame(7, 9, 0xC9)}), {7, 9, JpegFault::none}},
        {"largest sides", jpeg_file({jpeg_frame(65535, 65535)}), {65535, 65535, JpegFault::none}},
        {"fill bytes", filled, {640, 480, JpegFault::none}},
        {"markers that stand alone",
         jpeg_file({restart, {0x01, {}, true}, jpeg_frame(8, 8)}),
         {8, 8, JpegFault::none}},
        {"DHT, JPG and DAC are no frame headers",
         jpeg_file({{0xC4, Bytes(7, 1), false},
                    {0xC8, Bytes(7, 1), false},
                    {0xCC, Bytes(7, 1), false},
                    jpeg_frame(2, 4)}),
         {2, 4, JpegFault::none}},
        {"empty", {}, {0, 0, JpegFault::not_jpeg}},
        {"a PNG", {0x89, 'P', 'N', 'G'}, {0, 0, JpegFault::not_jpeg}},
        {"SOI alone", {0xFF, 0xD8}, {0, 0, JpegFault::truncated}},
        {"cut in a segment", cut(jpeg_bytes(16, 16), 300), {0, 0, JpegFault::truncated}},
        {"cut in the frame header",
         cut(jpeg_file({jpeg_frame(16, 16)}), 10),
         {0, 0, JpegFault::truncated}},
        {"cut after fill bytes", {0xFF, 0xD8, 0xFF, 0xFF}, {0, 0, JpegFault::truncated}},
        {"cut in a length", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, {0, 0, JpegFault::truncated}},
        {"a segment longer than the file",
         {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0, 0},
         {0, 0, JpegFault::truncated}},
        {"no marker where one starts", {0xFF, 0xD8, 0x00, 0xE0}, {0, 0, JpegFault::bad_marker}},
        {"a length below 2", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01}, {0, 0, JpegFault::bad_marker}},
        {"scan before a frame", jpeg_file({{0xDA, {0}, false}}), {0, 0, JpegFault::no_frame}},
        {"end before a frame", jpeg_file({{0xD9, {}, true}}), {0, 0, JpegFault::no_frame}},
        {"a frame header too short for its fields",
         jpeg_file({{0xC0, {8, 0, 4}, false}}),
         {0, 0, JpegFault::bad_frame}},
        {"height 0 (given later by DNL)",
         jpeg_file({jpeg_frame(16, 0)}),
         {0, 0, JpegFault::bad_frame}},
        {"width 0", jpeg_file({jpeg_frame(0, 16)}), {0, 0, JpegFault::bad_frame}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const JpegSize size = read_jpeg_size(c.bytes);
        EXPECT_EQ(size.fault, c.expected.fault);
        // The sizes are compared for refused files too: a fault must come with 0 by 0.
        EXPECT_EQ(size.width, c.expected.width);
        EXPECT_EQ(size.height, c.expected.height);
    }
}

// Every prefix of a whole file is refused as cut short, up to the frame's last field.
TEST(JpegSize, EveryPrefixBeforeTheFrameFieldsIsTruncated) {
    const Bytes whole = jpeg_bytes(300, 200);
    const JpegSize size = read_jpeg_size(whole);
    ASSERT_EQ(size.fault, JpegFault::none);
    size_t frame_end = 0;
    for (size_t length = 0; length <= whole.size(); ++length) {
        const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const JpegSize read = read_jpeg_size(prefix);
        if (read.fault == JpegFault::none) {
            // Keeps the first length that gives a size; 0 means none has yet.
            frame_end = frame_end == 0 ? length : frame_end;
            EXPECT_EQ(read.width, 300u);
            EXPECT_EQ(read.height, 200u);
        } else {
            // Once a prefix has given the size, no longer one may fail.
            EXPECT_EQ(frame_end, 0u) << length;
            // With 0 or 1 bytes the two-byte SOI cannot be recognised, so the fault is not_jpeg;
            // from 2 bytes on the file counts as cut short.
            EXPECT_EQ(read.fault, length < 2 ? JpegFault::not_jpeg : JpegFault::truncated)
                << length;
        }
    }
    // Shows that the sweep also cut through some 3000 bytes ahead of the frame's fields, not just
    // a short header.
    EXPECT_GT(frame_end, 3000u);
}
