// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_file.h"
#include "formats/tga/tga_header.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// The outcome and the pixels of one reading of a stream. The pixels mean something only when the
// fault is none, and expect_same leaves them alone otherwise.
struct Decoded {
    RleOutcome outcome;
    Bytes pixels;
};

// The stream rule applied to bytes in memory, one byte at a time; the pixels only when asked.
Decoded decode_in_memory(const Bytes& stream, uint64_t pixel_count, unsigned pixel_size,
                         bool keep_pixels = true) {
    // The loop assigns an outcome only on a fault, so success is reported by the default
    // RleOutcome, which has to be RleFault::none.
    Decoded d;
    size_t at = 0;
    uint64_t covered = 0;
    // Pixels covered, not bytes used, end the stream. With a pixel_count of 0 the loop never runs
    // and even a bad first packet is not looked at.
    while (covered < pixel_count) {
        if (at >= stream.size()) {
            d.outcome = {RleFault::no_packet_byte, 0};
            break;
        }
        const uint8_t packet = stream[at++];
        // The low seven bits hold the count minus one and the top bit marks a run, so 0x00 is one
        // raw pixel and 0xFF a run of 128.
        const unsigned count = (packet & 0x7Fu) + 1;
        const bool is_run = (packet & 0x80u) != 0;
        // This comes before the length check, so a packet that is both too long and cut short
        // counts as run_past_end. For 4 pixels, 0x84 asks for 5 and 5 is what gets reported.
        if (covered + count > pixel_count) {
            d.outcome = {RleFault::run_past_end, count};
            break;
        }
        // A run stores one pixel value whatever its count, while a raw packet stores one value for
        // each pixel.
        const size_t length = is_run ? pixel_size : size_t{count} * pixel_size;
        // The packet byte was read from inside the stream, so at is at most its size and the
        // subtraction cannot wrap. Zero-byte pixels need a test of their own, because a length of
        // 0 would always fit.
        if (pixel_size == 0 || stream.size() - at < length) {
            d.outcome = {is_run ? RleFault::short_run_value : RleFault::short_raw_data, count};
            at = stream.size();
            break;
        }
        for (unsigned i = 0; keep_pixels && i < count; ++i) {
            // A run copies the same bytes each time. In a raw packet of 3-byte pixels that starts
            // at 5, pixel 1 comes from byte 8.
            const size_t from = is_run ? at : at + size_t{i} * pixel_size;
            d.pixels.insert(d.pixels.end(), stream.begin() + static_cast<ptrdiff_t>(from),
                            stream.begin() + static_cast<ptrdiff_t>(from + pixel_size));
        }
        at += length;
        covered += count;
    }
    return d;
}

Decoded decode(const Bytes& stream, uint64_t pixel_count, unsigned pixel_size) {
    Decoded d;
    d.outcome = decode_rle(stream, pixel_count, pixel_size, &d.pixels);
    if (d.outcome.fault != RleFault::none) {
        d.pixels.clear();  // what a failed decode leaves is no result
    }
    return d;
}

// A stream of runs and raw packets of every length, at least `size` bytes long.
Bytes long_stream(unsigned pixel_size, size_t size, uint64_t& pixel_count) {
    // The fixed seed gives the same stream on every run, since the standard lays down the sequence
    // of mt19937, so a failing cut can be repeated.
    std::mt19937 generator(31);
    Bytes stream;
    pixel_count = 0;
    // Only whole packets are added, so the stream may end a little past size but never inside a
    // packet.
    while (stream.size() < size) {
        const unsigned count = generator() % 128 + 1;
        const bool is_run = generator() % 2 == 0;
        stream.push_back(static_cast<uint8_t>((is_run ? 0x80 : 0) | (count - 1)));
        const size_t values = is_run ? pixel_size : size_t{count} * pixel_size;
        for (size_t i = 0; i < values; ++i) {
            stream.push_back(static_cast<uint8_t>(generator()));
        }
        // The total matches the packets exactly, so a decoder that covers pixel_count pixels stops
        // at the very last byte.
        pixel_count += count;
    }
    return stream;
}

void expect_same(const Decoded& found, const Decoded& expected) {
    EXPECT_EQ(found.outcome.fault, expected.outcome.fault);
    EXPECT_EQ(found.outcome.packet_pixels, expected.outcome.packet_pixels);
    // The two sides may leave different pixels behind after a fault, so only a success compares
    // them.
    if (expected.outcome.fault == RleFault::none) {
        EXPECT_EQ(found.pixels, expected.pixels);
    }
}

}  // namespace

TEST(DecodeRle, LongStreamsAgainstAByteByByteReading) {
    for (const unsigned pixel_size : {3u, 4u}) {
        SCOPED_TRACE(pixel_size);
        uint64_t pixel_count = 0;
        Bytes stream = long_stream(pixel_size, 200000, pixel_count);
        const Decoded expected = decode_in_memory(stream, pixel_count, pixel_size);
        // Without this, two readings that failed alike would pass, as expect_same does not compare
        // pixels after a fault.
        ASSERT_EQ(expected.outcome.fault, RleFault::none);
        expect_same(decode(stream, pixel_count, pixel_size), expected);
        // Bytes after the stream are never part of it.
        stream.resize(stream.size() + 70000, 0x81);
        // The added 0x81 bytes would themselves read as runs of two pixels, so a decoder that went
        // on would give too many pixels or a fault.
        expect_same(decode(stream, pixel_count, pixel_size), expected);
    }
}

TEST(DecodeRle, EveryCutOfAStream) {
    uint64_t pixel_count = 0;
    const Bytes full = long_stream(3, 3000, pixel_count);
    // The pixel count stays that of the full stream and at least the last byte is missing, so
    // every cut has to fail. That is why the reference below can do without its pixels.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        const Bytes stream(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut));
        expect_same(decode(stream, pixel_count, 3),
                    decode_in_memory(stream, pixel_count, 3, false));
    }
}

TEST(DecodeRle, FaultsOfShortStreams) {
    struct FaultCase {
        const char* what;
        Bytes stream;
        uint64_t pixel_count;
        unsigned pixel_size;
        RleFault fault;
        // The whole count of the packet that failed, not the part that would have fitted, or 0
        // when there was no packet byte to read.
        unsigned packet_pixels;
    };
    // In the huge image the first factor is a uint64_t because 65535 * 65535 does not fit a 32-bit
    // int. Its one run covers 128 pixels and the stream then ends between packets.
    const std::vector<FaultCase> cases = {
        {"nothing at all", {}, 4, 3, RleFault::no_packet_byte, 0},
        {"run past the end", {0x84, 1, 2, 3}, 4, 3, RleFault::run_past_end, 5},
        {"cut run value", {0x83, 1, 2}, 4, 3, RleFault::short_run_value, 4},
        {"cut raw data", {0x01, 1, 2, 3, 4}, 2, 3, RleFault::short_raw_data, 2},
        {"zero-byte pixels, run", {0x80}, 1, 0, RleFault::short_run_value, 1},
        {"zero-byte pixels, raw", {0x00}, 1, 0, RleFault::short_raw_data, 1},
        {"between packets", {0x80, 1, 2, 3}, 2, 3, RleFault::no_packet_byte, 0},
        {"huge image over a short stream",
         {0xFF, 1, 2, 3, 4},
         uint64_t{65535} * 65535,
         4,
         RleFault::no_packet_byte,
         0},
        {"empty image reads nothing", {0x84}, 0, 3, RleFault::none, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded found = decode(c.stream, c.pixel_count, c.pixel_size);
        EXPECT_EQ(found.outcome.fault, c.fault);
        EXPECT_EQ(found.outcome.packet_pixels, c.packet_pixels);
        if (c.pixel_count < 1000) {
            expect_same(found, decode_in_memory(c.stream, c.pixel_count, c.pixel_size));
        }
    }
}

namespace {

// The pixels that `walk(visitor)` hands over, laid out one after another.
template <typename Walk>
Decoded collect(unsigned pixel_size, Walk&& walk) {
    Decoded d;
    d.outcome = walk([&](const PixelStretch& stretch) {
        EXPECT_EQ(stretch.first * pixel_size, d.pixels.size());
        for (uint64_t i = 0; i < stretch.count; ++i) {
            const uint8_t* value = stretch.values + (stretch.repeated ? 0 : i * pixel_size);
            d.pixels.insert(d.pixels.end(), value, value + pixel_size);
        }
        return true;
    });
    return d;
}

Decoded visit(const Bytes& stream, uint64_t pixel_count, unsigned pixel_size) {
    return collect(pixel_size, [&](const auto& keep) {
        return visit_rle(stream, pixel_count, pixel_size, keep);
    });
}

// A reader of `bytes` as a file gives them: as many as asked for until they end.
auto reader_of(const Bytes& bytes) {
    return [&bytes, at = size_t{0}](uint8_t* to, size_t count) mutable {
        const size_t given = std::min(count, bytes.size() - at);
        std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(at), given, to);
        at += given;
        return given;
    };
}

}  // namespace

// Visiting is the same decoder: the same pixels in order and the same outcome for every cut,
// with no buffer for the image.
TEST(DecodeRle, VisitingTheStreamGivesWhatDecodingStores) {
    uint64_t pixel_count = 0;
    const Bytes full = long_stream(4, 4000, pixel_count);
    expect_same(visit(full, pixel_count, 4), decode(full, pixel_count, 4));
    // Steps of 7 keep the test short, and the cut lengths still take every remainder modulo the
    // 4-byte pixel.
    for (size_t cut = 0; cut < full.size(); cut += 7) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        const Bytes stream(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut));
        expect_same(visit(stream, pixel_count, 4), decode(stream, pixel_count, 4));
    }
    // A visitor that stops ends the stream as a value cut short would.
    const Bytes two_packets = {0x81, 1, 2, 3, 0x00, 4, 5, 6};
    // The first call returns true and the second false. All bytes of the second packet are there,
    // yet the outcome names it as raw data cut short, with its one pixel.
    int seen = 0;
    const RleOutcome stopped =
        visit_rle(two_packets, 3, 3, [&seen](const PixelStretch&) { return ++seen < 2; });
    EXPECT_EQ(stopped.fault, RleFault::short_raw_data);
    EXPECT_EQ(stopped.packet_pixels, 1u);

    // An uncompressed image is one stretch of its own bytes.
    TgaView plain;
    // Two pixels of 24 bits in one row make 6 bytes, exactly what the image holds.
    plain.header.image_type = kTgaTrueColor;
    plain.header.width = 2;
    plain.header.height = 1;
    plain.header.pixel_depth = 24;
    const Bytes pixels = {1, 2, 3, 4, 5, 6};
    plain.image = pixels;
    std::vector<PixelStretch> stretches;
    const auto keep = [&stretches](const PixelStretch& stretch) {
        stretches.push_back(stretch);
        return true;
    };
    EXPECT_EQ(visit_tga_pixels(plain, keep).fault, RleFault::none);
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_EQ(stretches[0].count, 2u);
    // The same address shows that the bytes were not copied, so a stretch is good only as long as
    // the image behind it.
    EXPECT_EQ(stretches[0].values, pixels.data());
    // Five bytes are one short of the two pixels. The visitor is not called even for the pixel
    // that is whole, so the count of stretches stays at 1.
    plain.image = std::span<const uint8_t>(pixels).first(5);
    EXPECT_EQ(visit_tga_pixels(plain, keep).fault, RleFault::short_raw_data);
    EXPECT_EQ(stretches.size(), 1u);
}

// Read a piece at a time, a stream many times longer than what is held of it gives what the
// whole stream in memory gives, cut anywhere: with pieces of every size from the least, each
// edge of a piece falls at every place in a packet, or between two.
TEST(DecodeRle, ReadingPiecesGivesWhatTheWholeStreamGives) {
    uint64_t pixel_count = 0;
    const Bytes full = long_stream(4, 6000, pixel_count);
    for (size_t window = 514; window < 800; ++window) {
        for (const size_t cut : {full.size(), full.size() - 1, window, window * 3 + 7}) {
            SCOPED_TRACE(testing::Message() << "pieces of " << window << ", cut at " << cut);
            const Bytes stream(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut));
            expect_same(collect(4,
                                [&](const auto& keep) {
                                    return visit_rle_pieces(reader_of(stream), pixel_count, 4, keep,
                                                            window);
                                }),
                        visit(stream, pixel_count, 4));
        }
    }

    // An uncompressed image is read in pieces of whole pixels, and cut short is cut short.
    TgaHeader plain = tga_header(kTgaTrueColor, 300, 300, 24);
    Bytes pixels(size_t{300} * 300 * 3);
    std::iota(pixels.begin(), pixels.end(), uint8_t{0});
    const auto pieces = [&](const Bytes& bytes) {
        return collect(3, [&](const auto& keep) {
            return visit_tga_pixel_pieces(plain, reader_of(bytes), keep);
        });
    };
    const Decoded read = pieces(pixels);
    EXPECT_EQ(read.outcome.fault, RleFault::none);
    EXPECT_EQ(read.pixels, pixels);
    const Bytes cut(pixels.begin(), pixels.end() - 1);
    EXPECT_EQ(pieces(cut).outcome.fault, RleFault::short_raw_data);
}
